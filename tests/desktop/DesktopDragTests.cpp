// A picture dragged out of a container field onto another program's window:
// the other program (a small GTK window that takes drops, as a file manager
// or an image viewer does) gets the picture as a file and as its bytes under
// its MIME type.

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

} // namespace
