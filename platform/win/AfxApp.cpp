/*
 * Starts the program, keeps its one application object and runs its message loop. The object
 * registers itself in sApp on construction, so it must exist before AfxWinMain runs. AfxWinMain
 * records the command line and program path, lets SetCurrentHandles read them back, then goes
 * through the application's stages. Run alternates idle work with PumpMessage, which offers each
 * message to the window objects before dispatching it. The free Afx functions answer from the
 * registered object and do without it when there is none.
 */
#include "win/AfxApp.h"

#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "win/AfxRes.h"
#include "win/AfxWnd.h"
#include "win/WinHost.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

CWinApp* sApp = nullptr;
HINSTANCE sResourceHandle = nullptr;

constexpr UINT kMouseMove = 0x0200;
constexpr UINT kNonClientMouseMove = 0x00A0;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Blanks separate arguments; double quotes group blanks into one and are dropped.
std::vector<std::u16string> SplitArguments(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    std::u16string current;
    bool quoted = false;
    bool inArgument = false;
    for (char16_t c : line) {
        if (c == u'"') {
            quoted = !quoted;
            // A quote alone starts an argument, so "" yields an empty one; the line /a "b c" gives
            // /a and b c. An unclosed quote runs to the end of the line.
            inArgument = true;
        } else if (IsBlank(c) && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

bool HasSwitch(LPCWSTR commandLine, std::u16string_view name) {
    for (const std::u16string& argument : SplitArguments(commandLine ? commandLine : u"")) {
        // The length test comes first because a quoted empty argument has no first character to
        // look at; it also drops a lone slash or dash.
        if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-')) continue;
        if (EqualsIgnoringCase(std::u16string_view(argument).substr(1), name)) return true;
    }
    return false;
}

// The command line without the program's path that leads it (quoted or not).
std::u16string AfterProgram(std::u16string_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == u'"') {
        const size_t close = line.find(u'"', i + 1);
        // Without a closing quote the whole line counts as the program's path and nothing is left
        // over.
        i = close == std::u16string_view::npos ? line.size() : close + 1;
    }
    // Skips an unquoted path, or whatever is attached to the closing quote: "/opt/my app/run" -x
    // leaves -x.
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return std::u16string(line.substr(i));
}

// A program started by a path names its place; one found on the search path
// is found through the process itself.
std::string ProgramPath(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (argv0 && std::string_view(argv0).find('/') != std::string_view::npos) {
        const fs::path absolute = fs::absolute(argv0, error);
        if (!error) return absolute.lexically_normal().string();
    }
    const fs::path self = fs::canonical("/proc/self/exe", error);
    if (!error) return self.string();
    return argv0 ? argv0 : "";
}

std::u16string LoadResourceText(UINT nID) {
    WCHAR buffer[1024] = {};
    const int length = ::LoadStringW(AfxGetResourceHandle(), nID, buffer, 1024);
    // A length of zero or less becomes an empty text, so callers always get a valid string.
    return std::u16string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

} // namespace

// CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // Peeking leaves the message queued for PumpMessage. With the base OnIdle, counts 0 and 1
        // run, then the loop goes on to wait for a message.
        while (idle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = false;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            // This has to look at the message before the peek below overwrites m_msgCur with the
            // next one.
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
    // A message that a window object takes here is neither translated nor dispatched.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    // With no main window this is null, and the walk goes on until a window has no parent.
    const HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
        // Tested after the offer, so the main window still gets its turn but its own parents do
        // not.
        if (hWnd == stop) break;
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    // Temporary window objects last only until this point, so pointers to them must not be kept
    // across idle time.
    if (lCount >= 1) CWnd::DeleteTempMap();
    return lCount < 1;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    if (pMsg->message != kMouseMove && pMsg->message != kNonClientMouseMove) return TRUE;
    // Two moves in a row to (5, 5) give TRUE, then FALSE. Other messages do not touch the
    // remembered move, so a key press between the two changes nothing.
    const bool repeated =
        pMsg->message == m_nMsgLast && pMsg->pt.x == m_ptCursorLast.x && pMsg->pt.y == m_ptCursorLast.y;
    m_ptCursorLast = pMsg->pt;
    m_nMsgLast = pMsg->message;
    return repeated ? FALSE : TRUE;
}

int CWinThread::ExitInstance() {
    // This is an exit code only while m_msgCur holds WM_QUIT; after a failed InitInstance,
    // AfxWinMain ignores it.
    return static_cast<int>(m_msgCur.wParam);
}

// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName) {
    sApp = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.c_str();
    }
    // Points into m_strCmdLine, so it must be set again whenever that string is assigned.
    m_lpCmdLine = m_strCmdLine.data();
}

CWinApp::~CWinApp() {
    // A newer application object may have registered since; it stays registered.
    if (sApp == this) sApp = nullptr;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : u"";
    m_pszRegistryKey = m_strRegistryKey.c_str();
}

BOOL CWinApp::RunEmbedded() const {
    // Before SetCurrentHandles has run, the command line is empty and the answer is FALSE.
    return HasSwitch(m_lpCmdLine, u"Embedding");
}

BOOL CWinApp::RunAutomated() const {
    return HasSwitch(m_lpCmdLine, u"Automation");
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT) {
    const HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName ? m_pszAppName : u"", nType);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetCurrentHandles() {
    const LPCWSTR line = ::GetCommandLineW();
    m_strCmdLine = AfterProgram(line ? line : u"");
    m_lpCmdLine = m_strCmdLine.data();
    // A name given to the constructor wins over the file name.
    if (m_pszAppName) return;
    // Unnamed, the application is called after its program file.
    WCHAR path[4096] = {};
    ::GetModuleFileNameW(nullptr, path, 4096);
    m_strAppName = Quarn::UniversalPath::FromPlatform(Quarn::unistring(path)).GetBaseName();
    m_pszAppName = m_strAppName.c_str();
}

CWinApp* AfxGetApp() {
    return sApp;
}

CWinThread* AfxGetThread() {
    return sApp;
}

CWnd* AfxGetMainWnd() {
    return sApp ? sApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return sApp ? sApp->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
    return sResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
    sResourceHandle = hInstResource;
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBoxW(nullptr, lpszText, u"", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    const std::u16string text = LoadResourceText(nIDPrompt);
    return AfxMessageBox(text.c_str(), nType, nIDHelp);
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    Win::SetCommandLineFromArgs(argc, argv);
    const std::string program = ProgramPath(argc > 0 ? argv[0] : nullptr);
    // Must precede SetCurrentHandles, which may name the application after this path.
    Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
    app->SetCurrentHandles();

    if (!app->InitApplication()) return 1;
    if (!app->InitInstance()) {
        // A main window made before InitInstance failed is destroyed here, since Run will not be
        // reached.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        return 1;
    }
    return app->Run();
}
