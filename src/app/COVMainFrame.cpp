#include "app/COVMainFrame.h"

#include "app/AppUIState.h"
#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "app/MainLoop.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "platkit/XEvt.h"
#include "platkit/XResource.h"

BEGIN_MESSAGE_MAP(COVMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(0x5F4, OnOpenHandedOverFiles)
ON_MESSAGE(0x5F5, OnApplySystemChanges)
END_MESSAGE_MAP()

LRESULT COVMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The main loop tells a tick of the top-level loop by this count being 1.
    XEvt::IncrementMessageCount();
    const LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
    XEvt::DecrementMessageCount();
    return result;
}

int COVMainFrame::OnCreate(LPCREATESTRUCTW createStruct) {
    if (CMDIFrameWnd::OnCreate(createStruct) == -1) return -1;
    SetWindowText(XGetResString(329, 989, 2).c_str());
    SetApplicationActive(true);
    return 0;
}

void COVMainFrame::OnTimer(UINT_PTR id) {
    OnMainTimer(id);
}

void COVMainFrame::OnClose() {
    CloseMainFrame();
}

void COVMainFrame::OnDestroy() {
    CMDIFrameWnd::OnDestroy();
    PostQuitMessage(0);
}

LRESULT COVMainFrame::OnOpenHandedOverFiles(WPARAM, LPARAM) {
    OpenHandedOverFiles(*COVProApp::GetApp());
    return 0;
}

LRESULT COVMainFrame::OnApplySystemChanges(WPARAM, LPARAM) {
    ApplyPendingSystemChanges();
    return 0;
}

bool COVProApp::CreateMainFrame() {
    auto* frame = new COVMainFrame;
    return LoadMainFrame(frame, 1);
}

bool COVProApp::FinishMainFrameStartup(const Quarn::unistring& commandLine) {
    CWnd* frame = AfxGetMainWnd();
    if (!frame) return false;
    if (!mStartedByCOM) {
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
    }
    frame->SetForegroundWindow();
    if (!mStartedByCOM) OpenStartupFiles(1);
    ResetMainTimer();
    if (!commandLine.empty()) frame->PostMessage(0x5F4, 0, 0);
    return true;
}
