/*
 * Answers which window is in front, active or eligible, and shows, activates and adjusts windows.
 * Two helpers carry the lookups: IsEligible filters Platkit's list by kind and visibility, and
 * WindowModelOf leads from a listed window through its handle and document frame to the window
 * model. No state is kept here; each call asks Platkit, MFC and Windows anew, so an answer holds
 * only until the windows change. A null window gives a null model, which lets lookups be chained
 * without checks between them.
 */
#include "docwindow/WindowList.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowApplication.h"
#include "layout/window/DSActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMLWindow.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/FileDrop.h"
#include "win/AfxWin.h"
#include "win/WinMenu.h"

#include <algorithm>

namespace {

CMDIFrameWnd* MainFrame() {
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

// FromHandlePermanent finds only windows MFC already has in its permanent map, so a foreign handle
// gives null. A frame that has no document window yet counts as none too.
OVDocFrameWnd* DocumentFrameOf(HWND window) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(window));
    return frame && frame->GetDocWindow() ? frame : nullptr;
}

// A document window answers for its own visibility; every other window goes by Platkit's.
bool IsVisibleInList(XMLWindow& window) {
    if (window.GetWindowKind() == XMLWindow::kDocumentKind)
        return OVDocWindow::IsVisible(WindowModelOf(&window));
    return window.GetVisible();
}

// Floating and utility windows are refused before visibility is looked at, so `hiddenToo` cannot
// bring them in.
bool IsEligible(XMLWindow& window, bool documentsOnly, bool hiddenToo) {
    const int kind = window.GetWindowKind();
    if (kind == XMLWindow::kFloatingKind || kind == XMLWindow::kUtilityKind) return false;
    if (documentsOnly && kind != XMLWindow::kDocumentKind) return false;
    return hiddenToo || IsVisibleInList(window);
}

} // namespace

Quarn::OVWindowModel* WindowModelOf(XMLWindow* window) {
    if (!window || window->GetWindowKind() != XMLWindow::kDocumentKind) return nullptr;
    OVDocFrameWnd* frame = DocumentFrameOf(window->GetHWND());
    return frame ? frame->GetDocWindow() : nullptr;
}

XMLWindow* FindEligibleWindow(XMLWindow* start, bool documentsOnly, bool hiddenToo) {
    if (!start) return nullptr;
    bool reached = false;
    return XMLWindow::FindListed([&](XMLWindow& window) {
        // Stays true once `start` has been met, so windows listed before it are skipped and
        // `start` itself can be the result. A start that is not in the list yields null.
        reached = reached || &window == start;
        return reached && IsEligible(window, documentsOnly, hiddenToo);
    });
}

void ForEachEligibleWindowModel(const std::function<void(Quarn::OVWindowModel&)>& action) {
    // The loop runs over a local copy of the pointers, so a list changed by an action does not
    // upset the iteration, and a window opened meanwhile is not visited. An action must not
    // destroy an XMLWindow still to come.
    const std::vector<XMLWindow*> list = XMLWindow::GetWindowList();
    for (XMLWindow* window : list) {
        if (!IsEligible(*window, true, true)) continue;
        if (Quarn::OVWindowModel* model = WindowModelOf(window)) action(*model);
    }
}

Quarn::OVWindowModel* GetVisibleActiveChildModel() {
    XMLWindow* active = XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive());
    // IsWindowVisible also requires every parent window to be visible, which a window's own
    // visible flag does not tell.
    if (!active || !IsWindowVisible(active->GetHWND())) return nullptr;
    return WindowModelOf(active);
}

Quarn::OVWindowModel* GetActiveChildWindowModel() {
    // The MDI client keeps one active child, so the visible one and the hidden
    // fallback are the same window here.
    return WindowModelOf(XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive()));
}

Quarn::OVWindowModel* GetFrontWindowModel(bool hiddenToo, bool activeChildOnly) {
    if (activeChildOnly) {
        XMLWindow* active = XMLWindow::GetWindowPtr(XMLWindow::GetHMDIActive());
        if (!active || !(hiddenToo || IsVisibleInList(*active))) return nullptr;
        return WindowModelOf(active);
    }
    // The search takes windows of other kinds as well: when one of those is the first eligible
    // window, the result is null, not the model of a document behind it.
    return WindowModelOf(FindEligibleWindow(XMLWindow::FrontWindow(), false, hiddenToo));
}

void* CloseFrontWindowPopup(int flag) {
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    auto* active = window ? dynamic_cast<DSActiveObjectBase*>(window->GetActiveObject()) : nullptr;
    if (active) active->CloseDropDown(flag != 0, false);
    return nullptr;
}

XMLWindow* GetFrontWindowOfFile(const Quarn::OVFileUser& file, bool hiddenToo) {
    for (XMLWindow* window : XMLWindow::GetWindowList()) {
        if (!IsEligible(*window, true, hiddenToo)) continue;
        const Quarn::OVWindowModel* model = WindowModelOf(window);
        // Files are compared by address, so two OVFileUser objects never match, whatever their
        // contents.
        if (model && &model->GetFileUser() == &file) return window;
    }
    return nullptr;
}

XMLWindow* GetFrontAppWindow(bool documentsOnly) {
    return FindEligibleWindow(XMLWindow::FrontWindow(), documentsOnly, false);
}

XMLWindow* GetActiveAppWindow() {
    HWND active = GetActiveWindow();
    // A listed window of kind 0 does not count, and the search goes on with the MDI child.
    if (XMLWindow* window = XMLWindow::GetWindowPtr(active); window && window->GetWindowKind() != 0)
        return window;
    HWND child = XMLWindow::GetHMDIActive();
    if (child && IsWindowVisible(child)) return XMLWindow::GetWindowPtr(child);
    return FindEligibleWindow(XMLWindow::FrontWindowFocus(), false, false);
}

XMLWindow* GetFirstAppWindow() {
    return XMLWindow::FindListed([](XMLWindow& window) { return IsEligible(window, false, true); });
}

bool GetVisibleXMLWindow(HWND window, XMLWindow*& out) {
    out = XMLWindow::GetWindowPtr(window);
    // Kind 0 is treated as no window. For a hidden window of another kind the result is false but
    // `out` still points to it, so callers can tell hidden from absent.
    if (out && out->GetWindowKind() == 0) out = nullptr;
    return out && out->GetVisible();
}

LRESULT ShowAndActivateWindow(HWND window, bool showPlainly) {
    ShowWindow(window, showPlainly ? SW_SHOW : SW_SHOWNORMAL);
    const LRESULT broughtToTop = BringWindowToTop(window);
    // In the background the window has been shown and raised by now; only the MDI activation is
    // left out.
    if (!IsApplicationActive()) return broughtToTop;
    CMDIFrameWnd* main = MainFrame();
    if (!main || !main->m_hWndMDIClient) return 0;
    return SendMessageW(main->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

LRESULT ShowWindowModelWindow(XMLWindow* window) {
    if (!window) return 0;
    window->ShowWindow();
    return ShowAndActivateWindow(window->GetHWND(), false);
}

void SendCancelCommand(HWND window) {
    if (window) SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

bool HasModelessDialog() {
    return GetCurrentModelessDialog() != nullptr;
}

HWND GetPlatformWindowOf(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    return document ? document->GetPlatformWindow() : nullptr;
}

CMDIChildWnd* FindMDIChildById(CMDIFrameWnd& frame, UINT id) {
    HWND client = frame.m_hWndMDIClient;
    // GW_CHILD starts at the top of the Z order and GW_HWNDNEXT goes down, so among children with
    // the same id the topmost is taken.
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (static_cast<UINT>(GetWindowLongPtrW(child, GWLP_ID)) == id)
            return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child));
    }
    return nullptr;
}

bool ShowCardWindowOf(CMDIChildWnd& child) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(&child);
    Quarn::OVWindowModel* card =
        frame && frame->GetDocWindow() ? frame->GetDocWindow()->GetChildCardWindow() : nullptr;
    // A null card is fine here, as the cast inside GetPlatformWindowOf turns it into a null
    // handle.
    HWND window = GetPlatformWindowOf(card);
    if (!window) return false;
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
    return true;
}

void AdjustCursorForWindow(XMLWindow* window) {
    const WindowApplication* app = GetWindowApplication();
    if (!app || !app->IsCursorUpdateAllowed()) return;
    if (auto* document = dynamic_cast<OVDocWindow*>(WindowModelOf(window)))
        document->UpdateCursor();
    else
        SetCursorKind(kArrowCursor);
}

void AcceptFilesOnWindow(CWnd* window, bool accept) {
    if (window) EnableFileDrop(window->GetSafeHwnd(), accept);
}

void GetWindowBounds(HWND window, XRect16& bounds) {
    // Zeroed first, so a failing GetWindowRect leaves an empty rectangle at 0, 0.
    RECT r{};
    GetWindowRect(window, &r);
    // RECT runs left, top, right, bottom, so the fields are reordered. Coordinates must lie within
    // -32768 to 32767 to keep their value in 16 bits.
    bounds = {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

int UpdateChildSystemMenu(HWND window, HMENU systemMenu) {
    constexpr uint32_t kMaximizable = 0x40000;
    constexpr uint32_t kMinimizable = 0x20000;
    constexpr uint32_t kClosable = 0x10000;
    // Without MF_BYPOSITION the item is taken as a command id, which is what the SC_ values are.
    auto grey = [systemMenu](UINT item) { EnableMenuItem(systemMenu, item, MF_GRAYED); };
    auto enable = [systemMenu](UINT item) { EnableMenuItem(systemMenu, item, MF_ENABLED); };
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    // A running script settles the matter: only the next-window item is greyed, and the window's
    // styles and state are not consulted.
    if (runtime && runtime->IsRunning()) {
        grey(SC_NEXTWINDOW);
        return 1;
    }
    if (runtime && runtime->IsPaused()) {
        grey(SC_MINIMIZE);
        grey(SC_NEXTWINDOW);
        return 1;
    }
    const Quarn::OVWindowModel* model = WindowModelOf(XMLWindow::GetWindowPtr(window));
    if (model && model->IsDialogWindow())
        grey(SC_NEXTWINDOW);
    else
        enable(SC_NEXTWINDOW);
    // A minimised window skips the style checks, leaving its size items as they were.
    if (!IsIconic(window)) {
        if (model) {
            if (!model->HasStyle(kMaximizable)) grey(SC_MAXIMIZE);
            if (!model->HasStyle(kMinimizable)) grey(SC_MINIMIZE);
            if (!model->HasStyle(kClosable)) grey(SC_CLOSE);
        } else {
            enable(SC_MINIMIZE);
        }
    }
    // Comes after the style checks so that it has the last word: a window whose style allows
    // maximising still gets that item greyed while it is maximised.
    if (IsZoomed(window)) {
        enable(SC_RESTORE);
        grey(SC_MOVE);
        grey(SC_SIZE);
        grey(SC_MAXIMIZE);
    }
    return 1;
}
