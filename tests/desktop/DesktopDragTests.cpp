// A picture dragged out of a container field onto another program's window:
// the other program (a small GTK window that takes drops, as a file manager
// or an image viewer does) gets the picture as a file and as its bytes under
// its MIME type. And the other way: a file dragged from another program onto
// the photo shown as a page of its own goes into the field.

#include "DesktopFixture.h"

#include <sstream>

namespace {

using namespace desktop_test;

// The middle of the first record's Photo (a PNG) on the screen: the field is
// anchored to the right edge of the maximised window.
constexpr int kPhotoX = 1143, kPhotoY = 215;
// Where the other program's window lies, over the program's.
constexpr int kDropX = 900, kDropY = 600, kDropSize = 300;

class DesktopDrag : public DesktopFront {
protected:
    void TearDown() override {
        if (mDropWindow > 0) {
            kill(mDropWindow, SIGTERM);
            waitpid(mDropWindow, nullptr, 0);
        }
        DesktopFront::TearDown();
    }

    void StartDropWindow() {
        mReport = (mFolder / "dropped.txt").string();
        mDropWindow = fork();
        if (mDropWindow == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("DISPLAY", mDisplay.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("GDK_BACKEND", "x11", 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            const std::string at[] = {std::to_string(kDropX), std::to_string(kDropY), std::to_string(kDropSize)};
            execl(OV_TEST_DROP_WINDOW, OV_TEST_DROP_WINDOW, mReport.c_str(), at[0].c_str(), at[1].c_str(),
                  at[2].c_str(), at[2].c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // What the other program wrote once it has ended.
    std::string Report() {
        int status = 0;
        if (!WaitFor([&] { return waitpid(mDropWindow, &status, WNOHANG) == mDropWindow; })) return {};
        mDropWindow = 0;
        return FileBytes(mReport);
    }

    pid_t mDropWindow{0};
    std::string mReport;
};

TEST_F(DesktopDrag, APictureDraggedOutReachesAnotherProgramAsAFileAndAsPNG) {
    StartProgram();
    StartDropWindow();
    ASSERT_TRUE(WaitFor([&] { return !Tool("xdotool search --onlyvisible --name '^Drop Here$'").empty(); }))
        << "the drop window never showed";
    Settle();
    // Into the field, then the picture pressed and carried over to the other
    // window a step at a time, as a hand moves, and let go there.
    const std::string photo = std::to_string(kPhotoX) + " " + std::to_string(kPhotoY);
    Tool("xdotool mousemove " + photo + " click 1");
    Settle();
    Tool("xdotool mousemove " + photo + " mousedown 1");
    const int steps[][2] = {{kPhotoX + 6, kPhotoY + 6}, {kPhotoX + 20, kPhotoY + 20}, {kPhotoX + 60, kPhotoY + 80},
                            {kDropX + 50, kDropY + 50}, {kDropX + 100, kDropY + 100},
                            {kDropX + 150, kDropY + 150}, {kDropX + 152, kDropY + 152}};
    for (const auto& step : steps) {
        Tool("xdotool mousemove " + std::to_string(step[0]) + " " + std::to_string(step[1]));
        std::this_thread::sleep_for(300ms);
    }
    Tool("xdotool mouseup 1");

    const std::string report = Report();
    ASSERT_NE(report.find("offered"), std::string::npos) << "nothing was dropped; the drop window wrote:\n"
                                                          << report << "\nthe program wrote:\n" << Errors();
    std::istringstream lines(report);
    std::string line, offered;
    std::string filePath, fileSize, fileHead, dataType, dataSize, dataHead;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "offered") offered = line;
        if (kind == "file") words >> filePath >> fileSize >> fileHead;
        if (kind == "data") words >> dataType >> dataSize >> dataHead;
    }
    EXPECT_NE(offered.find(" text/uri-list"), std::string::npos) << offered;
    EXPECT_NE(offered.find(" image/png"), std::string::npos) << offered;
    // The file is a copy of the picture, and the same bytes came as PNG.
    EXPECT_EQ(fs::path(filePath).extension(), ".png") << report;
    EXPECT_EQ(fileHead, "89504e47") << report;
    EXPECT_EQ(dataType, "image/png") << report;
    EXPECT_EQ(dataHead, "89504e47") << report;
    EXPECT_EQ(dataSize, fileSize) << report;
    EXPECT_NE(fileSize, "0");
    // The copy outlives a program ended as this one is (killed): the test takes it away.
    if (fs::path(filePath).parent_path().filename().string().starts_with("orvel-drag-"))
        fs::remove_all(fs::path(filePath).parent_path());
}

// The Web layout's photo, a container shown as a page of its own, on the
// screen: the layout starts under the menu bar.
constexpr int kWebPhotoBox[4] = {440, 115, 600, 275};
// The sample's fourth contact's photo: a square of this colour.
constexpr uint32_t kDelphinePhoto = 0x8C4682;
// "Layouts" on the bar.
constexpr int kBarLayoutsX = 343;
// Where the other program's window lies, over the program's.
constexpr int kSourceX = 900, kSourceY = 500, kSourceSize = 200;

int CountNearOnScreen(const ScreenPicture& screen, uint32_t colour, const int (&box)[4]) {
    int count = 0;
    // A screen the server did not give (busy past the tool's time) counts nothing.
    for (int y = box[1]; y < std::min(box[3], screen.height); ++y)
        for (int x = box[0]; x < std::min(box[2], screen.width); ++x) {
            const uint32_t p = screen.At(x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 3;
            count += near ? 1 : 0;
        }
    return count;
}

// The mouse's side buttons go back and forward in the web viewer's page: the
// page's Notes link goes down to the notes, the back button (8) brings the
// top of the page again and the forward button (9) the notes.
TEST_F(DesktopFront, TheMousesSideButtonsGoBackAndForwardInTheWebViewer) {
    constexpr uint32_t kHeaderBlue = 0x2F5D8A, kNotesRed = 0xD64545;
    constexpr int kHeaderBand[4] = {20, 85, 420, 135};
    StartProgram();
    ASSERT_NE(OpenMenu(kBarLayoutsX).window, 0u) << "the Layouts menu never opened";
    Settle();
    Tool("xdotool key Up Return");
    ASSERT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), kHeaderBlue, kHeaderBand) > 10000; }))
        << "the Web layout's page never showed; the program wrote:\n"
        << Errors();
    Settle();
    ClickIn(67, 201);
    ASSERT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), kNotesRed, kHeaderBand) > 10000; }))
        << "the Notes link never went down to the notes";
    Tool("xdotool mousemove " + std::to_string(mOriginX + 200) + " " + std::to_string(mOriginY + 225) +
         " click 8");
    EXPECT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), kHeaderBlue, kHeaderBand) > 10000; }))
        << "the back button never brought the top of the page again";
    Tool("xdotool click 9");
    EXPECT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), kNotesRed, kHeaderBand) > 10000; }))
        << "the forward button never went to the notes again";
}

TEST_F(DesktopDrag, AFileDraggedFromAnotherProgramGoesIntoTheWebPhoto) {
    const fs::path picture = fs::path(std::getenv("OV_TEST_RUN_SCRIPTS")) / "../contacts/images/delphine-marsk.png";
    ASSERT_TRUE(fs::is_regular_file(picture)) << picture;
    StartProgram();
    // The last layout of the Layouts menu is Web.
    ASSERT_NE(OpenMenu(kBarLayoutsX).window, 0u) << "the Layouts menu never opened";
    Settle();
    Tool("xdotool key Up Return");
    ASSERT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), 0x2F5D8A, {20, 85, 420, 135}) > 10000; }))
        << "the Web layout's page never showed; the program wrote:\n" << Errors();
    Settle();
    ASSERT_EQ(CountNearOnScreen(Screen(), kDelphinePhoto, kWebPhotoBox), 0);

    const std::string output = (mFolder / "drag-window.txt").string();
    mDropWindow = fork();
    if (mDropWindow == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", mDisplay.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        if (!freopen(output.c_str(), "w", stdout)) _exit(126);
        const std::string at[] = {std::to_string(kSourceX), std::to_string(kSourceY), std::to_string(kSourceSize)};
        execl(OV_TEST_DRAG_WINDOW, OV_TEST_DRAG_WINDOW, picture.c_str(), at[0].c_str(), at[1].c_str(),
              at[2].c_str(), at[2].c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(WaitFor([&] { return !Tool("xdotool search --onlyvisible --name '^Drag From Here$'").empty(); }))
        << "the drag window never showed";
    Settle();
    // Pressed in the other window and carried to the photo a step at a time.
    const int from[2] = {kSourceX + 100, kSourceY + 100};
    const int to[2] = {(kWebPhotoBox[0] + kWebPhotoBox[2]) / 2, (kWebPhotoBox[1] + kWebPhotoBox[3]) / 2};
    Tool("xdotool mousemove " + std::to_string(from[0]) + " " + std::to_string(from[1]) + " mousedown 1");
    for (int step = 1; step <= 8; ++step) {
        const int x = from[0] + (to[0] - from[0]) * step / 8, y = from[1] + (to[1] - from[1]) * step / 8;
        Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(300ms);
    }
    Tool("xdotool mousemove " + std::to_string(to[0] + 2) + " " + std::to_string(to[1] + 2));
    std::this_thread::sleep_for(300ms);
    Tool("xdotool mouseup 1");
    // The other program ends with its drag; the screen is read once its
    // windows are gone, as a screen read while a window goes may fail.
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(mDropWindow, &status, WNOHANG) == mDropWindow; }))
        << "the drag never ended";
    mDropWindow = 0;
    Settle();

    EXPECT_TRUE(WaitFor([&] { return CountNearOnScreen(Screen(), kDelphinePhoto, kWebPhotoBox) > 200; }))
        << "the dropped picture never showed in the photo; the drag window wrote:\n"
        << FileBytes(output) << "\nthe program wrote:\n" << Errors();
}

} // namespace
