#include "bridgekit/InteropModelessWindow.h"

#include <algorithm>

#include "win/WinDisplay.h"
#include "win/WinUserExtras.h"

InteropModelessWindow::~InteropModelessWindow() {
    if (m_hWnd) DestroyWindow();
}

bool InteropModelessWindow::Create(HWND owner) {
    if (m_hWnd) return true;
    if (!CreateDialogWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU)) {
        if (m_hWnd) DestroyWindow();
        return false;
    }
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    SendMessage(WM_INITDIALOG, 0, 0);
    return true;
}

void InteropModelessWindow::SetVisible(bool visible) {
    if (!m_hWnd || visible == IsVisible()) return;
    if (visible && !mPlaced) {
        mPlaced = true;
        // Inside the owner's right edge, near its top, where it hides the
        // least of the document: the window stands where its face is, so
        // that a click beside it reaches the window under it.
        RECT owner{}, own{};
        if (HWND ownerWindow = ::GetWindow(m_hWnd, GW_OWNER); ownerWindow && ::GetWindowRect(ownerWindow, &owner)) {
            ::GetWindowRect(m_hWnd, &own);
            const LONG width = own.right - own.left, height = own.bottom - own.top;
            ::MoveWindow(m_hWnd, std::max(owner.left, owner.right - width - 16), owner.top + 60, width, height, FALSE);
        }
    }
    ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (!visible || mFaceShown) return;
    // The desktop's face follows the window's items and its being shown from
    // now on, each time the pump waits.
    if (Win::IDisplay* display = Win::GetDisplay())
        mFaceShown = display->ShowPalette(m_hWnd, ::GetWindow(m_hWnd, GW_OWNER));
}

bool InteropModelessWindow::IsVisible() const {
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

bool InteropModelessWindow::IsActive() const {
    return m_hWnd && (::GetActiveWindow() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus()));
}

void InteropModelessWindow::OnCancel() {
    // Closed by the user, a palette is put away, not ended: it comes back as it was.
    SetVisible(false);
}
