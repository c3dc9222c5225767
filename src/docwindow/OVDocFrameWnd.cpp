#include "docwindow/OVDocFrameWnd.h"

#include "app/COVMainFrame.h"
#include "app/CloseAndQuit.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/host/CTopLevelView.h"

BEGIN_MESSAGE_MAP(OVDocFrameWnd, CMDIChildWnd)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SIZE, OnSizeMessage)
END_MESSAGE_MAP()

OVDocFrameWnd::OVDocFrameWnd(OVDocWindow& window) : mWindow(&window) {}

OVDocFrameWnd::~OVDocFrameWnd() = default;

LRESULT OVDocFrameWnd::OnCreateMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (result == -1) return result;
    RECT client{};
    GetClientRect(&client);
    auto host = std::make_unique<CTopLevelView>();
    if (host->Create(this, client)) mTopLevelView = std::move(host);
    return result;
}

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

LRESULT OVDocFrameWnd::OnSizeMessage(WPARAM, LPARAM lParam) {
    auto* main = dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
    if (main && main->GetSizeMoveState() == SizeMoveState::kMoving)
        main->SetSizeMoveState(SizeMoveState::kDocumentResized);
    const LRESULT result = Default();
    // The host fills the client area until the bars above it take their share.
    if (mTopLevelView && mTopLevelView->GetSafeHwnd())
        ::MoveWindow(mTopLevelView->GetSafeHwnd(), 0, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF),
                     TRUE);
    return result;
}
