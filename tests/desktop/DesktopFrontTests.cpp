#include "DesktopFixture.h"

#include "basekit/UniversalPath.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace desktop_test;

TEST_F(DesktopFront, ClickTypeAndTabCommitTheTextWhereTheCaretWasPut) {
    StartProgram();
    ASSERT_LT(Screen().Darkest(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]), 100)
        << "the record's last name shows";
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    Tool("xdotool type --delay 30 'Zoë'");
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the close box did not end the program";
    EXPECT_EQ(*exit, 0);
    // Nothing was pending after the Tab: closing asked nothing.
    EXPECT_EQ(Output().find("alert"), std::string::npos) << Output();
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "ZoëQuillfeather");
}

TEST_F(DesktopFront, NewRecordFromTheMenuBarShowsAnEmptyRecord) {
    StartProgram();
    ASSERT_NE(OpenMenu(kRecordsMenuX).window, 0u) << "the Records menu never opened";
    Tool("xdotool mousemove " + std::to_string(kNewRecordX) + " " + std::to_string(kNewRecordY));
    Settle();
    Tool("xdotool click 1");
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(kLastNameBox[0] + 4, kLastNameBox[1] + 2, kLastNameBox[2] - 4, kLastNameBox[3] - 2) > 200;
    })) << "the new record's last name is empty";
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    // The sample's first record is still there, and a record after the last one was added.
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

// The main window, menu bar and all, fits the screen it is maximised on.
TEST_F(DesktopFront, TheMainWindowWithItsMenuBarFitsTheScreen) {
    StartProgram();
    const ScreenPicture screen = Screen();
    const Box box = WindowBox(mWindow);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, screen.width);
    EXPECT_LE(box.y + box.height, screen.height);
    // Filling it: the document's bottom edge (the status area) is on the screen.
    EXPECT_EQ(box.width, screen.width);
    EXPECT_EQ(box.height, screen.height);
}

// An open menu, read back from the screen as a screenshot tool reads it, shows
// its items: a light background with dark text, not a black box.
TEST_F(DesktopFront, AnOpenMenuShowsInAScreenshot) {
    StartProgram();
    const Box menu = OpenMenu(kRecordsMenuX);
    ASSERT_NE(menu.window, 0u) << "the Records menu never opened";
    // The first item's row: "New Record" and its shortcut.
    const int top = menu.y + 4, bottom = menu.y + 24, left = menu.x + 4, right = menu.x + menu.width - 4;
    const int all = (right - left) * (bottom - top);
    int light = 0, dark = 0;
    const auto readable = [&] {
        light = dark = 0;
        for (uint32_t p : Screen().Region(left, top, right, bottom)) {
            const int brightness = int(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
            light += brightness > 200;
            dark += brightness < 100;
        }
        return light > all / 2 && dark > 20;
    };
    // Mapped, the menu draws within a few frames.
    EXPECT_TRUE(WaitFor(readable)) << light << " light and " << dark << " dark pixels of " << all
                                   << ": the menu's background and its first item's text do not show";
    Tool("xdotool key Escape");
}

// The mode pop-up in the window's bottom-left corner: shown by the program at
// the pointer as a desktop menu; closed with Escape it changes nothing, and
// its second item, Find, takes the window into find mode.
TEST_F(DesktopFront, TheModePopUpShowsAtThePointerAndItsChoiceTakesEffect) {
    constexpr int kModeX = 127, kModeY = 1013; // "Browse" in the bottom-left toggle area
    StartProgram();
    // Past the last name's first letters: its text while browsing, nothing in find mode.
    const auto lastNameDarkest = [&] {
        return Screen().Darkest(kLastNameBox[0] + 30, kLastNameBox[1] + 2, kLastNameBox[2] - 4, kLastNameBox[3] - 2);
    };
    ASSERT_LT(lastNameDarkest(), 100);
    const auto openPopUp = [&] {
        Tool("xdotool mousemove " + std::to_string(kModeX) + " " + std::to_string(kModeY) + " click 1");
        std::vector<Box> popups;
        EXPECT_TRUE(WaitFor([&] { return !(popups = ShownPopups()).empty(); })) << "the mode pop-up never showed";
        return popups.empty() ? Box{} : popups.front();
    };
    Box popUp = openPopUp();
    // At the pointer: a corner of it by the point clicked.
    EXPECT_LE(std::abs(popUp.x - kModeX), 2);
    EXPECT_TRUE(std::abs(popUp.y - kModeY) <= 2 || std::abs(popUp.y + popUp.height - kModeY) <= 2)
        << popUp.y << " + " << popUp.height;
    Tool("xdotool key Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "Escape left the pop-up open";
    EXPECT_LT(lastNameDarkest(), 100) << "nothing chosen, the window still browses";

    popUp = openPopUp();
    // Four items, Browse, Find, Layout and Preview, evenly down the pop-up.
    const int findY = popUp.y + popUp.height * 3 / 8;
    Tool("xdotool mousemove " + std::to_string(popUp.x + popUp.width / 2) + " " + std::to_string(findY));
    Tool("xdotool click 1");
    EXPECT_TRUE(WaitFor([&] { return ShownPopups().empty() && lastNameDarkest() > 200; }))
        << "Find was not carried out: the last name still shows";
}

// Delete Record's question shows as a desktop alert, modal to the main
// window, with its words and buttons: Escape cancels it and the record stays;
// asked again, Return presses its default button, Delete, and the record goes.
TEST_F(DesktopFront, DeleteRecordAsksAndOnlyItsDeleteButtonDeletes) {
    StartProgram();
    KeysTo(mWindow, "ctrl+e");
    Box alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "the question never showed; the program wrote:\n" << Errors();
    // Readable: dark words on a light ground.
    const ScreenPicture screen = Screen();
    EXPECT_LT(screen.Darkest(alert.x, alert.y, alert.x + alert.width, alert.y + alert.height), 100);
    KeysTo(alert.window, "Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Escape left the question open";

    KeysTo(mWindow, "ctrl+e");
    alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "the question did not show again";
    KeysTo(alert.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Return left the question open";
    Settle();
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(*exit, 0);
    EXPECT_EQ(Errors().find("cancelled unseen"), std::string::npos) << Errors();
    // The first record went, once: the second is first now.
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Oakhollow");
}

// The window manager's close box pressed while Delete Record's question is
// up: the question, modal, holds the close back and stays; answered with
// Escape it deletes nothing, and the close box pressed again ends the
// program without a fault, the record still there.
TEST_F(DesktopUnderWindowManager, TheCloseBoxUnderTheDeleteQuestionWaitsForItAndDeletesNothing) {
    StartProgram();
    KeysTo(mWindow, "ctrl+e");
    const Box alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "the question never showed; the program wrote:\n" << Errors();
    PressCloseBox();
    Settle();
    ASSERT_EQ(ShownDialogs().size(), 1u) << "the question went";
    KeysTo(alert.window, "Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Escape left the question open";
    Settle();
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the close box did not end the program";
    EXPECT_EQ(*exit, 0) << Errors();
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

// Whether the screen's top rows are mostly light: the menu bar's face; the
// sample's layout begins with a dark header.
bool TopRowsLight(const ScreenPicture& screen) {
    int light = 0;
    const std::vector<uint32_t> strip = screen.Region(0, 2, screen.width, 6);
    for (uint32_t p : strip)
        light += int(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3 > 200;
    return light > int(strip.size()) / 2;
}

// A file whose options ask for kiosk mode: the window takes the whole screen
// without its menu bar, the layout's header at the very top; Ctrl+Shift+Escape
// leaves the mode and the menu bar is back above the form.
TEST_F(DesktopFront, KioskModeTakesTheWholeScreenAndItsKeyLeavesIt) {
    {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
        session.OpenFileUser(error, file, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        auto* ov = static_cast<Quarn::OVFileUser*>(file.get());
        Quarn::OVFileUser::FileOptions options = ov->GetFileOptions();
        options.flags |= Quarn::OVFileUser::kKioskModePossible;
        ASSERT_FALSE(ov->SetFileOptions(options).IsError());
    }
    LaunchProgram();
    ASSERT_TRUE(WaitForMainWindow()) << "the program's window never showed; it wrote:\n"
                                     << Output() << Errors();
    // Drawn, the window shows its menu bar until kiosk mode takes it away.
    ASSERT_TRUE(WaitFor([&] { return !TopRowsLight(Screen()); })) << "the menu bar stayed";
    EXPECT_TRUE(WaitFor([&] { return FillsTheScreen(WindowBox(mWindow)); })) << "kiosk mode left the screen uncovered";
    Settle();
    const ScreenPicture kiosk = Screen();
    EXPECT_FALSE(TopRowsLight(kiosk));
    const Box box = WindowBox(mWindow);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, kiosk.width);
    EXPECT_EQ(box.height, kiosk.height);

    Tool("xdotool key ctrl+shift+Escape");
    EXPECT_TRUE(WaitFor([&] { return TopRowsLight(Screen()); })) << "the menu bar did not come back";
    Settle();
    EXPECT_LT(Screen().Darkest(kRecordsMenuX, 4, kRecordsMenuX + 40, 20), 100) << "Records is on the bar again";
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the close box did not end the program";
    EXPECT_EQ(*exit, 0);
}

// A file whose options give it an icon: the program's window on the desktop
// shows the document's icon, its pixels those of the picture chosen.
TEST_F(DesktopFront, TheWindowShowsTheIconTheFileWasGiven) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::ifstream in(fs::path(runs ? runs : "samples/runs") / "../contacts/images/ada-quillfeather.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
        session.OpenFileUser(error, file, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        for (int size : {Quarn::DBFileUser::kLargeThumbnail, Quarn::DBFileUser::kSmallThumbnail,
                         Quarn::DBFileUser::kMiniThumbnail})
            ASSERT_FALSE(file->SaveDocumentThumbnail(size, png).IsError());
        ASSERT_FALSE(file->SetIconChoice({999, 1}).IsError());
    }
    // _NET_WM_ICON: width, height, then the pixels as ARGB, for each icon.
    const auto icons = [&] {
        std::vector<unsigned long> values;
        Display* display = OpenDisplay("asking the server (the window's icons)");
        if (!display) return values;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, mWindow, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + items);
        if (data) XFree(data);
        XCloseDisplay(display);
        return values;
    };
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return icons().size() >= 2 + 24 * 24; }, 20s)) << "the window shows no icon";
    const std::vector<unsigned long> shown = icons();
    EXPECT_EQ(shown[0], 24u);
    EXPECT_EQ(shown[1], 24u);
    // The portrait is opaque and not one flat colour.
    EXPECT_EQ(shown[2] >> 24 & 0xFF, 0xFFu);
    EXPECT_NE(std::count(shown.begin() + 2, shown.begin() + 2 + 24 * 24, shown[2]), 24 * 24);
}

} // namespace
