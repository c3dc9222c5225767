#include "app/COVMainFrame.h"

#include "app/AppUIState.h"
#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "app/InterfaceLanguage.h"
#include "app/KioskMode.h"
#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "docwindow/OVDocFrameWnd.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XEvt.h"
#include "platkit/XMLWindow.h"
#include "platkit/XResource.h"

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
constexpr UINT kOpenHandedOverFilesMessage = 0x5F4;
constexpr UINT kApplySystemChangesMessage = 0x5F5;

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

BEGIN_MESSAGE_MAP(COVMainFrame, CMDIFrameWnd)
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
END_MESSAGE_MAP()

void COVMainFrame::SetCreationPlacement(const MainWindowPlacement& placement) {
    sCreationPlacement = placement;
}

BOOL COVMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style |= static_cast<LONG>(WS_CLIPCHILDREN);
    // The frame hands its scroll bars to the MDI client; a kiosk shows no scroll bars.
    if (!IsKioskModeOn()) cs.style |= static_cast<LONG>(WS_HSCROLL | WS_VSCROLL);
    cs.x = sCreationPlacement.left;
    cs.y = sCreationPlacement.top;
    cs.cx = sCreationPlacement.width;
    cs.cy = sCreationPlacement.height;
    return TRUE;
}

LRESULT COVMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The main loop tells a tick of the top-level loop by this count being 1.
    XEvt::IncrementMessageCount();
    const LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
    XEvt::DecrementMessageCount();
    return result;
}

int COVMainFrame::OnCreate(LPCREATESTRUCTW createStruct) {
    if (CMDIFrameWnd::OnCreate(createStruct) == -1) return -1;
    const Quarn::unistring title = XGetResString(329, 989, 2);
    SetTitle(title.c_str());
    SetWindowText(title.c_str());
    SetApplicationActive(true);
    RememberNormalRect();
    return 0;
}

void COVMainFrame::OnTimer(UINT_PTR id) {
    OnMainTimer(id);
}

void COVMainFrame::OnClose() {
    CloseMainFrame();
}

void COVMainFrame::OnDestroy() {
    SaveMainWindowPlacement(*this, mLastNormalRect);
    CMDIFrameWnd::OnDestroy();
    PostQuitMessage(0);
}

void COVMainFrame::OnActivateApp(BOOL active, DWORD threadId) {
    if (active) {
        XEvt::FixCursor();
        if (!IsApplicationActive()) {
            SetApplicationActive(true);
            UpdateWindow();
        }
    } else {
        SetApplicationActive(false);
    }
    // The timer runs slower while the program is in the background.
    ResetMainTimer();
    CMDIFrameWnd::OnActivateApp(active, threadId);
}

void COVMainFrame::OnSettingChange(UINT flags, LPCWSTR section) {
    const bool everything = !section || !*section;
    if (everything || SectionStartsWith(section, u"FONT")) SetPendingWork(kPendingFontsChanged);
    if (everything || SectionStartsWith(section, u"INTL")) SetPendingWork(kPendingLocaleChanged);
    if (!section) RefreshWindowsAfterSettingChange();
    CMDIFrameWnd::OnSettingChange(flags, section);
}

void COVMainFrame::OnFontChange() {
    CMDIFrameWnd::OnFontChange();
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

void COVMainFrame::RememberNormalRect() {
    GetWindowRect(&mLastNormalRect);
}

bool COVProApp::CreateMainFrame() {
    XMLWindow::InitWindows(kDocumentWindowClass, RUNTIME_CLASS(CMDIChildWnd));
    Quarn::unistring stored;
    GetRegistry().Read(MainWindowPlacementSection(), kPlacementValue, stored);
    const MainWindowPlacement placement = PlacementFromSetting(stored, m_nCmdShow);
    m_nCmdShow = placement.showCommand;
    COVMainFrame::SetCreationPlacement(placement);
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
