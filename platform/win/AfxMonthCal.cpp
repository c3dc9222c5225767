/*
 * Creation aside, the methods each send one message to the control's window and return its answer;
 * the object itself stores no dates, limits or calendar id.
 */
#include "win/AfxMonthCal.h"

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // This must come before CreateEx, which registers an unknown class name with AfxWndProc and
    // would then make a plain framework window instead of a calendar.
    if (!Win::RegisterMonthCalClass()) return FALSE;
    return CreateEx(0, MONTHCAL_CLASSW, u"", dwStyle, rect, pParentWnd, nID);
}

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID) {
    const RECT least = Win::MonthCalLayout::MinimumRect();
    return Create(dwStyle, RECT{pt.x, pt.y, pt.x + least.right - least.left, pt.y + least.bottom - least.top},
                  pParentWnd, nID);
}

BOOL CMonthCalCtrl::GetMinReqRect(RECT* pRect) const {
    return ::SendMessageW(m_hWnd, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(pRect)) != 0;
}

int CMonthCalCtrl::GetMaxTodayWidth() const {
    return int(::SendMessageW(m_hWnd, MCM_GETMAXTODAYWIDTH, 0, 0));
}

BOOL CMonthCalCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    // Slot 0 is for the minimum, slot 1 for the maximum. The flags tell the control which slots
    // were filled; with both limits null, which stays 0.
    SYSTEMTIME limits[2];
    WPARAM which = 0;
    if (pMinRange) limits[0] = *pMinRange, which |= GDTR_MIN;
    if (pMaxRange) limits[1] = *pMaxRange, which |= GDTR_MAX;
    return ::SendMessageW(m_hWnd, MCM_SETRANGE, which, reinterpret_cast<LPARAM>(limits)) != 0;
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME& refDateTime) const {
    return ::SendMessageW(m_hWnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&refDateTime)) != 0;
}

BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME& refDateTime) {
    return ::SendMessageW(m_hWnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&refDateTime)) != 0;
}

int CMonthCalCtrl::GetCalendarID() const {
    return int(::SendMessageW(m_hWnd, MCM_GETCALID, 0, 0));
}

BOOL CMonthCalCtrl::SetCalendarID(int calendar) {
    return ::SendMessageW(m_hWnd, MCM_SETCALID, WPARAM(calendar), 0) != 0;
}
