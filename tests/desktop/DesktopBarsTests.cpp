// What the headless pictures draw beside the views' own surfaces, shown and
// answered on the desktop: the status toolbar's controls over the form, and
// the drop-downs of fields as pop-up windows of their own under the field.

#include "DesktopFixture.h"

#include "viewkit/IImage.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace desktop_test;

// Points of the main window's inside. The menu bar's height heads it; the
// status area (the toolbar's 30 pixels, then the layout bar's 25) follows it
// when shown, and the form lies that much lower.
constexpr int kMenuBarHeight = 25;
constexpr int kStatusAreaHeight = 55;
constexpr int kViewMenuX = 103;                    // "View" on the bar
constexpr int kStatusToolbarItemY = 189;           // its item, from the top of the View menu
constexpr int kRecordBoxX = 90;                    // the record number, in the status toolbar
constexpr int kCustomerSinceX = 160, kCustomerSinceY = 356;
constexpr int kCustomerSinceBottom = 366;
constexpr int kCategoryX = 300, kCategoryY = 298;
constexpr int kFirstNameX = 300, kFirstNameY = 126;
constexpr int kLayoutsOnTheBarX = 343;      // "Layouts" on the bar
constexpr int kShowcaseItemY = 136;         // its item, from the top of the Layouts menu
constexpr int kChartX = 480, kChartY = 205; // the Showcase layout's chart of contacts per city

// The front, with or without a window manager, and what these tests do there.
template <class Front> class WithBars : public Front {
protected:
    using Box = typename Front::Box;

    // View > Status Toolbar from the menu bar.
    void ShowStatusToolbar() {
        const auto menu = this->OpenMenu(kViewMenuX);
        ASSERT_NE(menu.window, 0u) << "the View menu never opened";
        this->ClickAt(menu.x + 40, menu.y + kStatusToolbarItemY);
        ASSERT_TRUE(this->WaitFor([&] { return this->ShownPopups().empty(); })) << "the menu stayed open";
    }

    // The one pop-up shown, waited for; none (window 0) when none came.
    Box WaitForPopUp() const {
        std::vector<Box> popups;
        if (!this->WaitFor([&] { return (popups = this->ShownPopups()).size() == 1; }, 20s)) return Box{};
        return popups.front();
    }

    // A click into a field of the form: its drop-down's pop-up.
    Box OpenDropDown(int x, int y) const {
        this->ClickIn(x, y);
        return WaitForPopUp();
    }

    // Keys that close the drop-down shown.
    void CloseDropDownWith(const std::string& keys) const {
        this->Tool("xdotool key --delay 100 " + keys);
        EXPECT_TRUE(this->WaitFor([&] { return this->ShownPopups().empty(); }))
            << keys << " left the pop-up open";
    }

    // The close box, once what was done has arrived; the program ends.
    void CloseTheProgram() {
        this->Settle();
        this->PressCloseBox();
        ASSERT_TRUE(this->WaitForExit().has_value()) << "the close box did not end the program";
    }
};
using BarsUnderWindowManager = WithBars<DesktopUnderWindowManager>;
using BarsOnTheDesktop = WithBars<DesktopFront>;

// The record number typed into the status toolbar shows as it is typed, and
// Return goes to that record: what is typed into Last Name next lands in the
// fifth record.
TEST_F(BarsUnderWindowManager, TheStatusToolbarShowsTheRecordNumberTypedAndGoesToThatRecord) {
    const std::string fifth = ContactText(mSolution, u"Last Name", 5).ToUTF8();
    StartProgram();
    ShowStatusToolbar();
    const int band = mOriginY + kMenuBarHeight;
    const int box[4] = {mOriginX + kRecordBoxX - 20, band + 6, mOriginX + kRecordBoxX + 20, band + 24};
    const auto recordBox = [&] { return Screen().Region(box[0], box[1], box[2], box[3]); };
    const std::vector<uint32_t> first = SteadyRegion(box[0], box[1], box[2], box[3]);
    ClickIn(kRecordBoxX, kMenuBarHeight + 15);
    Settle();
    Tool("xdotool type --delay 40 5");
    EXPECT_TRUE(WaitFor([&] { return recordBox() != first; }, 20s)) << "the number typed does not show";
    Tool("xdotool key Return");
    Settle();
    ClickIn(kLastNameX, kLastNameY + kStatusAreaHeight);
    Settle();
    Tool("xdotool type --delay 40 Z");
    Tool("xdotool key Tab");
    CloseTheProgram();
    EXPECT_EQ(ContactText(mSolution, u"Last Name", 5).ToUTF8(), "Z" + fifth);
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

// A click into Customer Since opens its calendar under the field, readable on
// the screen. Escape closes it without a change, though Right had moved its
// day; opened again, Right and Return write the day after the record's.
TEST_F(BarsUnderWindowManager, ADateFieldsCalendarShowsUnderItAndItsKeysWriteTheDayShown) {
    const std::string before = ContactText(mSolution, u"Customer Since").ToUTF8();
    StartProgram();
    Box calendar = OpenDropDown(kCustomerSinceX, kCustomerSinceY);
    ASSERT_NE(calendar.window, 0u) << "the calendar never showed";
    EXPECT_NEAR(calendar.y, mOriginY + kCustomerSinceBottom, 6) << "the calendar is not under the field";
    EXPECT_NEAR(calendar.x, mOriginX + kCustomerSinceX - 20, 10);
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(calendar.x + 4, calendar.y + 4, calendar.x + calendar.width - 4,
                                calendar.y + calendar.height - 4) < 100;
    })) << "the calendar's days do not show";
    CloseDropDownWith("Right Escape");

    ClickIn(kFirstNameX, kFirstNameY);
    Settle();
    ASSERT_NE(OpenDropDown(kCustomerSinceX, kCustomerSinceY).window, 0u) << "the calendar did not show again";
    CloseDropDownWith("Right Return");
    CloseTheProgram();
    EXPECT_EQ(before, "2015-03-12");
    EXPECT_EQ(ContactText(mSolution, u"Customer Since").ToUTF8(), "2015-03-13");
}

// Category's value list drops under the field as a pop-up: Escape closes it
// changing nothing; opened again, a click on its third row writes Partner.
TEST_F(BarsOnTheDesktop, AValueListDropsUnderItsFieldAndARowClickedIsWritten) {
    StartProgram();
    Box list = OpenDropDown(kCategoryX, kCategoryY);
    ASSERT_NE(list.window, 0u) << "the value list never showed";
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(list.x + 4, list.y + 2, list.x + 80, list.y + list.height - 2) < 100;
    })) << "the list's rows do not show";
    CloseDropDownWith("Down Escape");

    ClickIn(kFirstNameX, kFirstNameY);
    Settle();
    list = OpenDropDown(kCategoryX, kCategoryY);
    ASSERT_NE(list.window, 0u) << "the value list did not show again";
    // Six rows: the four values, then Other... and Edit...
    const int row = list.height / 6;
    ClickAt(list.x + 40, list.y + 2 * row + row / 2);
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "the click left the list open";
    CloseTheProgram();
    EXPECT_EQ(ContactText(mSolution, u"Category").ToUTF8(), "Partner");
}

// Resting on the Showcase layout's chart shows its tip below the pointer, a
// pop-up of its own with the tip's words; moving off hides it.
TEST_F(BarsUnderWindowManager, ATipShowsBelowThePointerUntilItMovesOff) {
    StartProgram();
    const Box menu = OpenMenu(kLayoutsOnTheBarX);
    ASSERT_NE(menu.window, 0u) << "the Layouts menu never opened";
    ClickAt(menu.x + 40, menu.y + kShowcaseItemY);
    // Off the layout, where nothing has a tip to show.
    Tool("xdotool mousemove 900 700");
    Settle();
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "the menu stayed open";
    const int x = mOriginX + kChartX, y = mOriginY + kChartY;
    Tool("xdotool mousemove " + std::to_string(x - 2) + " " + std::to_string(y - 2) + " mousemove " +
         std::to_string(x) + " " + std::to_string(y));
    const Box tip = WaitForPopUp();
    ASSERT_NE(tip.window, 0u) << "no tip showed";
    EXPECT_GT(tip.y, y);
    EXPECT_NEAR(tip.x, x, 4);
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(tip.x, tip.y, tip.x + tip.width, tip.y + tip.height) < 100;
    })) << "the tip's words do not show";
    Tool("xdotool mousemove 900 700");
    EXPECT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "the tip stayed";
}

// A picture a headless run wrote, as the screen's pixels are read.
ScreenPicture ReadPicture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ScreenPicture picture;
    const IImage::Ptr image = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    if (!image) return picture;
    picture.width = image->GetWidth();
    picture.height = image->GetHeight();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(image->GetPixel(x, y) & 0xFFFFFF);
    return picture;
}

// The pixels of a w x h region that differ between the screen at (sx, sy) and
// the picture at (px, py).
int Differing(const ScreenPicture& screen, int sx, int sy, const ScreenPicture& picture, int px, int py,
              int w, int h) {
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += screen.At(sx + x, sy + y) != picture.At(px + x, py + y);
    return differing;
}

// The steps of the run script shown-steps.txt, on the desktop and headless
// with the window at the desktop's size (the bars' face is stretched to the
// window's height): what the headless pictures show of the status toolbar and
// of the calendar, the screen shows pixel for pixel. The toolbar's left part is
// laid out alike however wide the window is; the calendar is compared inside
// the border its pop-up draws.
TEST_F(BarsUnderWindowManager, TheStatusToolbarAndACalendarShowAsTheHeadlessPicturesShowThem) {
    StartProgram();
    const Box inside = WindowBox(mWindow);
    std::ofstream(mFolder / "steps.txt")
        << "resize-window " << inside.width << " " << inside.height - kMenuBarHeight << " after 1000\n"
        << FileText(fs::path(std::getenv("OV_TEST_RUN_SCRIPTS")) / "shown-steps.txt");
    fs::create_directories(mFolder / "build");
    MarkFirstStartDone((mFolder / "headless-config").string());
    const pid_t headless = fork();
    if (headless == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("OV_RUN_SCRIPT", (mFolder / "steps.txt").c_str(), 1);
        setenv("OV_CONFIG_HOME", (mFolder / "headless-config").c_str(), 1);
        if (!freopen((mFolder / "headless.txt").c_str(), "w", stdout) || chdir(mFolder.c_str()) != 0)
            _exit(126);
        const std::string path = (mFolder / "program" / "orvel").string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(headless, &status, 0), headless);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(mFolder / "headless.txt");
    const ScreenPicture toolbar = ReadPicture(mFolder / "build" / "shown-steps-1-toolbar.png");
    const ScreenPicture calendarPicture = ReadPicture(mFolder / "build" / "shown-steps-2-calendar.png");
    ASSERT_EQ(toolbar.width, inside.width) << FileText(mFolder / "headless.txt");
    ASSERT_GT(calendarPicture.width, 0);

    ShowStatusToolbar();
    const int band = mOriginY + kMenuBarHeight;
    constexpr int kLeftPart = 540;
    int differing = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            differing = Differing(Screen(), mOriginX, band, toolbar, 0, 0, kLeftPart, kStatusAreaHeight);
            return differing == 0;
        },
        20s))
        << differing << " pixels of the status toolbar differ from the picture's";

    const Box calendar = OpenDropDown(kCustomerSinceX, kCustomerSinceY + kStatusAreaHeight);
    ASSERT_NE(calendar.window, 0u) << "the calendar never showed";
    EXPECT_TRUE(WaitFor(
        [&] {
            differing = Differing(Screen(), calendar.x + 1, calendar.y + 1, calendarPicture,
                                  calendar.x + 1 - mOriginX, calendar.y + 1 - band, calendar.width - 2,
                                  calendar.height - 2);
            return differing == 0;
        },
        20s))
        << differing << " pixels of the calendar differ from the picture's";
    CloseDropDownWith("Escape");
}

} // namespace
