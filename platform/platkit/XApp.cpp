/*
 * Keeps the view system running from the message loop: after a message is pumped, AfterMessage
 * delivers posted view messages and due timers. The wake hook set at construction and cleared at
 * destruction makes a waiting loop turn in time. The rest switches the resource module and
 * attaches the main frame.
 */
#include "headless/Clock.h"
#include "platkit/XApp.h"
#include "viewkit/Viewkit.h"

#include "basekit/ResourceModule.h"
#include "win/AfxFrameWnd.h"
#include "win/WinHost.h"

namespace {
HINSTANCE sMLResourceInstance = nullptr;
} // namespace

IMPLEMENT_DYNAMIC(CWXApp, CWinApp)
IMPLEMENT_DYNAMIC(XApp, CWXApp)

BEGIN_MESSAGE_MAP(XApp, CWXApp)
END_MESSAGE_MAP()

BOOL XApp::InitApplication() {
    if (!MinimumSystemEnvironment()) return FALSE;
    return CWXApp::InitApplication();
}

BOOL XApp::InitInstance() {
    return CWXApp::InitInstance();
}

int XApp::ExitInstance() {
    return CWXApp::ExitInstance();
}

XApp::XApp(LPCWSTR lpszAppName) : CWXApp(lpszAppName) {
    // A view message or timer falls due while the loop waits: a null message
    // wakes it, and the turn that takes it delivers what is due.
    const DWORD thread = GetCurrentThreadId();
    // The hook posts to the constructing thread, so the object must be made on the thread that
    // pumps.
    Viewkit::SetWakeHook([thread](int64_t dueMs) {
        Testing::Clock::CallAt(dueMs, [thread] { PostThreadMessageW(thread, WM_NULL, 0, 0); });
    });
}

XApp::~XApp() {
    Viewkit::SetWakeHook(nullptr);
}

BOOL XApp::PumpMessage() {
    const BOOL result = CWXApp::PumpMessage();
    AfterMessage();
    return result;
}

void XApp::AfterMessage() {
    // The flush comes last, so views autoreleased during the two deliveries go in the same turn.
    Viewkit::DeliverPostedMessages();
    Viewkit::DeliverDueTimers();
    Viewkit::ForceFlushAutoReleasedViews();
}

BOOL XApp::OnIdle(LONG lCount) {
    return CWXApp::OnIdle(lCount);
}

bool XApp::SetMLResourceInstance(HINSTANCE module) {
    auto resources = Win::GetResourceModule(module);
    // Checked before anything changes, so a refused module leaves the previous one current
    // everywhere.
    if (!resources || resources->GetStringCount() == 0) return false;
    Quarn::ResourceModule::SetCurrent(std::move(resources));
    AfxSetResourceHandle(module);
    sMLResourceInstance = module;
    return true;
}

HINSTANCE XApp::GetMLResourceInstance() {
    return sMLResourceInstance;
}

bool XApp::LoadMainFrame(CFrameWnd* frame, UINT nIDResource) {
    if (!frame || !frame->LoadFrame(nIDResource, WS_OVERLAPPEDWINDOW)) return false;
    m_pMainWnd = frame;
    return true;
}

XApp* XGetApp() {
    return dynamic_cast<XApp*>(AfxGetApp());
}
