#include "app/KioskMode.h"

#include "app/COVMainFrame.h"
#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "dbcore/HCacheMgr.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "ovengine/WindowForEachFunctor.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ModalState.h"
#include "win/WinKeyState.h"
#include "win/WinMenu.h"

#include <deque>
#include <map>
#include <memory>

namespace {

/// What the program took from the desktop while kiosk mode is on, to give it
/// back when the mode ends.
struct KioskController {
    bool active{false};
    /// Above 0 while the controller changes the desktop itself.
    int nesting{0};
    HMENU menuBar{nullptr};
    bool statusBarShown{false};
    RECT frameRect{};
    LONG_PTR frameStyle{0};
    /// The MDI client's rectangle in the frame.
    RECT clientRect{};
    /// Each document window's rectangle in the MDI client before it filled the
    /// screen. A window closed meanwhile is never looked up again: the windows
    /// given back are those still visible.
    std::map<const Quarn::OVWindowModel*, RECT> windowRects;
};

std::unique_ptr<KioskController> sController;
bool sUpdating = false;

/// Raises what keeps other work out while the mode changes, and lowers it again.
class ModeChange {
public:
    ModeChange() {
        if (COVProApp* app = COVProApp::GetApp()) {
            mCursorFlag = app->IsCursorUpdateFlagSet();
            app->SetCursorUpdateFlag(false);
        }
        ++sModalBusyCount;
    }
    ~ModeChange() {
        --sModalBusyCount;
        if (COVProApp* app = COVProApp::GetApp()) app->SetCursorUpdateFlag(mCursorFlag);
    }
    ModeChange(const ModeChange&) = delete;
    ModeChange& operator=(const ModeChange&) = delete;

private:
    bool mCursorFlag{true};
};

COVMainFrame* MainFrame() {
    auto* frame = dynamic_cast<COVMainFrame*>(AfxGetMainWnd());
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

HWND MDIClient() {
    COVMainFrame* frame = MainFrame();
    return frame ? frame->m_hWndMDIClient : nullptr;
}

/// The visible windows that take kiosk form: neither dialog nor card windows,
/// in the session's order.
std::deque<OVDocWindow*> CollectKioskWindows() {
    class Builder : public Quarn::WindowForEachFunctor {
    public:
        void operator()(Quarn::OVWindowModel& window) override {
            if (window.IsDialogWindow() || window.IsCardWindow()) return;
            if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) windows.push_back(docWindow);
        }
        std::deque<OVDocWindow*> windows;
    };
    Builder builder;
    COVProApp* app = COVProApp::GetApp();
    if (OVAppSession* session = app ? app->GetSession() : nullptr) session->ForEachVisibleWindowDo(builder);
    return builder.windows;
}

RECT RectInParent(HWND window) {
    RECT r{};
    if (IsZoomed(window) || IsIconic(window)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (GetWindowPlacement(window, &placement)) return placement.rcNormalPosition;
    }
    GetWindowRect(window, &r);
    POINT corners[2]{{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, GetParent(window), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

/// Recreates the window without its frame and lets it fill the MDI client.
void Kioskize(KioskController& controller, OVDocWindow& window) {
    HWND frame = window.GetPlatformWindow();
    if (!frame) return;
    if (!controller.windowRects.count(&window)) controller.windowRects[&window] = RectInParent(frame);
    if (!window.IsKioskWindow()) window.RecreatePlatformWindow(1);
    if ((frame = window.GetPlatformWindow()) == nullptr) return;
    RECT client{};
    if (HWND mdiClient = MDIClient()) GetClientRect(mdiClient, &client);
    if (client.right > 0 && client.bottom > 0) MoveWindow(frame, 0, 0, client.right, client.bottom, TRUE);
    window.ShowWindow();
}

/// Puts the window back where it stood, with its own frame.
void Unkioskize(KioskController& controller, OVDocWindow& window) {
    HWND frame = window.GetPlatformWindow();
    if (!frame) return;
    const auto it = controller.windowRects.find(&window);
    if (it != controller.windowRects.end()) {
        const RECT& r = it->second;
        MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (window.IsKioskWindow()) window.RecreatePlatformWindow(0);
    window.ShowWindow();
}

void ActivateFront() {
    if (GetActiveAppWindow()) OVDocWindow::ActivateWindowOrFront(GetVisibleActiveChildModel());
}

/// Takes the screen: the bars and the menu bar go, the frame loses its frame
/// and covers the screen, and the MDI client fills it.
void TakeDesktop(KioskController& controller, COVMainFrame& frame) {
    ++controller.nesting;
    const HWND handle = frame.GetSafeHwnd();
    if (CStatusBar* bar = frame.GetStatusBar()) {
        controller.statusBarShown = IsWindowVisible(bar->GetSafeHwnd()) != FALSE;
        bar->ShowWindow(SW_HIDE);
    }
    controller.menuBar = GetMenu(handle);
    SetMenu(handle, nullptr);
    GetWindowRect(handle, &controller.frameRect);
    controller.frameStyle = GetWindowLongPtrW(handle, GWL_STYLE);
    SetWindowLongPtrW(handle, GWL_STYLE, controller.frameStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOZORDER);
    if (HWND client = frame.m_hWndMDIClient) {
        controller.clientRect = RectInParent(client);
        MoveWindow(client, 0, 0, width, height, TRUE);
        InvalidateRect(client, nullptr, TRUE);
    }
    --controller.nesting;
    controller.active = true;
}

void GiveDesktopBack(KioskController& controller, COVMainFrame& frame) {
    ++controller.nesting;
    const HWND handle = frame.GetSafeHwnd();
    SetWindowLongPtrW(handle, GWL_STYLE, controller.frameStyle);
    const RECT& r = controller.frameRect;
    SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    if (HWND client = frame.m_hWndMDIClient) {
        const RECT& c = controller.clientRect;
        MoveWindow(client, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
        InvalidateRect(client, nullptr, TRUE);
    }
    if (CStatusBar* bar = frame.GetStatusBar(); bar && controller.statusBarShown) bar->ShowWindow(SW_SHOW);
    // The menu bar is put back as it was; the refresh brings it up to date.
    if (controller.menuBar && IsMenu(controller.menuBar)) SetMenu(handle, controller.menuBar);
    SetPendingWork(kPendingMenuBarRefresh);
    DrawMenuBar(handle);
    InvalidateRect(handle, nullptr, TRUE);
    --controller.nesting;
}

} // namespace

bool IsKioskModeOn() {
    return sController && sController->active;
}

bool WantsKioskMode(const Quarn::OVWindowModel& window) {
    const Quarn::OVFileUser& file = window.GetFileUser();
    return file.IsKioskModePossible() && !file.HasStateFlag(OVAppFileUser::kKioskModeLeft);
}

void EnterKioskMode() {
    // Whatever waits in the files' logs is saved before the user is shut in.
    (void)Quarn::HCacheMgr::theHCacheMgr()->FlushEntireCache();
    if (sController) {
        // Windows that came since the mode began take its form too.
        if (sController->active && sController->nesting == 0) {
            const std::deque<OVDocWindow*> windows = CollectKioskWindows();
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (!(*it)->IsKioskWindow()) KioskizeWindow(**it);
        }
        return;
    }
    ModeChange change;
    auto controller = std::make_unique<KioskController>();
    COVMainFrame* frame = MainFrame();
    Quarn::OVWindowModel* front = GetVisibleActiveChildModel();
    if (!frame || !front || !WantsKioskMode(*front)) return;
    TakeDesktop(*controller, *frame);
    sController = std::move(controller);
    const std::deque<OVDocWindow*> windows = CollectKioskWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        Kioskize(*sController, **it);
    ActivateFront();
}

void LeaveKioskMode() {
    if (!IsKioskModeOn()) return;
    ModeChange change;
    std::unique_ptr<KioskController> controller = std::move(sController);
    if (COVMainFrame* frame = MainFrame()) GiveDesktopBack(*controller, *frame);
    const std::deque<OVDocWindow*> windows = CollectKioskWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        Unkioskize(*controller, **it);
    ActivateFront();
    if (HWND client = MDIClient()) InvalidateRect(client, nullptr, TRUE);
}

void KioskizeWindow(Quarn::OVWindowModel& window) {
    if (!IsKioskModeOn() || window.IsDialogWindow() || window.IsCardWindow()) return;
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) {
        ModeChange change;
        Kioskize(*sController, *docWindow);
    }
}

void UpdateKioskMode(Quarn::OVWindowModel* window) {
    if (sUpdating) return;
    sUpdating = true;
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!window) {
        if (session && session->GetVisibleWindowCount() == 0) {
            if (session->GetHiddenWindowCount() == 0 && session->GetMinimizedWindowCount() == 0 &&
                IsKioskModeOn())
                SetQuitPending(true);
            LeaveKioskMode();
        } else if ((window = GetVisibleActiveChildModel()) == nullptr) {
            LeaveKioskMode();
        }
    }
    if (window && !window->IsHidden()) {
        if (WantsKioskMode(*window))
            EnterKioskMode();
        else
            LeaveKioskMode();
    }
    ClearPendingWork(kPendingKioskCheck);
    sUpdating = false;
}

bool HandleKioskLeaveKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || !IsKioskModeOn()) return false;
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_SHIFT) >= 0) return false;
    for (OVDocWindow* window : CollectKioskWindows())
        window->GetFileUser().SetStateFlags(OVAppFileUser::kKioskModeLeft);
    LeaveKioskMode();
    return true;
}
