// What the headless pictures draw beside the views' own surfaces, shown and
// answered on the desktop: the status toolbar's controls over the form, and
// the drop-downs of fields as pop-up windows of their own under the field.

#include "DesktopFixture.h"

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
constexpr int kRecordCount[4] = {230, 5, 330, 25}; // "Records 50", from the status area's top
constexpr int kCustomerSinceX = 160, kCustomerSinceY = 356;
constexpr int kCustomerSinceBottom = 366;
constexpr int kCategoryX = 300, kCategoryY = 298;
constexpr int kFirstNameX = 300, kFirstNameY = 126;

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
};
using BarsUnderWindowManager = WithBars<DesktopUnderWindowManager>;
using BarsOnTheDesktop = WithBars<DesktopFront>;

// The band of the status area shows the bars as the pictures draw them: the
// record count's text on the bars' face. The record number typed there shows
// as it is typed, and Return goes to that record: what is typed into Last Name
// next lands in the fifth record.
TEST_F(BarsUnderWindowManager, TheStatusToolbarShowsItsControlsAndGoesToTheRecordTyped) {
    const std::string fifth = ContactText(mSolution, u"Last Name", 5).ToUTF8();
    StartProgram();
    const int band = mOriginY + kMenuBarHeight;
    const auto countDarkest = [&] {
        return Screen().Darkest(mOriginX + kRecordCount[0], band + kRecordCount[1],
                                mOriginX + kRecordCount[2], band + kRecordCount[3]);
    };
    // Text is black: the form's dark blue header has none there.
    ASSERT_GT(countDarkest(), 50) << "the form's header lies where the status area will";
    ShowStatusToolbar();
    EXPECT_TRUE(WaitFor([&] { return countDarkest() < 50; }, 20s)) << "the record count does not show";
    // Most of the band is the bars' face, not the window's blank white.
    const std::vector<uint32_t> strip = Screen().Region(mOriginX, band + 1, mOriginX + 1000, band + 3);
    const long white = std::count(strip.begin(), strip.end(), 0xFFFFFFu);
    EXPECT_LT(white, long(strip.size()) / 4)
        << "the band is blank: " << white << " of " << strip.size() << " white";

    const auto recordBox = [&] {
        return Screen().Region(mOriginX + kRecordBoxX - 20, band + 6, mOriginX + kRecordBoxX + 20, band + 24);
    };
    const std::vector<uint32_t> first = recordBox();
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
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value()) << "the close box did not end the program";
    EXPECT_EQ(ContactText(mSolution, u"Last Name", 5).ToUTF8(), "Z" + fifth);
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

// A click into Customer Since opens its calendar under the field, readable on
// the screen. Escape closes it without a change, though Right had moved its
// day; opened again, Right and Return write the day after the record's.
TEST_F(BarsUnderWindowManager, ADateFieldsCalendarShowsUnderItAndItsKeysWriteTheDayShown) {
    const std::string before = ContactText(mSolution, u"Customer Since").ToUTF8();
    StartProgram();
    const auto openCalendar = [&] {
        ClickIn(kCustomerSinceX, kCustomerSinceY);
        return WaitForPopUp();
    };
    Box calendar = openCalendar();
    ASSERT_NE(calendar.window, 0u) << "the calendar never showed";
    EXPECT_NEAR(calendar.y, mOriginY + kCustomerSinceBottom, 6) << "the calendar is not under the field";
    EXPECT_NEAR(calendar.x, mOriginX + kCustomerSinceX - 20, 10);
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(calendar.x + 4, calendar.y + 4, calendar.x + calendar.width - 4,
                                calendar.y + calendar.height - 4) < 100;
    })) << "the calendar's days do not show";
    Tool("xdotool key Right Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "Escape left the calendar open";

    ClickIn(kFirstNameX, kFirstNameY);
    Settle();
    calendar = openCalendar();
    ASSERT_NE(calendar.window, 0u) << "the calendar did not show again";
    Tool("xdotool key --delay 100 Right Return");
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "Return left the calendar open";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value()) << "the close box did not end the program";
    EXPECT_EQ(before, "2015-03-12");
    EXPECT_EQ(ContactText(mSolution, u"Customer Since").ToUTF8(), "2015-03-13");
}

// Category's value list drops under the field as a pop-up: Escape closes it
// changing nothing; opened again, a click on its third row writes Partner.
TEST_F(BarsOnTheDesktop, AValueListDropsUnderItsFieldAndARowClickedIsWritten) {
    StartProgram();
    const auto openList = [&] {
        ClickIn(kCategoryX, kCategoryY);
        return WaitForPopUp();
    };
    Box list = openList();
    ASSERT_NE(list.window, 0u) << "the value list never showed";
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(list.x + 4, list.y + 2, list.x + 80, list.y + list.height - 2) < 100;
    })) << "the list's rows do not show";
    Tool("xdotool key Down Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "Escape left the list open";

    ClickIn(kFirstNameX, kFirstNameY);
    Settle();
    list = openList();
    ASSERT_NE(list.window, 0u) << "the value list did not show again";
    // Six rows: the four values, then Other... and Edit...
    const int row = list.height / 6;
    ClickAt(list.x + 40, list.y + 2 * row + row / 2);
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "the click left the list open";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value()) << "the close box did not end the program";
    EXPECT_EQ(ContactText(mSolution, u"Category").ToUTF8(), "Partner");
}

} // namespace
