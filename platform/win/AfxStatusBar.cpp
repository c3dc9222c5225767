/*
 * Creates the bar as a child window and keeps its pane ids; a refused id array leaves the earlier
 * panes as they were.
 */
#include "win/AfxStatusBar.h"

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (!pParentWnd) return FALSE;
    const RECT none{};
    return CreateEx(0, nullptr, nullptr, dwStyle | CBRS_DEFAULT_BITS, none, pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
    mIndicators.assign(lpIDArray, lpIDArray + nIDCount);
    return TRUE;
}
