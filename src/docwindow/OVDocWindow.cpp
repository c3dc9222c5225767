#include "docwindow/OVDocWindow.h"

#include "app/COVMainFrame.h"
#include "app/CloseAndQuit.h"
#include "docwindow/OVDocFrameWnd.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "win/WinHost.h"

namespace {
constexpr int kDocumentWindowKind = 10;

Quarn::CoordRect ToCoordRect(const RECT& r) {
    return {static_cast<Quarn::Coord>(r.left), static_cast<Quarn::Coord>(r.top),
            static_cast<Quarn::Coord>(r.right - r.left), static_cast<Quarn::Coord>(r.bottom - r.top)};
}
} // namespace

OVDocWindow::OVDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId)
    : DSDocWindow(fileUser, layoutKey, name, rect, windowId) {}

OVDocWindow::OVDocWindow(const OVDocWindow& source, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId)
    : DSDocWindow(source, layoutKey, name, rect, windowId) {}

OVDocWindow::~OVDocWindow() {
    if (mFrame) {
        OVDocFrameWnd* frame = mFrame;
        mFrame = nullptr;
        frame->DetachDocWindow();
        frame->DestroyWindow();
    }
}

Quarn::DBError OVDocWindow::Init() {
    Quarn::DBError error = DSDocWindow::Init();
    if (!error.IsError() && !IsHidden()) CreatePlatformWindow();
    return error;
}

void OVDocWindow::CreatePlatformWindow() {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || mFrame) return;
    auto* frame = new OVDocFrameWnd(*this);
    // A frame that fails to be made deletes itself.
    if (!frame->Create(nullptr, GetDisplayName().c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                       CFrameWnd::rectDefault, main))
        return;
    mFrame = frame;
    Win::SetWindowKind(frame->GetSafeHwnd(), kDocumentWindowKind);
}

void OVDocWindow::ShowWindow() {
    DSDocWindow::ShowWindow();
    if (!mFrame)
        CreatePlatformWindow();
    else
        mFrame->ShowWindow(SW_SHOW);
}

void OVDocWindow::HideWindow() {
    DSDocWindow::HideWindow();
    if (mFrame) mFrame->ShowWindow(SW_HIDE);
}

HWND OVDocWindow::GetPlatformWindow() const {
    return mFrame ? mFrame->GetSafeHwnd() : nullptr;
}

void OVDocWindow::SaveWindowPlacement() {
    HWND window = GetPlatformWindow();
    if (!window) return;
    RECT r;
    if (!::GetWindowRect(window, &r)) return;
    SetWindowBounds(ToCoordRect(r));
    mSavedMaximized = IsZoomed(window) != FALSE;
}

bool OVDocWindow::HasUnsavedPlacement() const {
    HWND window = GetPlatformWindow();
    if (!window) return false;
    RECT r;
    if (!::GetWindowRect(window, &r)) return false;
    return !(ToCoordRect(r) == GetWindowRect()) || (IsZoomed(window) != FALSE) != mSavedMaximized;
}

void OVDocWindow::InvalidateWindowContent(Quarn::OVWindowModel*) {}
void OVDocWindow::RefreshAfterSettingChange(Quarn::OVWindowModel*) {}

bool OVDocWindow::IsVisible(Quarn::OVWindowModel* window) {
    auto* doc = dynamic_cast<OVDocWindow*>(window);
    return doc && doc->mFrame && IsWindowVisible(doc->mFrame->GetSafeHwnd());
}

BEGIN_MESSAGE_MAP(OVDocFrameWnd, CMDIChildWnd)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SIZE, OnSizeMessage)
END_MESSAGE_MAP()

void OVDocFrameWnd::OnClose() {
    // The window model decides; its end takes this frame with it.
    if (mWindow)
        CloseDocumentWindow(*mWindow);
    else
        CMDIChildWnd::OnClose();
}

void OVDocFrameWnd::OnDestroy() {
    if (mWindow) mWindow->DetachPlatformWindow();
    mWindow = nullptr;
    CMDIChildWnd::OnDestroy();
}

LRESULT OVDocFrameWnd::OnSizeMessage(WPARAM, LPARAM) {
    auto* main = dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
    if (main && main->GetSizeMoveState() == SizeMoveState::kMoving)
        main->SetSizeMoveState(SizeMoveState::kDocumentResized);
    return Default();
}
