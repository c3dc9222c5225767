// The desktop's input reaching the program as a user gives it: the window
// resized by its border, the wheel, keys typed fast or held down, and the
// desktop's clipboard both ways.

#include "DesktopFixture.h"

#include <sys/wait.h>

namespace {

using namespace desktop_test;

// The right edge of Last Name on the screen: the first column right of the
// middle of its inside, past its text, that is not the inside's colour.
int LastNameRightEdge(const ScreenPicture& screen) {
    int x = (kLastNameBox[0] + kLastNameBox[2]) / 2;
    const uint32_t inside = screen.At(x, kLastNameY);
    while (x + 1 < screen.width && screen.At(x + 1, kLastNameY) == inside)
        ++x;
    return x + 1;
}

TEST_F(DesktopFront, AResizeLaysTheAnchoredFieldsOutAgain) {
    StartProgram();
    const int before = LastNameRightEdge(Screen());
    ASSERT_GE(before, kLastNameBox[2]) << "the field shows";
    // The user drags the window's border 200 pixels in.
    const std::string size = Tool("xdotool getwindowgeometry --shell " + std::to_string(mWindow));
    const auto value = [&](const std::string& name) {
        const size_t at = size.find(name + "=");
        return at == std::string::npos ? 0 : std::atoi(size.c_str() + at + name.size() + 1);
    };
    const int width = value("WIDTH"), height = value("HEIGHT");
    ASSERT_GT(width, 0);
    Tool("xdotool windowsize " + std::to_string(mWindow) + " " + std::to_string(width - 200) + " " +
         std::to_string(height));
    // Left, top and right anchored, the field stretches with the window.
    EXPECT_TRUE(WaitFor([&] { return LastNameRightEdge(Screen()) == before - 200; }))
        << "the field's right edge stays at " << LastNameRightEdge(Screen()) << ", was " << before;
}

// The list's first rows, below its header; Layouts on the menu bar and its
// second item, the Lists folder, whose first layout is Contact List.
constexpr int kFirstRows[4] = {8, 78, 718, 118};
constexpr int kLayoutsMenuX = 343, kContactListX = 375, kContactListY = 62;

class DesktopList : public DesktopFront {
protected:
    // Layouts/Lists/Contact List, chosen from the menu bar; its first rows, shown and drawn.
    std::vector<uint32_t> ShowContactList() {
        const std::vector<uint32_t> form = FirstRows();
        if (OpenMenu(kLayoutsMenuX).window == 0) return {};
        Settle();
        Tool("xdotool mousemove " + std::to_string(kContactListX) + " " + std::to_string(kContactListY));
        Settle();
        // The folder's submenu opens under the pointer; its first item is chosen by key.
        Tool("xdotool key Right");
        Settle();
        Tool("xdotool key Return");
        if (!WaitFor([&] { return FirstRows() != form; })) return {};
        return SteadyRegion(kFirstRows[0], kFirstRows[1], kFirstRows[2], kFirstRows[3]);
    }
    std::vector<uint32_t> FirstRows() const {
        return Screen().Region(kFirstRows[0], kFirstRows[1], kFirstRows[2], kFirstRows[3]);
    }
};

TEST_F(DesktopList, TheWheelScrollsTheListAndBack) {
    StartProgram();
    const std::vector<uint32_t> top = ShowContactList();
    ASSERT_FALSE(top.empty()) << "the list never showed";
    // Two notches down over the rows.
    Tool("xdotool mousemove 268 368 click 5 click 5");
    ASSERT_TRUE(WaitFor([&] { return FirstRows() != top; })) << "the wheel did not scroll the list";
    // Turned back as far, the wheel shows the first records again, as they were.
    Tool("xdotool click 4 click 4");
    EXPECT_TRUE(WaitFor([&] { return FirstRows() == top; })) << "the list did not scroll back to its top";
}

// How far the band [left, right) x [top, bottom) of `before` shows moved to
// the left on `after`: the least distance with every pixel alike, -1 for none
// up to half the band's width.
int LeftShift(const ScreenPicture& before, const ScreenPicture& after, int left, int right, int top,
              int bottom) {
    for (int shift = 0; shift < (right - left) / 2; ++shift) {
        bool alike = true;
        for (int y = top; alike && y < bottom; ++y)
            for (int x = left; alike && x + shift < right; ++x)
                alike = before.At(x + shift, y) == after.At(x, y);
        if (alike) return shift;
    }
    return -1;
}

// The list zoomed wider than its window: the wheel tilted to the right
// (button 7), or turned down with Shift held, scrolls the rows to the right
// and the header with them; tilted left (button 6), or turned up with Shift,
// back.
TEST_F(DesktopList, TheTiltedWheelAndShiftWithTheWheelScrollTheListAcross) {
    StartProgram();
    ASSERT_FALSE(ShowContactList().empty()) << "the list never showed";
    // The window made as narrow as it goes, and the list zoomed to 200 % by
    // two clicks on the toggle area's zoom-in button, at its bottom left.
    Tool("xdotool windowsize " + std::to_string(mWindow) + " 600 600");
    Box box;
    ASSERT_TRUE(WaitFor([&] { return (box = WindowBox(mWindow)).width < 700 && box.height == 600; }, 20s))
        << "the window is " << box.width << " by " << box.height;
    constexpr int kZoomInX = 56, kFromBottom = 9;
    for (int click = 0; click < 2; ++click) {
        const std::vector<uint32_t> before = SteadyRegion(0, 0, box.width, box.height);
        ClickAt(kZoomInX, box.height - kFromBottom);
        ASSERT_TRUE(WaitFor([&] { return Screen().Region(0, 0, box.width, box.height) != before; }))
            << "no zoom";
    }
    // The header's titles above the rows, right of the list's narrow gutter
    // and left of the vertical scroll bar.
    const int left = 8, right = box.width - 24, headerTop = 30, rowsTop = 130, rowsBottom = 400;
    const auto steady = [&] {
        SteadyRegion(left, headerTop, right, rowsBottom);
        return Screen();
    };
    const ScreenPicture start = steady();
    for (const char* across : {"click 7", "keydown shift click 5 keyup shift"}) {
        SCOPED_TRACE(across);
        Tool("xdotool mousemove 300 300 " + std::string(across));
        ASSERT_TRUE(WaitFor([&] {
            return Screen().Region(left, rowsTop, right, rowsBottom) !=
                   start.Region(left, rowsTop, right, rowsBottom);
        })) << "the rows never went across";
        const ScreenPicture moved = steady();
        const int header = LeftShift(start, moved, left, right, headerTop, rowsTop - 20);
        EXPECT_GT(header, 0) << "the header stayed";
        EXPECT_EQ(LeftShift(start, moved, left, right, rowsTop, rowsBottom), header)
            << "the rows and the header went apart";
    }
    // Back by as much: tilted left, and turned up with Shift.
    Tool("xdotool click 6 keydown shift click 4 keyup shift");
    EXPECT_TRUE(WaitFor([&] {
        return steady().Region(left, headerTop, right, rowsBottom) ==
               start.Region(left, headerTop, right, rowsBottom);
    })) << "the list did not scroll back to its left edge";
}

// A drag across Company, a field not yet entered, as the mouse makes it:
// the press enters the field and the drag selects "Lumenforge " as it passes
// over it, moving no text; typed over, the selection is replaced.
TEST_F(DesktopFront, ADragAcrossAFieldNotYetEnteredSelectsAndMovesNoText) {
    constexpr int kCompanyY = kLastNameY + 30, kFirstWordEnd = 218;
    StartProgram();
    const std::string y = " " + std::to_string(kCompanyY);
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + y + " mousedown 1");
    for (int x = kLastNameX + 6; x < kFirstWordEnd; x += 12)
        Tool("xdotool mousemove " + std::to_string(x) + y);
    Tool("xdotool mousemove " + std::to_string(kFirstWordEnd) + y + " mouseup 1");
    Settle();
    Tool("xdotool type 'Brightwater '");
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Company").ToUTF8(), "Brightwater Works");
}

// Typed faster than the program draws, every character arrives, in order.
TEST_F(DesktopFront, TypingFastLosesNothing) {
    StartProgram();
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    const std::string typed = "Abcdefghij-klmnopqrst-uvwxyz0123-456789";
    Tool("xdotool type --delay 1 '" + typed + "'");
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), typed + "Quillfeather");
}

// A copy in the program is the desktop's clipboard, and what another program
// put on the desktop's clipboard pastes into a field.
TEST_F(DesktopFront, TheClipboardIsTheDesktops) {
    if (!OnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
    StartProgram();
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    Tool("xdotool key ctrl+a ctrl+c");
    EXPECT_TRUE(WaitFor([&] { return Tool("xclip -o -selection clipboard") == "Quillfeather"; }))
        << "the desktop's clipboard holds '" << Tool("xclip -o -selection clipboard") << "'";
    // Another program copies text with letters beyond ASCII; it pastes into First Name.
    std::ofstream(mFolder / "copied.txt") << "Ève Ødegård";
    Tool("xclip -i -selection clipboard '" + (mFolder / "copied.txt").string() + "' >/dev/null");
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kFirstNameY) + " click 1");
    Settle();
    Tool("xdotool key ctrl+a ctrl+v Tab");
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"First Name").ToUTF8(), "Ève Ødegård");
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

// Text selected in a field is the desktop's primary selection, and a middle
// click into a field pastes the primary selection where it is pressed: what
// was selected in the program, or what another program selected since.
TEST_F(DesktopUnderWindowManager, SelectedTextIsThePrimarySelectionWhichTheMiddleButtonPastes) {
    if (!OnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
    StartProgram();
    ClickIn(kLastNameX, kLastNameY);
    Settle();
    Tool("xdotool key ctrl+a");
    EXPECT_TRUE(WaitFor([&] { return Tool("xclip -o -selection primary") == "Quillfeather"; }))
        << "the primary selection holds '" << Tool("xclip -o -selection primary") << "'";
    const auto middleClickIn = [&](int x, int y) {
        Tool("xdotool mousemove " + std::to_string(mOriginX + x) + " " + std::to_string(mOriginY + y) +
             " click 2");
        Settle();
    };
    middleClickIn(kLastNameX, kFirstNameY);
    std::ofstream(mFolder / "selected.txt") << "Ève ";
    Tool("xclip -i -selection primary '" + (mFolder / "selected.txt").string() + "' >/dev/null");
    middleClickIn(kLastNameX, kLastNameY);
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"First Name").ToUTF8(), "QuillfeatherAda");
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Ève Quillfeather");
}

// The pointer takes the shape of the program's cursor where it is: the arrow
// over the form's background and over a field not entered, the I-beam over the
// field being typed into.
TEST_F(DesktopFront, ThePointerTakesTheShapeOfTheProgramsCursor) {
    StartProgram();
    const auto shapeAt = [&](int x, int y, const char* expected) {
        // Moved there in two steps, so that the program hears a move inside the window.
        Tool("xdotool mousemove " + std::to_string(x + 3) + " " + std::to_string(y) + " mousemove " +
             std::to_string(x) + " " + std::to_string(y));
        std::string shape;
        EXPECT_TRUE(WaitFor([&] { return (shape = PointerShape()) == expected; }))
            << "at " << x << ", " << y << " the pointer is '" << shape << "', not '" << expected << "'";
    };
    const int middle = (kLastNameBox[0] + kLastNameBox[2]) / 2;
    shapeAt(middle, kFirstNameY, "default");
    shapeAt(60, 300, "default");
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    shapeAt(middle, kLastNameY, "text");
    shapeAt(middle, kFirstNameY, "default");
}

// Keys on a German keyboard, as a user there types them: letters with and
// without Shift, AltGr+Q for @, the dead acute then e for é, Backspace and
// Delete, Tab and Shift+Tab between fields, and keypad Enter leaving the field
// and committing the record, so that a letter typed after it reaches no field
// (the program says so in an alert, which the person acknowledges).
TEST_F(DesktopFront, KeysOfAGermanKeyboardReachTheFieldsAsTyped) {
    if (!OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    StartProgram();
    // The keyboard the person at this desktop uses, for what the test types next.
    ASSERT_EQ(std::system(("DISPLAY=" + mDisplay + " setxkbmap de").c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return Tool("setxkbmap -query").find("layout:     de") != std::string::npos; }));
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    // Before "Quillfeather": a, B, @, é; an x taken back; the Q deleted; on to Company.
    Tool("xdotool key --delay 40 a shift+b ISO_Level3_Shift+q dead_acute e x BackSpace Delete Tab");
    // Back over Last Name to First Name, whose text Shift+Tab selects: K replaces it.
    Tool("xdotool key --delay 40 shift+Tab shift+Tab K KP_Enter z");
    const Box alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "the key reaching no field was not said";
    KeysTo(alert.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); }));
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "aB@éuillfeather");
    EXPECT_EQ(ContactText(mSolution, u"First Name").ToUTF8(), "K");
}

} // namespace
