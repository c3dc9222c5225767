/*
 * Binds window objects to window handles and carries messages to them. AfxWndProc looks up the
 * handle's object, WindowProc tries OnCommand or the message maps, and what they leave falls to
 * DefWindowProc, which calls a subclassed window's former procedure or the system's. CreateEx
 * publishes its object in tCreation so that the window's first message can attach it before the
 * creation call returns. After WM_NCDESTROY, OnFinalMessage detaches the object and then calls
 * PostNcDestroy, where the object may delete itself. The permanent map holds bare pointers to
 * objects it does not own; the temporary map owns its wrappers.
 */
#include "win/AfxWnd.h"

#include "win/AfxApp.h"

#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

std::unordered_map<HWND, std::unique_ptr<CWnd>>& TemporaryMap() {
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// The object whose window CreateEx is making: the window's first message
// attaches it. Nested creations (a frame making its children in WM_CREATE)
// each have their own record.
struct Creation {
    CWnd* wnd{nullptr};
    bool attached{false};
};
thread_local Creation* tCreation = nullptr;

// The message the innermost WindowProc handles, for Default().
struct CurrentMessage {
    UINT message{0};
    WPARAM wParam{0};
    LPARAM lParam{0};
};
thread_local CurrentMessage tCurrent;

bool EnsureWindowClass(LPCWSTR className) {
    WNDCLASSEXW info;
    if (::GetClassInfoExW(nullptr, className, &info)) return true;
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.lpszClassName = className;
    return ::RegisterClassExW(&windowClass) != 0;
}

} // namespace

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // Only the innermost creation may claim an unknown window, and only once; after that a handle
    // without an object, such as one that was detached, gets the system's default handling.
    if (!wnd && tCreation && !tCreation->attached && tCreation->wnd->Attach(hWnd)) {
        tCreation->attached = true;
        wnd = tCreation->wnd;
    }
    if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);

    // A handler may send another message before it calls Default, and that one can pass through
    // here too; restoring the outer record makes Default use the outer message again.
    const CurrentMessage outer = tCurrent;
    tCurrent = {message, wParam, lParam};
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    tCurrent = outer;
    // The handler may have detached or deleted the object, so the map is asked again and wnd is
    // merely compared until it proves to be still attached.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd) wnd->OnFinalMessage();
    return result;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    // Temporary objects have a handle but no entry in the permanent map, so dropping them leaves
    // their windows alive.
    if (!m_hWnd || FromHandlePermanent(m_hWnd) != this) return;
    // The window must not outlive its object: its messages would reach freed memory.
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hWnd)) return wnd;
    auto& temporary = TemporaryMap()[hWnd];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = hWnd;
    }
    return temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    const auto& map = PermanentMap();
    const auto found = map.find(hWnd);
    return found == map.end() ? nullptr : found->second;
}

void CWnd::DeleteTempMap() {
    TemporaryMap().clear();
}

BOOL CWnd::Attach(HWND hWndNew) {
    // Keeps handle and object one to one: a second object for the window, or a second window for
    // the object, is refused.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew)) return FALSE;
    PermanentMap()[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd && FromHandlePermanent(hWnd) == this) PermanentMap().erase(hWnd);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Kept as the super procedure, AfxWndProc would call this object again through DefWindowProc,
    // without end.
    if (previous != &AfxWndProc) m_pfnSuper = previous;
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    return Detach();
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, void* lpParam) {
    CREATESTRUCTW cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // PostNcDestroy may delete this object, so no member may be touched between here and the
        // return.
        PostNcDestroy();
        return FALSE;
    }
    const LPCWSTR className = cs.lpszClass ? cs.lpszClass : AFX_WND_CLASS;
    if (!EnsureWindowClass(className)) {
        PostNcDestroy();
        return FALSE;
    }

    Creation creation{this};
    Creation* const outer = tCreation;
    tCreation = &creation;
    HWND hWnd =
        ::CreateWindowExW(cs.dwExStyle, className, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                          cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    tCreation = outer;
    // A window that got its first message and was then refused has had its
    // PostNcDestroy already, which may have deleted this object.
    if (!hWnd) {
        if (!creation.attached) PostNcDestroy();
        return FALSE;
    }
    // A class with a procedure of its own: the object joins once the window exists.
    if (!creation.attached) return SubclassWindow(hWnd);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // The object may be gone when this returns (a frame deletes itself).
    return ::DestroyWindow(m_hWnd);
}

void CWnd::OnFinalMessage() {
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == this) {
        // The main window's end is the end of the message loop.
        ::PostQuitMessage(0);
        // Cleared before PostNcDestroy, which may delete the object the thread still points to.
        thread->m_pMainWnd = nullptr;
    }
    // Detaching before PostNcDestroy leaves m_hWnd null, so a destructor run from there does not
    // destroy the window a second time.
    Detach();
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 1;
        return TRUE;
    }
    // Goes from the object's own class to its bases, so a derived entry wins. An entry without pfn
    // ends a map, and a thunk that returns FALSE lets the search go on.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != message) continue;
            AfxMsgCall call;
            call.wParam = wParam;
            call.lParam = lParam;
            if (!entry->pfn(this, call)) continue;
            *pResult = call.lResult;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the id and the next word the code. With lParam 0, wParam 0x00010064 is
    // accelerator command 100 and its code 1 becomes CN_COMMAND; with a control's handle in
    // lParam, code 1 is passed on as it is.
    const UINT nID = static_cast<UINT>(wParam & 0xFFFF);
    int nCode = static_cast<int>((wParam >> 16) & 0xFFFF);
    if (lParam == 0) {
        // Menus (code 0) and accelerators (code 1) are both plain commands.
        if (nID == 0) return FALSE;
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) {
    return TRUE;
}

// Reads the message from tCurrent, so a handler that changes its own by-value arguments does not
// change what the default procedure gets.
LRESULT CWnd::Default() {
    return DefWindowProc(tCurrent.message, tCurrent.wParam, tCurrent.lParam);
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

std::u16string CWnd::GetWindowText() const {
    // One character more than the length makes room for the terminating null: for "Edit" the
    // buffer has 5, 4 are reported as copied, and resize cuts the null off.
    std::u16string text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, u'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

int CWnd::OnCreate(LPCREATESTRUCTW) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}
void CWnd::OnSettingChange(UINT, LPCWSTR) {
    Default();
}
void CWnd::OnFontChange() {
    Default();
}
