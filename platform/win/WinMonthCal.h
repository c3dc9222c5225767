#pragma once

// The month-calendar common control: one month of days under a title with
// the month and year and arrows to the months beside it, and a line with
// today's date. It keeps a selected day within an optional range; the arrow
// keys move the selection by a day or a week, Page Up and Page Down by a
// month, Home and End to the month's first and last day. A click on a day
// selects it and tells the parent (WM_NOTIFY, MCN_SELECT); a click on an
// arrow shows the month beside. The program draws it (its pictures).

#include "win/WinUser.h"

#include <cstdint>

constexpr const WCHAR* MONTHCAL_CLASSW = u"SysMonthCal32";

struct SYSTEMTIME {
    WORD wYear{0};
    WORD wMonth{0};
    WORD wDayOfWeek{0};
    WORD wDay{0};
    WORD wHour{0};
    WORD wMinute{0};
    WORD wSecond{0};
    WORD wMilliseconds{0};
};

/// The local date and time now.
void GetLocalTime(SYSTEMTIME* time);

constexpr UINT MCM_FIRST = 0x1000;
/// lParam SYSTEMTIME*: the selected day; FALSE when there is none.
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
/// lParam const SYSTEMTIME*: selects the day; FALSE for a day that does not
/// exist or lies outside the range.
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
/// lParam RECT*: the least size that shows a whole month.
constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;
constexpr UINT MCM_SETTODAY = MCM_FIRST + 12;
constexpr UINT MCM_GETTODAY = MCM_FIRST + 13;
/// lParam SYSTEMTIME[2]: the range's limits; answers which are set (GDTR_*).
constexpr UINT MCM_GETRANGE = MCM_FIRST + 17;
/// wParam GDTR_* flags, lParam const SYSTEMTIME[2]; FALSE for a limit that
/// is no date or a minimum after the maximum.
constexpr UINT MCM_SETRANGE = MCM_FIRST + 18;
/// The width the today line takes.
constexpr UINT MCM_GETMAXTODAYWIDTH = MCM_FIRST + 21;
constexpr UINT MCM_SETCALID = MCM_FIRST + 27;
/// The calendar the control counts in: 1 Gregorian (the only one drawn here).
constexpr UINT MCM_GETCALID = MCM_FIRST + 28;
constexpr WPARAM GDTR_MIN = 0x0001;
constexpr WPARAM GDTR_MAX = 0x0002;
constexpr int CAL_GREGORIAN = 1;

constexpr int MCN_FIRST = -746;
constexpr int MCN_SELCHANGE = MCN_FIRST + 3;
constexpr int MCN_SELECT = MCN_FIRST + 4;
/// What MCN_SELECT and MCN_SELCHANGE point at.
struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

namespace Win {

/// The calendar new controls count in, as the user's regional settings
/// choose it (CAL_GREGORIAN unless set).
void SetUserCalendar(int calendar);

/// Registers the control's class (as InitCommonControlsEx does); true when it is there.
bool RegisterMonthCalClass();

/// Where a month calendar of this state shows its parts, in its client's
/// pixels: the drawing and the clicks share it.
struct MonthCalLayout {
    static constexpr int kMargin = 6;
    static constexpr int kCellWidth = 30;
    static constexpr int kCellHeight = 20;
    static constexpr int kTitleHeight = 28;
    static constexpr int kTodayHeight = 22;
    static constexpr int kArrowWidth = 24;
    static constexpr int kWeeks = 6;
    static RECT Title() { return {kMargin, kMargin, kMargin + 7 * kCellWidth, kMargin + kTitleHeight}; }
    static RECT PreviousArrow() { return {kMargin, kMargin, kMargin + kArrowWidth, kMargin + kTitleHeight}; }
    static RECT NextArrow() {
        return {kMargin + 7 * kCellWidth - kArrowWidth, kMargin, kMargin + 7 * kCellWidth, kMargin + kTitleHeight};
    }
    /// The row of weekday names.
    static RECT DayNames() {
        const int top = kMargin + kTitleHeight;
        return {kMargin, top, kMargin + 7 * kCellWidth, top + kCellHeight};
    }
    /// The cell of a week (0-5) and a weekday column (0 Sunday).
    static RECT Cell(int week, int column) {
        const int top = kMargin + kTitleHeight + kCellHeight * (1 + week);
        const int left = kMargin + column * kCellWidth;
        return {left, top, left + kCellWidth, top + kCellHeight};
    }
    static RECT Today() {
        const int top = kMargin + kTitleHeight + kCellHeight * (1 + kWeeks);
        return {kMargin, top, kMargin + 7 * kCellWidth, top + kTodayHeight};
    }
    static RECT MinimumRect() { return {0, 0, 2 * kMargin + 7 * kCellWidth, Today().bottom + kMargin}; }
};

/// What a month calendar shows, for its picture.
struct MonthCalView {
    int year{0};
    int month{0};
    /// The selected day; 0 when none.
    SYSTEMTIME selection;
    SYSTEMTIME today;
    /// The day number (DBData's count) shown in the first cell: the Sunday on
    /// or before the month's first day.
    int32_t firstCellDays{0};
};
/// False for a window that is no month calendar.
bool GetMonthCalView(HWND window, MonthCalView& view);

/// Days from 1 January of year 1 (day 1), and back; 0 for no date.
int32_t SystemTimeToDays(const SYSTEMTIME& time);
SYSTEMTIME DaysToSystemTime(int32_t days);

} // namespace Win
