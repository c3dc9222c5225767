/*
 * Carries creation data over to the window's record: WM_NCCREATE copies kind, reference constant
 * and type before the base class runs, and until the window exists GetWindowRefCon answers from
 * the stored copy.
 */
#include "platkit/XMDIWindow.h"

#include "platkit/XMLWindow.h"

IMPLEMENT_DYNAMIC(XMDIWindow, CWinMDIChildWnd)

void* XMDIWindow::GetWindowRefCon() const {
    if (XMLWindow* record = GetXMLWindow()) return record->GetRefCon();
    return mCreation.refCon;
}

XMLWindow* XMDIWindow::GetXMLWindow() const {
    return m_hWnd ? XMLWindow::GetWindowPtr(m_hWnd) : nullptr;
}

LRESULT XMDIWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kind 0 means no creation record was given, so the window's record stays untouched.
    if (message == WM_NCCREATE && mCreation.kind != 0) {
        if (XMLWindow* record = XMLWindow::GetWindowPtr(m_hWnd)) {
            record->SetWindowKind(mCreation.kind);
            record->SetRefCon(mCreation.refCon);
            record->SetWindowType(mCreation.type);
        }
    }
    return CWinMDIChildWnd::WindowProc(message, wParam, lParam);
}
