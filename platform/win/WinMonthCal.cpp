/*
 * Runs a month calendar control as a window procedure with one state record per window, made on
 * WM_NCCREATE and dropped on WM_NCDESTROY. Dates are compared and moved as day counts, with 0 for
 * no date, and each new selection passes through Select, which checks it against the range. Keys
 * and clicks on a day then tell the parent through Notify, while a selection set by message does
 * not. The month shown is kept apart from the selection, so the arrows can turn pages without
 * selecting. RegisterMonthCalClass has to run before such a window can be created.
 */
#include "win/WinMonthCal.h"

#include "win/WinDisplay.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; IsDate checks it before calling here.
int DaysInMonth(int year, int month) {
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kLength[month - 1];
}

/// Days from 1 January of year 1 (day 1) of a proleptic Gregorian date.
int32_t CivilToDays(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end of the year. January and
    // February therefore belong to the year before.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // The five months from March have 153 days, and the formula spreads them: March starts at 0,
    // January at 306. So 1 January of year 1 is day 306 of era 0, and 306 - 305 gives 1.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1 March of year 0 is day -305 of this count.
    return era * 146097 + dayOfEra - 305;
}

struct MonthCal {
    SYSTEMTIME selection;
    bool hasSelection{false};
    SYSTEMTIME today;
    SYSTEMTIME minimum;
    SYSTEMTIME maximum;
    // The GDTR_MIN and GDTR_MAX bits say which of the two limits above is in force; a limit
    // without its bit is ignored.
    WPARAM range{0};
    int calendar{CAL_GREGORIAN};
    int shownYear{0};
    int shownMonth{0};
};
// Copied into each calendar when it is created, so a later change leaves existing calendars as
// they are.
int sUserCalendar = CAL_GREGORIAN;

std::map<HWND, MonthCal>& Calendars() {
    static std::map<HWND, MonthCal> calendars;
    return calendars;
}

bool IsDate(const SYSTEMTIME& t) {
    return t.wYear >= 1 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysInMonth(t.wYear, t.wMonth);
}

// Both limits are themselves allowed dates.
bool InRange(const MonthCal& cal, int32_t days) {
    if ((cal.range & GDTR_MIN) && days < Win::SystemTimeToDays(cal.minimum)) return false;
    if ((cal.range & GDTR_MAX) && days > Win::SystemTimeToDays(cal.maximum)) return false;
    return true;
}

/// Selects a day within the range and shows its month; false when it lies outside.
bool Select(MonthCal& cal, int32_t days) {
    // A count of 0 or less is no date, so a conversion that failed ends here with the selection
    // unchanged.
    if (days <= 0 || !InRange(cal, days)) return false;
    cal.selection = Win::DaysToSystemTime(days);
    cal.hasSelection = true;
    cal.shownYear = cal.selection.wYear;
    cal.shownMonth = cal.selection.wMonth;
    return true;
}

// The grid starts on the Sunday on or before the 1st. 1 March 2000 is day 730180, a Wednesday (3),
// so its first cell is 730177, 27 February.
int32_t FirstCell(const MonthCal& cal) {
    const int32_t first = CivilToDays(cal.shownYear, cal.shownMonth, 1);
    return first - Win::DaysToSystemTime(first).wDayOfWeek;
}

bool Inside(const RECT& r, int x, int y) {
    // The right and bottom edges are outside, so a point on an edge shared by two rectangles
    // belongs to one of them.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// `delta` must be 1 or -1, since the year is carried only once. Past year 1 or 9999 the shown
// month stays.
void ShowMonthBeside(MonthCal& cal, int delta) {
    int month = cal.shownMonth + delta;
    int year = cal.shownYear;
    if (month < 1) month = 12, --year;
    if (month > 12) month = 1, ++year;
    if (year < 1 || year > 9999) return;
    cal.shownYear = year;
    cal.shownMonth = month;
}

/// The selection moved by keys: by days, or to the same day of another month
/// (the month's last day when it is shorter).
int32_t KeyTarget(const MonthCal& cal, WPARAM key) {
    const int32_t days = Win::SystemTimeToDays(cal.selection);
    const SYSTEMTIME& s = cal.selection;
    switch (key) {
    case VK_LEFT: return days - 1;
    case VK_RIGHT: return days + 1;
    case VK_UP: return days - 7;
    case VK_DOWN: return days + 7;
    case VK_HOME: return CivilToDays(s.wYear, s.wMonth, 1);
    case VK_END: return CivilToDays(s.wYear, s.wMonth, DaysInMonth(s.wYear, s.wMonth));
    case VK_PRIOR:
    case VK_NEXT: {
        int month = s.wMonth + (key == VK_NEXT ? 1 : -1);
        int year = s.wYear;
        if (month < 1) month = 12, --year;
        if (month > 12) month = 1, ++year;
        if (year < 1 || year > 9999) return 0;
        // 31 January goes to 28 or 29 February. The old day is not remembered, so the next step
        // from 28 February is 28 March.
        const int day = std::min<int>(s.wDay, DaysInMonth(year, month));
        return CivilToDays(year, month, day);
    }
    default: return -1;
    }
}

void Notify(HWND window, const MonthCal& cal, int code) {
    NMSELCHANGE change;
    change.nmhdr.hwndFrom = window;
    change.nmhdr.idFrom = UINT_PTR(GetWindowLongPtrW(window, GWLP_ID));
    change.nmhdr.code = code;
    // One day is selected at a time, so start and end are the same. SendMessageW returns after the
    // parent has handled the notice, so the local structure lives long enough.
    change.stSelStart = cal.selection;
    change.stSelEnd = cal.selection;
    if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_NOTIFY, WPARAM(change.nmhdr.idFrom), reinterpret_cast<LPARAM>(&change));
}

LRESULT MonthCalProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the calendar shows may change with anything but a question; its face
// is drawn again then.
LRESULT MonthCalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is handled first, so that the face is drawn from the new state. The note is made
    // even when the message was refused.
    const LRESULT result = MonthCalProcFor(window, message, wParam, lParam);
    switch (message) {
    case MCM_SETCURSEL:
    case MCM_SETTODAY:
    case MCM_SETRANGE:
    case MCM_SETCALID:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        Win::NoteFaceChanged();
        break;
    default:
        break;
    }
    return result;
}

LRESULT MonthCalProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled before the lookup because no record exists yet. The new record has no range, so
    // today can be selected at once.
    if (message == WM_NCCREATE) {
        MonthCal cal;
        cal.calendar = sUserCalendar;
        GetLocalTime(&cal.today);
        Select(cal, Win::SystemTimeToDays(cal.today));
        Calendars()[window] = cal;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto found = Calendars().find(window);
    if (found == Calendars().end()) return DefWindowProcW(window, message, wParam, lParam);
    MonthCal& cal = found->second;
    // The cast is made for every message, but the pointer is used only in those whose lParam
    // carries dates.
    auto* times = reinterpret_cast<SYSTEMTIME*>(lParam);
    switch (message) {
    case WM_NCDESTROY:
        // The erase ends the life of `cal`, so nothing below may use it.
        Calendars().erase(found);
        return DefWindowProcW(window, message, wParam, lParam);
    case MCM_GETCURSEL:
        if (!times || !cal.hasSelection) return FALSE;
        *times = cal.selection;
        return TRUE;
    case MCM_SETCURSEL:
        if (!times || !IsDate(*times)) return FALSE;
        return Select(cal, Win::SystemTimeToDays(*times)) ? TRUE : FALSE;
    case MCM_GETMINREQRECT:
        if (!lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = Win::MonthCalLayout::MinimumRect();
        return TRUE;
    case MCM_GETTODAY:
        if (!times) return FALSE;
        *times = cal.today;
        return TRUE;
    case MCM_SETTODAY:
        if (times && IsDate(*times)) cal.today = *times;
        return 0;
    case MCM_GETRANGE:
        // Both entries are written even when a limit is not set; the returned bits tell which ones
        // count.
        if (times) {
            times[0] = cal.minimum;
            times[1] = cal.maximum;
        }
        return LRESULT(cal.range);
    case MCM_SETRANGE: {
        // All checks come before the first assignment, so a refused call leaves the old range
        // whole.
        if (!times) return FALSE;
        if ((wParam & GDTR_MIN) && !IsDate(times[0])) return FALSE;
        if ((wParam & GDTR_MAX) && !IsDate(times[1])) return FALSE;
        if ((wParam & GDTR_MIN) && (wParam & GDTR_MAX) &&
            Win::SystemTimeToDays(times[0]) > Win::SystemTimeToDays(times[1]))
            return FALSE;
        // The new bits replace the old ones: setting only a minimum drops an earlier maximum.
        cal.range = wParam & (GDTR_MIN | GDTR_MAX);
        if (cal.range & GDTR_MIN) cal.minimum = times[0];
        if (cal.range & GDTR_MAX) cal.maximum = times[1];
        // A selection outside the new range moves to its nearest limit.
        const int32_t days = Win::SystemTimeToDays(cal.selection);
        if ((cal.range & GDTR_MIN) && days < Win::SystemTimeToDays(cal.minimum)) Select(cal, Win::SystemTimeToDays(cal.minimum));
        if ((cal.range & GDTR_MAX) && days > Win::SystemTimeToDays(cal.maximum)) Select(cal, Win::SystemTimeToDays(cal.maximum));
        return TRUE;
    }
    case MCM_GETMAXTODAYWIDTH:
        // "Today: " and a numeric date at the control's 7-pixel average character width.
        return 7 * 18;
    case MCM_SETCALID:
        cal.calendar = int(wParam);
        return TRUE;
    case MCM_GETCALID:
        return cal.calendar;
    case WM_KEYDOWN: {
        const int32_t target = KeyTarget(cal, wParam);
        if (target < 0) return DefWindowProcW(window, message, wParam, lParam);
        // A target outside the range is swallowed without a notice.
        if (cal.hasSelection && Select(cal, target)) Notify(window, cal, MCN_SELCHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The halves are read as signed numbers: 0xFFFF is -1, just left of the window, not 65535.
        const int x = int(int16_t(lParam & 0xFFFF));
        const int y = int(int16_t((lParam >> 16) & 0xFFFF));
        if (Inside(Win::MonthCalLayout::PreviousArrow(), x, y)) {
            ShowMonthBeside(cal, -1);
            return 0;
        }
        if (Inside(Win::MonthCalLayout::NextArrow(), x, y)) {
            ShowMonthBeside(cal, 1);
            return 0;
        }
        // A cell's day is the first cell plus 7 per week plus the column: in March 2000, week 1
        // and column 2 give 730177 + 9, 7 March. A day of a neighbouring month can be picked too,
        // and Select then shows that month.
        for (int week = 0; week < Win::MonthCalLayout::kWeeks; ++week)
            for (int column = 0; column < 7; ++column)
                if (Inside(Win::MonthCalLayout::Cell(week, column), x, y) &&
                    Select(cal, FirstCell(cal) + week * 7 + column))
                    Notify(window, cal, MCN_SELECT);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, so 100 becomes 2000 and 0 becomes
    // January.
    time->wYear = WORD(local.tm_year + 1900);
    time->wMonth = WORD(local.tm_mon + 1);
    time->wDay = WORD(local.tm_mday);
    time->wDayOfWeek = WORD(local.tm_wday);
    time->wHour = WORD(local.tm_hour);
    time->wMinute = WORD(local.tm_min);
    time->wSecond = WORD(local.tm_sec);
    time->wMilliseconds = 0;
}

namespace Win {

void SetUserCalendar(int calendar) {
    sUserCalendar = calendar;
}

bool RegisterMonthCalClass() {
    WNDCLASSEXW existing{};
    // Makes a repeated call succeed, where registering the same class name twice would fail.
    if (GetClassInfoExW(nullptr, MONTHCAL_CLASSW, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = MonthCalProc;
    windowClass.lpszClassName = MONTHCAL_CLASSW;
    return RegisterClassExW(&windowClass) != 0;
}

bool GetMonthCalView(HWND window, MonthCalView& view) {
    auto found = Calendars().find(window);
    if (found == Calendars().end()) return false;
    const MonthCal& cal = found->second;
    view.year = cal.shownYear;
    view.month = cal.shownMonth;
    view.selection = cal.hasSelection ? cal.selection : SYSTEMTIME{};
    view.today = cal.today;
    // The day count of the top left cell, from which the other cells follow by adding 1 each.
    view.firstCellDays = FirstCell(cal);
    return true;
}

int32_t SystemTimeToDays(const SYSTEMTIME& time) {
    return IsDate(time) ? CivilToDays(time.wYear, time.wMonth, time.wDay) : 0;
}

SYSTEMTIME DaysToSystemTime(int32_t days) {
    SYSTEMTIME time;
    if (days <= 0) return time;
    // Back from the count, by the same eras of 400 years.
    const int64_t z = int64_t(days) + 305;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this
    // gives 145999 / 365 = 399; without the last term it would be 400, one year too many.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // `mp` counts months from March, so 10 and 11 are January and February, which belong to the
    // next calendar year. Day 1 gives z = 306 and mp = 10, hence 1 January of year 1.
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    // Day 1 (1 January of year 1) was a Monday.
    time.wDayOfWeek = WORD(days % 7);
    return time;
}

} // namespace Win
