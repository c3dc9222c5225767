#pragma once

// CMonthCalCtrl: the framework's object over a month-calendar control.

#include "win/AfxWnd.h"
#include "win/WinMonthCal.h"

class CMonthCalCtrl : public CWnd {
public:
    CMonthCalCtrl() = default;
    /// The control at its least size with its top-left at the point.
    BOOL Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID);
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL GetMinReqRect(RECT* pRect) const;
    int GetMaxTodayWidth() const;
    /// Either limit may be null: that side has no limit.
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
    BOOL GetCurSel(SYSTEMTIME& refDateTime) const;
    BOOL SetCurSel(const SYSTEMTIME& refDateTime);
    int GetCalendarID() const;
    BOOL SetCalendarID(int calendar);
};
