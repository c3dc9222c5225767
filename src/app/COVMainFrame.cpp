#include "app/COVMainFrame.h"

#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "app/KioskMode.h"
#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "commands/Accelerators.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "docwindow/WindowList.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XEvt.h"
#include "platkit/XMLWindow.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileDrop.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxDialog.h"
#include "win/WinCursor.h"
#include "win/WinKeyState.h"
#include "win/WinShellDrop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kPlacementSectionTextId = 24072;
constexpr const char16_t* kPlacementValue = u"Window";
constexpr const char16_t* kDocumentWindowClass = u"ZAROZ14.0UZE";

constexpr UINT kAbortScriptMessage = WM_USER + 1;
constexpr UINT kSendEscapeMessage = WM_USER + 3;
constexpr UINT kTouchKeyboardMessage = WM_USER + 4;
constexpr UINT kContextHelpMessage = WM_USER + 5;
constexpr UINT kOpenHandedOverFilesMessage = 0x5F4;
constexpr UINT kApplySystemChangesMessage = 0x5F5;
constexpr UINT kRefreshMenuBarMessage = WM_USER + 2;
constexpr UINT kBringForwardMessage = 0x5F7;

constexpr uint32_t kExitCommand = 57665;
constexpr int kFrameTheme = 6;
constexpr uint32_t kDefaultHelpCommand = 0xE147;
constexpr int32_t kHelpUnavailableError = 2043;
constexpr int32_t kSizeMoveEndTrigger = 111;
constexpr uint32_t kSizeMoveEndTriggerFlags = 0x40000;
constexpr int32_t kFieldObjectKind = 1;
// Escape's keyboard scan code, in bits 16 to 23 of a key message's lParam.
constexpr LPARAM kEscapeScanCode = 0x01;

// The context ids of the framework's own help topics, which go to the default help.
constexpr UINT kFrameworkHelpContexts[] = {0xAA00, 0xAB00, 0xAC00, 0xAD00, 0xAE00};

bool sConsoleConnected = true;
bool sSessionLocked = false;

constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM;
constexpr UINT kStatusIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

constexpr uintptr_t kCopyDataCommandLine = 0;
constexpr uintptr_t kCopyDataStartupFinished = 1;

MainWindowPlacement sCreationPlacement;

bool IsNormalShowCommand(int command) {
    return command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWDEFAULT;
}

// Reads the four numbers as "%i %i %i %i" does (decimal, 0x hex or 0 octal, with
// a sign); false unless all four are there and fit.
bool ParseFourNumbers(const Quarn::unistring& value, std::array<int, 4>& numbers) {
    const std::string text = value.ToUTF8();
    const char* cursor = text.c_str();
    for (int& number : numbers) {
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(cursor, &end, 0);
        if (end == cursor || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
        number = static_cast<int>(parsed);
        cursor = end;
    }
    return true;
}

bool IsFromThisProgram(HWND sender) {
    // Every live window of this window system belongs to this process: a handle
    // that is not one came from somewhere else (another program or another user).
    return sender && IsWindow(sender);
}

bool IsScriptRunning() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsRunning();
}

bool IsAnyDialogOpen() {
    return sDialogModalCount > 0 || sSheetModalCount > 0 || sAlertModalCount > 0;
}

bool IsWindowOrChildOf(HWND window, HWND ancestor) {
    for (; window; window = GetParent(window)) {
        if (window == ancestor) return true;
    }
    return false;
}

bool HasModalDocumentWindow() {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    return session && session->GetLastModalDocWnd();
}

// Brings the cursor's display count to exactly `target`.
void SetCursorDisplayCount(int target) {
    int count = ShowCursor(FALSE);
    while (count < target)
        count = ShowCursor(TRUE);
    while (count > target)
        count = ShowCursor(FALSE);
}

bool SectionStartsWith(LPCWSTR section, const char16_t* prefix) {
    for (; *prefix; ++prefix, ++section) {
        const char16_t c = *section;
        const char16_t upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
        if (upper != *prefix) return false;
    }
    return true;
}

} // namespace

Quarn::unistring MainWindowPlacementSection() {
    std::array<char16_t, 256> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), kPlacementSectionTextId, text.data(),
                                   static_cast<int>(text.size()));
    return Quarn::unistring(std::u16string(text.data(), static_cast<size_t>(std::max(length, 0))));
}

MainWindowPlacement PlacementFromSetting(const Quarn::unistring& value, int showCommand) {
    MainWindowPlacement placement;
    placement.showCommand = showCommand;
    if (value.empty() && IsNormalShowCommand(showCommand)) {
        placement.showCommand = SW_SHOWMAXIMIZED;
        return placement;
    }
    std::array<int, 4> numbers{};
    if (!ParseFourNumbers(value, numbers)) return placement;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    auto [left, top, width, height] = numbers;
    width = std::min(width, screenWidth);
    height = std::min(height, screenHeight);
    // Pulled back inside the right and bottom edges only: a negative position stays.
    if (static_cast<long long>(left) + width > screenWidth) left = screenWidth - width;
    if (static_cast<long long>(top) + height > screenHeight) top = screenHeight - height;
    placement.left = left;
    placement.top = top;
    placement.width = width;
    placement.height = height;
    return placement;
}

void SaveMainWindowPlacement(CWnd& window, const RECT& lastNormalRect) {
    RECT rect;
    if (IsIconic(window.GetSafeHwnd()) || IsKioskModeOn())
        rect = lastNormalRect;
    else
        window.GetWindowRect(&rect);
    Quarn::unistring value;
    if (!IsZoomed(window.GetSafeHwnd())) {
        const std::string text = std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                                 std::to_string(rect.right - rect.left) + " " +
                                 std::to_string(rect.bottom - rect.top);
        value = Quarn::unistring::FromUTF8(text);
    }
    XGetAppRegistry().Write(MainWindowPlacementSection(), kPlacementValue, value);
}

bool IsConsoleConnected() {
    return sConsoleConnected;
}

bool IsSessionLocked() {
    return sSessionLocked;
}

void ResetSessionState() {
    sConsoleConnected = true;
    sSessionLocked = false;
    XSound::SetSoundEnabled(true);
}

BEGIN_MESSAGE_MAP(COVMainFrame, CXTPMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_MESSAGE(kAbortScriptMessage, OnAbortScript)
ON_MESSAGE(kOpenHandedOverFilesMessage, OnOpenHandedOverFiles)
ON_MESSAGE(WM_COPYDATA, OnCopyDataMessage)
ON_MESSAGE(kApplySystemChangesMessage, OnApplySystemChanges)
ON_WM_FONTCHANGE()
ON_WM_SETTINGCHANGE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_MOVE, OnMoveMessage)
ON_MESSAGE(WM_SIZE, OnSizeMessage)
ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_SETCURSOR, OnSetCursorMessage)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNonClientClick)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNonClientClick)
ON_MESSAGE(kTouchKeyboardMessage, OnTouchKeyboard)
ON_MESSAGE(WM_INITMENU, OnInitMenuMessage)
ON_MESSAGE(kSendEscapeMessage, OnSendEscape)
ON_MESSAGE(WM_WTSSESSION_CHANGE, OnSessionChange)
ON_MESSAGE(WM_ENTERSIZEMOVE, OnEnterSizeMove)
ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
ON_MESSAGE(kContextHelpMessage, OnContextHelp)
ON_MESSAGE(WM_NCDESTROY, OnNcDestroyMessage)
ON_MESSAGE(WM_CONTEXTMENU, OnDefaultHandling)
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_MESSAGE(WM_DROPFILES, OnDropFiles)
ON_MESSAGE(WM_DRAWCLIPBOARD, OnDrawClipboard)
ON_MESSAGE(WM_CHANGECBCHAIN, OnChangeClipboardChain)
ON_MESSAGE(WM_RENDERFORMAT, OnRenderFormat)
ON_MESSAGE(WM_RENDERALLFORMATS, OnRenderAllFormats)
ON_MESSAGE(WM_DESTROYCLIPBOARD, OnDestroyClipboard)
ON_MESSAGE(kRefreshMenuBarMessage, OnRefreshMenuBar)
ON_MESSAGE(WM_MENUCHAR, OnDefaultHandling)
ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMessage)
ON_MESSAGE(WM_SETFOCUS, OnDefaultHandling)
END_MESSAGE_MAP()

void COVMainFrame::SetCreationPlacement(const MainWindowPlacement& placement) {
    sCreationPlacement = placement;
}

HWND COVMainFrame::GetPendingActivationWindow() const {
    return mPendingActivation && ::IsWindow(mPendingActivation) ? mPendingActivation : nullptr;
}

Quarn::OVWindowModel* COVMainFrame::GetLastActiveDocWindow() const {
    return mLastActiveDocWindow && ::IsWindow(mLastActiveDocWindow) ? WindowModelFromHWND(mLastActiveDocWindow)
                                                                     : nullptr;
}

BOOL COVMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CXTPMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style |= static_cast<LONG>(WS_CLIPCHILDREN);
    // The frame hands its scroll bars to the MDI client; a kiosk shows no scroll bars.
    if (!IsKioskModeOn()) cs.style |= static_cast<LONG>(WS_HSCROLL | WS_VSCROLL);
    cs.x = sCreationPlacement.left;
    cs.y = sCreationPlacement.top;
    cs.cx = sCreationPlacement.width;
    cs.cy = sCreationPlacement.height;
    return TRUE;
}

BOOL COVMainFrame::PreTranslateMessage(MSG* message) {
    if (TranslateMainAccelerator(GetSafeHwnd(), *message)) return TRUE;
    const bool ctrlTab =
        message->message == WM_KEYDOWN && message->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0;
    if (!ctrlTab) return CXTPMDIFrameWnd::PreTranslateMessage(message);
    Quarn::OVWindowModel* front = GetVisibleActiveChildModel();
    if (!front) front = GetActiveChildWindowModel();
    const Quarn::ActiveObjectBase* active = front ? front->GetActiveObject() : nullptr;
    const bool browseOrFind = front && (front->GetUserMode() == 0 || front->GetUserMode() == 1);
    if (browseOrFind && active && active->GetKind() == kFieldObjectKind) {
        // The field moves on to its next one instead of the MDI windows cycling.
        TranslateMessage(message);
        DispatchMessageW(message);
        return TRUE;
    }
    // No window cycling under a modal document window.
    return HasModalDocumentWindow();
}

LRESULT COVMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The main loop tells a tick of the top-level loop by this count being 1.
    XEvt::IncrementMessageCount();
    const LRESULT result = CXTPMDIFrameWnd::WindowProc(message, wParam, lParam);
    XEvt::DecrementMessageCount();
    return result;
}

int COVMainFrame::OnCreate(LPCREATESTRUCTW createStruct) {
    if (CMDIFrameWnd::OnCreate(createStruct) == -1) return -1;
    const Quarn::unistring title = XGetResString(329, 989, 2);
    SetTitle(title.c_str());
    SetWindowText(title.c_str());
    EnableFileDrop(GetSafeHwnd(), true);
    SetApplicationActive(true);
    if (!IsKioskModeOn() && !CreateStatusBar()) return -1;
    CXTPPaintManager::SetTheme(kFrameTheme);
    if (!mMDIClient.SubclassWindow(m_hWndMDIClient)) return -1;
    RememberNormalRect();
    SetHelpFilePath();
    return 0;
}

bool COVMainFrame::CreateStatusBar() {
    if (!mStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR)) return false;
    if (!mStatusBar.SetIndicators(kStatusIndicators, static_cast<int>(std::size(kStatusIndicators))))
        return false;
    // Made for the framework's idle messages, but never shown.
    mStatusBar.ShowWindow(SW_HIDE);
    return true;
}

void COVMainFrame::OnTimer(UINT_PTR id) {
    OnMainTimer(id);
}

void COVMainFrame::OnClose() {
    CloseMainFrame();
}

void COVMainFrame::OnDestroy() {
    SaveMainWindowPlacement(*this, mLastNormalRect);
    EnableFileDrop(GetSafeHwnd(), false);
    XScrap::StopWinScrap();
    QuitWinHelp(GetSafeHwnd());
    // Without a mouse the cursor goes back to hidden when the program ends.
    if (GetSystemMetrics(SM_MOUSEPRESENT) == 0 && IsBusyCursorForcedVisible()) SetCursorDisplayCount(-1);
    CXTPMDIFrameWnd::OnDestroy();
    PostQuitMessage(0);
}

void COVMainFrame::OnActivateApp(BOOL active, DWORD threadId) {
    // The front document window closes its pop-ups when the program goes to the
    // background and refreshes its bars when it comes back; not while a print
    // progress window keeps a window disabled.
    if (!GetModalDisabledWindow()) {
        if (auto* document = dynamic_cast<OVDocWindow*>(GetVisibleActiveChildModel()))
            static_cast<OVDocWindowProxy*>(document)->OnActivate(active != FALSE);
    }
    if (active) {
        XEvt::FixCursor();
        if (!IsApplicationActive()) {
            SetApplicationActive(true);
            UpdateWindow();
            RefreshCursor();
        }
    } else {
        SetApplicationActive(false);
    }
    // The timer runs slower while the program is in the background.
    ResetMainTimer();
    // Without a mouse, a busy cursor the program made visible is shown only
    // while the program is in front.
    if (GetSystemMetrics(SM_MOUSEPRESENT) == 0 && IsBusyCursorForcedVisible()) {
        if (active) {
            while (ShowCursor(TRUE) < 0) {
            }
        } else {
            SetCursorDisplayCount(-1);
        }
    }
    CXTPMDIFrameWnd::OnActivateApp(active, threadId);
    SetClassicAppActive(active != FALSE);
}

void COVMainFrame::OnSettingChange(UINT flags, LPCWSTR section) {
    const bool everything = !section || !*section;
    if (everything || SectionStartsWith(section, u"FONT")) SetPendingWork(kPendingFontsChanged);
    if (everything || SectionStartsWith(section, u"INTL")) SetPendingWork(kPendingLocaleChanged);
    if (!section) RefreshWindowsAfterSettingChange();
    CXTPMDIFrameWnd::OnSettingChange(flags, section);
}

void COVMainFrame::OnFontChange() {
    CXTPMDIFrameWnd::OnFontChange();
    SetPendingWork(kPendingFontsChanged);
}

LRESULT COVMainFrame::OnCopyDataMessage(WPARAM sender, LPARAM data) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(data);
    // Only the program's own windows may hand over a command line or ask about
    // start-up; a second instance hands its command line over through the
    // registry and the hand-over message instead.
    if (!record || !IsFromThisProgram(reinterpret_cast<HWND>(sender))) return FALSE;
    COVProApp* app = COVProApp::GetApp();
    if (record->dwData == kCopyDataStartupFinished) return app && app->IsStartupFinished();
    if (record->dwData != kCopyDataCommandLine) return Default();
    if (!app || (record->cbData != 0 && !record->lpData)) return FALSE;

    const size_t length = record->cbData / 2;
    std::vector<char16_t> commandLine(length + 1, u'\0');
    if (length != 0) std::copy_n(static_cast<const char16_t*>(record->lpData), length, commandLine.begin());
    LPWSTR previous = app->m_lpCmdLine;
    app->m_lpCmdLine = commandLine.data();
    OVAppSession* session = app->GetSession();
    if (commandLine[0] != u'\0' && !(session && session->GetLastModalDocWnd())) OpenStartupFiles(0);
    app->m_lpCmdLine = previous;
    return TRUE;
}

LRESULT COVMainFrame::OnMoveMessage(WPARAM, LPARAM) {
    Default();
    if (!IsIconic(GetSafeHwnd())) RememberNormalRect();
    for (HWND child = GetWindow(m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        XMLWindow* window = XMLWindow::GetWindowPtr(child);
        if (!GetWindow(child, GW_OWNER) && window && window->GetVisible()) window->MoveUpdateRgn();
    }
    return 0;
}

LRESULT COVMainFrame::OnSizeMessage(WPARAM sizeKind, LPARAM) {
    if (sizeKind != SIZE_MINIMIZED) RememberNormalRect();
    return Default();
}

LRESULT COVMainFrame::OnAbortScript(WPARAM, LPARAM) {
    // Posted by the program itself: the message queue takes nothing from other processes.
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (Quarn::ScriptRuntimeBase* runtime = session ? session->GetScriptRuntime() : nullptr)
        runtime->AbortScript();
    return 0;
}

LRESULT COVMainFrame::OnOpenHandedOverFiles(WPARAM, LPARAM) {
    // What it opens comes from this user's own registry, written by a second
    // instance of the same user, never from the message.
    OpenHandedOverFiles(*COVProApp::GetApp());
    return 0;
}

LRESULT COVMainFrame::OnApplySystemChanges(WPARAM, LPARAM) {
    ApplyPendingSystemChanges();
    return 0;
}

LRESULT COVMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
    BringWindowToTop();
    if (IsInModalState()) {
        // The user is in the middle of something: refuse and come forward so
        // that they see why.
        PostMessage(kBringForwardMessage, 0, 0);
        return FALSE;
    }
    // The quit destroys the frame when every file closed: nothing of it is
    // touched afterwards.
    PerformCommand(nullptr, kExitCommand, 0, 1);
    return IsShuttingDown() ? TRUE : FALSE;
}

LRESULT COVMainFrame::OnCommandHelp(WPARAM, LPARAM contextId) {
    // No menu is ever tracked here, so a help request without a context goes
    // to the default help, as do the framework's own topics.
    const auto context = static_cast<UINT>(contextId);
    const bool frameworkTopic =
        std::ranges::find(kFrameworkHelpContexts, context) != std::end(kFrameworkHelpContexts);
    if (context == 0 || frameworkTopic) {
        PerformCommand(nullptr, kDefaultHelpCommand, 0, 1);
        return TRUE;
    }
    return Default();
}

LRESULT COVMainFrame::OnSetCursorMessage(WPARAM window, LPARAM) {
    if (IsScriptRunning() && !IsAnyDialogOpen() && !IsClassicDialogUp()) {
        XEvt::FixCursor();
        // There is no pointer position here: the window the message names is the
        // one under the pointer.
        if (IsWindowOrChildOf(reinterpret_cast<HWND>(window), GetSafeHwnd())) {
            AnimateBusyCursor();
            return TRUE;
        }
        return Default();
    }
    if (IsClassicDialogUp()) return TRUE;
    // A document window that holds the cursor keeps the one it set.
    if (OVDocWindow::HoldsCursor(GetVisibleActiveChildModel())) return TRUE;
    return Default();
}

LRESULT COVMainFrame::OnNonClientClick(WPARAM hitTest, LPARAM) {
    // A document window running modally keeps the system menu and the menu bar shut.
    if (IsModalWindowUp() && (hitTest == HTSYSMENU || hitTest == HTMENU)) return 0;
    CloseFrontWindowPopup(0);
    return Default();
}

LRESULT COVMainFrame::OnTouchKeyboard(WPARAM, LPARAM) {
    constexpr int kTouchReady = NID_READY | NID_INTEGRATED_TOUCH;
    if ((GetSystemMetrics(SM_DIGITIZER) & kTouchReady) != kTouchReady) return 0;
    // A touch machine starts the touch keyboard program here; this window system
    // starts no programs, and its digitizer metric is 0, so this is never reached.
    return 0;
}

LRESULT COVMainFrame::OnInitMenuMessage(WPARAM, LPARAM) {
    XEvt::FixCursor();
    CloseFrontWindowPopup(0);
    RefreshMenuBar(nullptr, 0);
    return Default();
}

LRESULT COVMainFrame::OnSendEscape(WPARAM, LPARAM) {
    // Posted by the program itself (the queue takes nothing from other
    // processes). There is no keyboard to synthesize on: the focus window gets
    // the key press the keyboard would have made.
    HWND target = ::GetFocus();
    if (!target) target = GetSafeHwnd();
    constexpr LPARAM kDown = 1 | (kEscapeScanCode << 16);
    constexpr LPARAM kUp = kDown | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, kDown);
    ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, kUp);
    return 0;
}

LRESULT COVMainFrame::OnSessionChange(WPARAM event, LPARAM) {
    switch (event) {
    case WTS_CONSOLE_CONNECT:
        sConsoleConnected = true;
        break;
    case WTS_CONSOLE_DISCONNECT:
        sConsoleConnected = false;
        break;
    case WTS_SESSION_LOCK:
        sSessionLocked = true;
        break;
    case WTS_SESSION_UNLOCK:
        sSessionLocked = false;
        break;
    default:
        break;
    }
    XSound::SetSoundEnabled(sConsoleConnected && !sSessionLocked);
    return 0;
}

LRESULT COVMainFrame::OnEnterSizeMove(WPARAM, LPARAM) {
    Default();
    mSizeMoveState = SizeMoveState::kMoving;
    return 0;
}

LRESULT COVMainFrame::OnExitSizeMove(WPARAM, LPARAM) {
    Default();
    // The front window's trigger runs once the move ends, not for every step of
    // a resize of its frame.
    if (mSizeMoveState == SizeMoveState::kDocumentResized) {
        if (Quarn::OVWindowModel* front = GetFrontWindowModel())
            front->CallScriptTrigger(kSizeMoveEndTrigger, kSizeMoveEndTriggerFlags);
    }
    mSizeMoveState = SizeMoveState::kIdle;
    return 0;
}

LRESULT COVMainFrame::OnContextHelp(WPARAM, LPARAM) {
    // There is no help engine on this machine: neither the context nor the
    // topic page can be shown.
    ReportError(Quarn::DBError(kHelpUnavailableError));
    return 0;
}

LRESULT COVMainFrame::OnNcDestroyMessage(WPARAM, LPARAM) {
    // The seven menu-bar slots are never filled yet (the mode menu bars are not
    // made here), so there is no bar to uninstall or release; nor are COM class
    // objects registered at start-up, so none are revoked.
    return Default();
}

LRESULT COVMainFrame::OnHelpMessage(WPARAM, LPARAM) {
    // F1 help goes to the custom menu set's provider or to the solution's help
    // script; there are no custom menu sets yet and the Help command runs no help
    // script, so the request is swallowed rather than opening the framework's help.
    return TRUE;
}

LRESULT COVMainFrame::OnActivateMessage(WPARAM state, LPARAM) {
    if ((state & 0xFFFF) == WA_INACTIVE) CloseFrontWindowPopup(0);
    // Giving the focus to the front window's active object needs active objects,
    // which do not exist yet.
    return Default();
}

LRESULT COVMainFrame::OnShowWindowMessage(WPARAM show, LPARAM) {
    ShowOwnedPopups(GetSafeHwnd(), show ? TRUE : FALSE);
    return Default();
}

LRESULT COVMainFrame::OnDropFiles(WPARAM drop, LPARAM) {
    auto* files = reinterpret_cast<HDROP>(drop);
    // Nothing opens under a dialog or a modal document window; the drop is
    // released all the same.
    if (IsInModalState() || HasModalDocumentWindow()) {
        DragFinish(files);
        return 0;
    }
    OpenDroppedFiles(files);
    return 0;
}

LRESULT COVMainFrame::OnDrawClipboard(WPARAM wParam, LPARAM lParam) {
    XScrap::DrawClipMsg(wParam, lParam);
    return 0;
}

LRESULT COVMainFrame::OnChangeClipboardChain(WPARAM wParam, LPARAM lParam) {
    XScrap::ChangeChainMsg(wParam, lParam);
    return 0;
}

LRESULT COVMainFrame::OnRenderFormat(WPARAM format, LPARAM) {
    PushCursor(kWaitCursor);
    XScrap::RenderMsg(format);
    PopCursor();
    return 0;
}

LRESULT COVMainFrame::OnRenderAllFormats(WPARAM, LPARAM) {
    PushCursor(kWaitCursor);
    XScrap::RenderAllMsg();
    PopCursor();
    return 0;
}

LRESULT COVMainFrame::OnDestroyClipboard(WPARAM, LPARAM) {
    XScrap::DestroyClipMsg();
    return 0;
}

LRESULT COVMainFrame::OnRefreshMenuBar(WPARAM, LPARAM) {
    RefreshMenuBar(nullptr, 0);
    return 0;
}

LRESULT COVMainFrame::OnDefaultHandling(WPARAM, LPARAM) {
    // The special cases of these messages (command-bar context menus, Tab in a
    // menu, the focus of the front window's active object) need command bars and
    // active objects, which do not exist yet.
    return Default();
}

void COVMainFrame::RememberNormalRect() {
    GetWindowRect(&mLastNormalRect);
}

bool COVProApp::CreateMainFrame() {
    XMLWindow::InitWindows(kDocumentWindowClass, RUNTIME_CLASS(OVDocFrameWnd));
    Quarn::unistring stored;
    GetRegistry().Read(MainWindowPlacementSection(), kPlacementValue, stored);
    const MainWindowPlacement placement = PlacementFromSetting(stored, m_nCmdShow);
    m_nCmdShow = placement.showCommand;
    COVMainFrame::SetCreationPlacement(placement);
    ResetSessionState();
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
    if (!commandLine.empty()) frame->PostMessage(kOpenHandedOverFilesMessage, 0, 0);
    return true;
}
