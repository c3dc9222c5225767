/*
 * Counts a background erasure in kiosk mode and reports it done; other erasures and all scrolling
 * go to the default handling.
 */
#include "app/COVMDIClientWnd.h"

#include "app/KioskMode.h"

BEGIN_MESSAGE_MAP(COVMDIClientWnd, CWnd)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBackground)
ON_MESSAGE(WM_HSCROLL, OnScroll)
ON_MESSAGE(WM_VSCROLL, OnScroll)
END_MESSAGE_MAP()

LRESULT COVMDIClientWnd::OnEraseBackground(WPARAM, LPARAM) {
    if (!IsKioskModeOn()) return Default();
    ++mBlackErasures;
    return TRUE;
}

LRESULT COVMDIClientWnd::OnScroll(WPARAM, LPARAM) {
    return Default();
}
