#include "docwindow/controllers/DocWinControllerWin32.h"

#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/host/DPIConversion.h"
#include "platkit/XMLWindow.h"

DocWinControllerWin32::DocWinControllerWin32(OVDocWindow& window, const Quarn::unistring& title,
                                             const Quarn::CoordRect& rect, HWND, bool, bool kiosk)
    : mWindow(window) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main) return;
    auto* frame = new OVDocFrameWnd(window);
    DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW;
    if (kiosk) style &= ~WS_OVERLAPPEDWINDOW;
    // A frame that fails to be made deletes itself.
    if (!frame->Create(nullptr, title.c_str(), style, UnitsToPixels(rect), main)) return;
    mFrameWindow = frame->GetSafeHwnd();
}

DocWinControllerWin32::~DocWinControllerWin32() {
    OVDocFrameWnd* frame = GetFrame();
    mFrameWindow = nullptr;
    if (!frame) return;
    frame->DetachDocWindow();
    frame->DestroyWindow();
}

XMLWindow* DocWinControllerWin32::GetPlatformWindow() const {
    return mFrameWindow ? XMLWindow::GetWindowPtr(mFrameWindow) : nullptr;
}

OVDocFrameWnd* DocWinControllerWin32::GetFrame() const {
    if (!mFrameWindow || !IsWindow(mFrameWindow)) return nullptr;
    return dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(mFrameWindow));
}

CTopLevelView* DocWinControllerWin32::GetTopLevelView() const {
    OVDocFrameWnd* frame = GetFrame();
    return frame ? frame->GetTopLevelView() : nullptr;
}

bool DocWinControllerWin32::IsPlatformWindowVisible() const {
    return mFrameWindow && IsWindowVisible(mFrameWindow);
}

void DocWinControllerWin32::ActivatePlatformWindow() {
    OVDocFrameWnd* frame = GetFrame();
    if (!frame) return;
    frame->ShowWindow(SW_SHOW);
    frame->MDIActivate();
}

void DocWinControllerWin32::SetTitle(const Quarn::unistring& title) {
    if (OVDocFrameWnd* frame = GetFrame()) frame->SetWindowText(title.c_str());
}
