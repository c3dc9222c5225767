#include "docwindow/OVDocFrameWnd.h"

#include "app/COVMainFrame.h"
#include "app/CloseAndQuit.h"
#include "docwindow/OVDocWindow.h"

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
