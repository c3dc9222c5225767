/*
 * Runs a multiple-document main window: a frame, an MDI client window filling it, and document
 * windows that are children of the client. CreateClient puts MDIClientProc in front of the
 * client's class procedure and gives the client an entry in Clients(), where the activation order
 * lives. Documents change that order by sending messages to their parent, so the frame, the menu
 * and the document classes read one shared state. Commands travel the other way: the frame asks
 * the active document first, then itself, then the application. The client must exist before a
 * document can be created.
 */
#include "win/AfxFrameWnd.h"
#include "win/WinDisplay.h"
#include "win/WinMenu.h"
#include "win/WinUserState.h"

#include "win/AfxApp.h"
#include "win/AfxRes.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The MDI client's messages beside WM_MDIACTIVATE and WM_MDIDESTROY.
constexpr UINT kMDIDestroy = WM_MDIDESTROY;
constexpr UINT kMDIGetActive = 0x0229;
constexpr const WCHAR* kMDIClientClass = u"MDIClient";

// Frames asking their active child: the child leaves the application to them.
thread_local int tRoutingDepth = 0;

// A count instead of a flag lets a command handler route another command inside the first. The
// destructor brings the count down on the early return in CMDIFrameWnd::OnCmdMsg too.
struct RoutingScope {
    RoutingScope() { ++tRoutingDepth; }
    ~RoutingScope() { --tRoutingDepth; }
    RoutingScope(const RoutingScope&) = delete;
    RoutingScope& operator=(const RoutingScope&) = delete;
};

// What an MDI client keeps: its children in activation order, the active one
// first, and the class procedure it was made with.
struct MDIClient {
    // Filled by CreateClient just after the procedure is swapped; while it is null, MDIClientProc
    // falls back to DefWindowProcW.
    WNDPROC classProc{nullptr};
    // A child enters only through Activate, so one that was created but never activated is not
    // listed here.
    std::vector<HWND> order;
};

// Entries are added by CreateClient and erased at WM_NCDESTROY. References into an unordered_map
// survive insertions, so a handler may hold its MDIClient& while another client is added, but not
// past the erasure of its own entry.
std::unordered_map<HWND, MDIClient>& Clients() {
    static std::unordered_map<HWND, MDIClient> clients;
    return clients;
}

bool IsChildOf(HWND child, HWND client) {
    return child && ::IsWindow(child) && ::GetParent(child) == client;
}

// Children destroyed without the client's knowledge leave the order.
void DropGoneChildren(HWND client, MDIClient& state) {
    std::erase_if(state.order, [client](HWND child) { return !IsChildOf(child, client); });
}

// Asked for at every command's enabling: only the gone children in front are
// dropped here, so that the answer does not cost more with more children.
HWND ActiveChild(HWND client, MDIClient& state) {
    // With the order gone, A, gone, B this drops the first entry, answers A and leaves the second
    // gone window for DropGoneChildren.
    while (!state.order.empty() && !IsChildOf(state.order.front(), client))
        state.order.erase(state.order.begin());
    return state.order.empty() ? nullptr : state.order.front();
}

// Both windows receive the same pair, the one losing activation first, so each can tell its role
// by comparing the handles with its own. Either handle may be null and is then skipped.
void NotifyActivation(HWND deactivated, HWND activated) {
    const auto wParam = reinterpret_cast<WPARAM>(deactivated);
    const auto lParam = reinterpret_cast<LPARAM>(activated);
    if (deactivated) ::SendMessageW(deactivated, WM_MDIACTIVATE, wParam, lParam);
    if (activated) ::SendMessageW(activated, WM_MDIACTIVATE, wParam, lParam);
}

// The desktop window holding the client shows the active document's icon:
// another document in front is news to it.
void TellDisplayFrontChanged(HWND client) {
    // Climbs past each window with WS_CHILD to the first one without it; if the parents run out
    // first, nobody is told.
    HWND root = client;
    while (root && (::GetWindowLongPtrW(root, GWL_STYLE) & LONG_PTR(WS_CHILD)))
        root = ::GetParent(root);
    if (root) Win::Detail::TellDisplayChanged(root);
}

// Moves the child to the head of the order: A, B, C with C activated becomes C, A, B. A null
// handle, a window that is not a direct child, or the child already in front changes nothing and
// sends no messages.
void Activate(HWND client, MDIClient& state, HWND child) {
    DropGoneChildren(client, state);
    const HWND previous = ActiveChild(client, state);
    if (child == previous || !IsChildOf(child, client)) return;
    std::erase(state.order, child);
    // The order is updated before the notifications, so a handler that asks for the active child
    // during WM_MDIACTIVATE gets the new one.
    state.order.insert(state.order.begin(), child);
    ::BringWindowToTop(child);
    NotifyActivation(previous, child);
    // The keyboard the frame or the document before held goes to the
    // document now in front, as the system's client hands it on.
    const HWND focus = ::GetFocus();
    // Focus held anywhere else, such as in another top-level window, stays where it is.
    if (focus && (focus == ::GetParent(client) || focus == client ||
                  (previous && (focus == previous || ::IsChild(previous, focus)))))
        ::SetFocus(child);
    TellDisplayFrontChanged(client);
}

// Takes the child out of the order and activates its successor before the window goes, so
// WM_MDIACTIVATE still reaches a live window on both sides. Closing a document that is not in
// front activates nothing, and closing the last one sends no activation message.
void Destroy(HWND client, MDIClient& state, HWND child) {
    if (!IsChildOf(child, client)) return;
    DropGoneChildren(client, state);
    const bool wasActive = ActiveChild(client, state) == child;
    std::erase(state.order, child);
    if (wasActive && !state.order.empty()) {
        const HWND next = state.order.front();
        ::BringWindowToTop(next);
        NotifyActivation(child, next);
    }
    ::DestroyWindow(child);
    TellDisplayFrontChanged(client);
}

// Searches the activation order, not the window list, so it finds only children that have been
// activated at least once.
HWND ChildWithId(HWND client, MDIClient& state, UINT id) {
    DropGoneChildren(client, state);
    for (HWND child : state.order) {
        if (static_cast<UINT>(::GetWindowLongPtrW(child, GWLP_ID)) == id) return child;
    }
    return nullptr;
}

// Put in front of the client class's own procedure: the MDI bookkeeping lives here.
LRESULT MDIClientProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = Clients().find(hWnd);
    // The client has no entry between the procedure swap and CreateClient's next statement, nor
    // after WM_NCDESTROY.
    if (found == Clients().end()) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    MDIClient& state = found->second;
    if (message == WM_MDIACTIVATE) {
        // Here wParam is the child to bring forward; in the same message sent on to the documents,
        // wParam is the one being deactivated.
        const HWND child = reinterpret_cast<HWND>(wParam);
        Activate(hWnd, state, child);
        // On a desktop the main window is the document window's own: the
        // active document fills it, and follows its size.
        if (Win::GetDisplay() && IsChildOf(child, hWnd) && !::IsZoomed(child) && !::IsIconic(child)) {
            ::ShowWindow(child, SW_SHOWMAXIMIZED);
            // The desktop window's title names the document that fills it.
            TellDisplayFrontChanged(hWnd);
        }
        return 0;
    }
    if (message == WM_SIZE) {
        // A maximised document fills the client whatever its size, as the
        // system's MDI client keeps it.
        for (HWND child : std::vector<HWND>(state.order))
            if (IsChildOf(child, hWnd) && ::IsZoomed(child))
                ::MoveWindow(child, 0, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF), TRUE);
    }
    if (message == kMDIGetActive) {
        const HWND active = ActiveChild(hWnd, state);
        // The BOOL is optional, and is set FALSE when no child is active.
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = active && ::IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    if (message == WM_MDIMAXIMIZE || message == WM_MDIRESTORE) {
        const HWND child = reinterpret_cast<HWND>(wParam);
        if (IsChildOf(child, hWnd)) {
            ::ShowWindow(child, message == WM_MDIMAXIMIZE ? SW_SHOWMAXIMIZED : SW_RESTORE);
            TellDisplayFrontChanged(hWnd);
        }
        return 0;
    }
    if (message == kMDIDestroy) {
        Destroy(hWnd, state, reinterpret_cast<HWND>(wParam));
        return 0;
    }
    // A zero lParam marks a menu or shortcut command rather than a control's notification. A
    // number in the document range that no listed child has is swallowed here; lower numbers go on
    // to the class procedure.
    if (message == WM_COMMAND && lParam == 0 && (wParam & 0xFFFF) >= AFX_IDM_FIRST_MDICHILD) {
        if (HWND child = ChildWithId(hWnd, state, static_cast<UINT>(wParam & 0xFFFF)))
            Activate(hWnd, state, child);
        return 0;
    }
    // Copied out first because the erase below destroys the entry that state refers to, while the
    // class procedure must still see WM_NCDESTROY.
    const WNDPROC classProc = state.classProc;
    if (message == WM_NCDESTROY) Clients().erase(found);
    if (classProc) return ::CallWindowProcW(classProc, hWnd, message, wParam, lParam);
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

bool IsMDIClient(HWND hWnd) {
    return hWnd && Clients().count(hWnd) != 0;
}

// Answers the lowest number not in use, so a gap is filled: with the first and third numbers
// taken, the second is given. It walks the client's real children, so a child not yet activated
// also counts as using its number.
UINT FirstFreeChildId(HWND client) {
    std::set<UINT> used;
    for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        used.insert(static_cast<UINT>(::GetWindowLongPtrW(child, GWLP_ID)));
    UINT id = AFX_IDM_FIRST_MDICHILD;
    while (used.count(id))
        ++id;
    return id;
}

struct Placement {
    int x{CW_USEDEFAULT};
    int y{CW_USEDEFAULT};
    int cx{CW_USEDEFAULT};
    int cy{CW_USEDEFAULT};
};

Placement PlacementOf(const RECT& rect) {
    // The left edge alone decides. rectDefault has 0 for right and bottom, so subtracting would
    // give no usable size. An ordinary rectangle 10, 20, 110, 70 becomes position 10, 20 and size
    // 100 by 50.
    if (rect.left == CW_USEDEFAULT) return {};
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::u16string FrameTitle(UINT nIDResource) {
    if (nIDResource == 0) return {};
    WCHAR buffer[256] = {};
    const int length = ::LoadStringW(AfxGetResourceHandle(), nIDResource, buffer, 256);
    // A missing string has length 0 and gives an empty title. Only the part before the first line
    // break is kept, so "Draw\nSheet" gives "Draw"; without a break the whole text stays.
    std::u16string title(buffer, static_cast<size_t>(std::max(length, 0)));
    return title.substr(0, title.find(u'\n'));
}

// The bar's menu that holds the window commands; none without one.
HMENU WindowMenuOf(HMENU bar) {
    if (!bar || !::IsMenu(bar)) return nullptr;
    for (int position = 0, count = ::GetMenuItemCount(bar); position < count; ++position) {
        HMENU menu = ::GetSubMenu(bar, position);
        if (!menu) continue;
        for (int item = 0, items = ::GetMenuItemCount(menu); item < items; ++item) {
            const UINT id = ::GetMenuItemID(menu, item);
            if (id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST) return menu;
        }
    }
    return nullptr;
}

bool IsChildEntry(UINT id) {
    // The upper bound matters: GetMenuItemID answers -1 for an item that opens a submenu, which as
    // a UINT would otherwise pass for a document number.
    return id >= AFX_IDM_FIRST_MDICHILD && id <= 0xFFFF;
}

// Rebuilds the list of open documents at the end of the window menu. It runs each time the menu is
// about to open, so it must first remove what the previous run appended.
void ListChildren(HMENU menu, HWND client) {
    // The entries listed before go, with the separator above them.
    int count = ::GetMenuItemCount(menu);
    // Deleting from the end keeps the remaining positions valid. With five items, the last two
    // being documents under a separator, the count goes from 5 to 3 here and to 2 after the
    // separator.
    while (count > 0 && IsChildEntry(::GetMenuItemID(menu, count - 1)))
        ::DeleteMenu(menu, UINT(--count), MF_BYPOSITION);
    if (count > 0 && (::GetMenuState(menu, UINT(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        ::DeleteMenu(menu, UINT(--count), MF_BYPOSITION);
    std::vector<HWND> shown;
    for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && IsChildEntry(UINT(::GetWindowLongPtrW(child, GWLP_ID))))
            shown.push_back(child);
    if (shown.empty()) return;
    // GetWindow lists children in stacking order, which changes with each activation; sorting by
    // id keeps a document's place in the menu steady.
    std::sort(shown.begin(), shown.end(), [](HWND a, HWND b) {
        return ::GetWindowLongPtrW(a, GWLP_ID) < ::GetWindowLongPtrW(b, GWLP_ID);
    });
    const HWND active = reinterpret_cast<HWND>(::SendMessageW(client, kMDIGetActive, 0, 0));
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    int number = 0;
    for (HWND child : shown) {
        WCHAR title[256]{};
        ::GetWindowTextW(child, title, 256);
        const std::string digits = std::to_string(++number);
        // The ampersand makes the number's first digit the access key. The first document, titled
        // "R&D", reads "&1 R&&D". The number is only the place in the list; the command carries
        // the child's id.
        std::u16string text = u"&" + std::u16string(digits.begin(), digits.end()) + u" ";
        // A title's own ampersands show as they are.
        for (const WCHAR* c = title; *c; ++c)
            text += *c == u'&' ? std::u16string(u"&&") : std::u16string(1, *c);
        const UINT flags = MF_STRING | (child == active ? MF_CHECKED : MF_UNCHECKED);
        ::AppendMenuW(menu, flags, UINT_PTR(::GetWindowLongPtrW(child, GWLP_ID)), text.c_str());
    }
}

} // namespace

// CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, DWORD dwExStyle) {
    std::u16string title = lpszWindowName ? lpszWindowName : u"";
    m_strTitle = title;
    const Placement place = PlacementOf(rect);
    return CreateEx(dwExStyle, lpszClassName, title.c_str(), dwStyle, place.x, place.y, place.cx, place.cy,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd) {
    const std::u16string title = FrameTitle(nIDResource);
    return Create(nullptr, title.c_str(), dwDefaultStyle, rectDefault, pParentWnd);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra)) return TRUE;
    // While an MDI frame is asking its document, the search stops here. Otherwise the application
    // would handle the command before the frame had its turn.
    if (tRoutingDepth > 0) return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra);
}

void CFrameWnd::OnClose() {
    DestroyWindow();
}

// CMDIFrameWnd

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CMDIFrameWnd::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
    // Answering -1 to WM_CREATE makes the window's creation fail, so no frame stays up without its
    // client.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    return CreateClient(lpCreateStruct) ? 0 : -1;
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCTW lpCreateStruct) {
    WNDCLASSEXW info;
    // The first frame registers the class and later frames find it already there.
    if (!::GetClassInfoExW(nullptr, kMDIClientClass, &info)) {
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.lpszClassName = kMDIClientClass;
        if (!::RegisterClassExW(&windowClass)) return FALSE;
    }
    constexpr DWORD kScrollBars = WS_HSCROLL | WS_VSCROLL;
    // Scroll bars asked for on the frame belong to the area the documents lie in, so the bits go
    // to the client and are then cleared from the frame.
    const DWORD scrollBars = static_cast<DWORD>(lpCreateStruct->style) & kScrollBars;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HWND hWnd = ::CreateWindowExW(
        0, kMDIClientClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | scrollBars, 0, 0, client.right,
        client.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)),
        AfxGetInstanceHandle(), nullptr);
    if (!hWnd) return FALSE;
    const auto frameStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(frameStyle & ~kScrollBars));

    // Swapped after creation, so the client's own creation messages went to the class procedure.
    // The entry made next is what makes IsMDIClient recognise the window.
    const auto classProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIClientProc)));
    Clients()[hWnd].classProc = classProc;
    m_hWndMDIClient = hWnd;
    return TRUE;
}

// Sizes pass down in a chain: the frame's WM_SIZE moves the client, and the client's own WM_SIZE
// then moves its maximised documents.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Headless the frame keeps the size it was made with and the tests' pictures
    // stand on the client as it was made; on a desktop the user resizes it.
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED && m_hWndMDIClient && Win::GetDisplay())
        ::MoveWindow(m_hWndMDIClient, 0, 0, int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF), TRUE);
    // The keyboard given to the frame (on activation, or back from a dialog)
    // goes on to the active document, as the system's frame hands it through
    // its client: the keys typed then reach the document and pass its own
    // shortcuts on their way.
    if (message == WM_SETFOCUS && m_hWndMDIClient) {
        const HWND active = reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, kMDIGetActive, 0, 0));
        // With no active document, or one hidden or disabled, the message goes on to the base
        // class like any other.
        if (active && ::IsWindowVisible(active) && ::IsWindowEnabled(active)) {
            ::SetFocus(active);
            return 0;
        }
    }
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    BOOL maximized = FALSE;
    HWND active = nullptr;
    if (m_hWndMDIClient)
        active = reinterpret_cast<HWND>(
            ::SendMessageW(m_hWndMDIClient, kMDIGetActive, 0, reinterpret_cast<LPARAM>(&maximized)));
    if (pbMaximized) *pbMaximized = maximized;
    // The cast gives null when the active window's object is not a CMDIChildWnd.
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    if (!m_hWndMDIClient || !pWndActivate) return;
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    if (CMDIChildWnd* child = MDIGetActive()) {
        // The scope ends before the frame's own turn below, so that call can reach the application
        // again unless an outer frame is still routing.
        RoutingScope scope;
        if (child->OnCmdMsg(nID, nCode, pExtra)) return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra);
}

LRESULT CMDIFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The list is refreshed before the base class handles the message, so whatever it does with
    // the menu sees the current documents.
    if (message == WM_INITMENU && m_hWndMDIClient)
        if (HMENU menu = WindowMenuOf(::GetMenu(m_hWnd))) ListChildren(menu, m_hWndMDIClient);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
    // Only reached when no handler took the command. Document numbers are then passed to the
    // client, which activates the matching child; the answer is TRUE even if none matches.
    if (lParam != 0 || (wParam & 0xFFFF) < AFX_IDM_FIRST_MDICHILD || !m_hWndMDIClient) return FALSE;
    ::SendMessageW(m_hWndMDIClient, WM_COMMAND, wParam & 0xFFFF, 0);
    return TRUE;
}

// CMDIChildWnd

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BOOL CMDIChildWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd) {
    CMDIFrameWnd* frame = pParentWnd ? pParentWnd : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame || !frame->m_hWndMDIClient) {
        // No window was made, so no WM_NCDESTROY will ever come to trigger this last cleanup; it
        // is called by hand. If the cleanup deletes the object, the caller must not touch it after
        // FALSE.
        PostNcDestroy();
        return FALSE;
    }
    HWND client = frame->m_hWndMDIClient;
    std::u16string title = lpszWindowName ? lpszWindowName : u"";
    m_strTitle = title;
    const Placement place = PlacementOf(rect);
    const UINT id = FirstFreeChildId(client);
    if (!CreateEx(0, lpszClassName, title.c_str(), dwStyle | WS_CHILD, place.x, place.y, place.cx, place.cy,
                  client, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
        return FALSE;
    // Puts the new window into the client's activation order; without this the menu commands and
    // MDIGetActive would not find it.
    MDIActivate();
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd) {
    const std::u16string title = FrameTitle(nIDResource);
    // A parent that is not an MDI frame becomes null here, and Create then tries the application's
    // main window.
    return Create(nullptr, title.c_str(), dwDefaultStyle, rectDefault,
                  dynamic_cast<CMDIFrameWnd*>(pParentWnd));
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The direct parent is the client, so the frame is two steps up.
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(::GetParent(m_hWnd))));
}

void CMDIChildWnd::MDIActivate() {
    ::SendMessageW(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIDestroy() {
    ::SendMessageW(::GetParent(m_hWnd), kMDIDestroy, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Goes through the client so that the next document is activated first. The client destroys the
// window with the system call, not this method, so it does not loop back. No member is touched
// after MDIDestroy, since the object may be gone by then.
BOOL CMDIChildWnd::DestroyWindow() {
    if (!m_hWnd || !IsMDIClient(::GetParent(m_hWnd))) return CFrameWnd::DestroyWindow();
    MDIDestroy();
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    // Repeats the bit Create sets, so that a creation by another path also yields a child window.
    cs.style |= static_cast<LONG>(WS_CHILD);
    return CFrameWnd::PreCreateWindow(cs);
}

namespace Win {

// The client numbers its documents from AFX_IDM_FIRST_MDICHILD; whatever else
// it holds lies over them.
bool IsDropDownWindow(HWND window) {
    // The id is compared as unsigned, so a negative one counts as high and is not taken for a
    // drop-down.
    return ::IsWindow(window) && IsMDIClient(::GetParent(window)) &&
           static_cast<UINT>(::GetWindowLongPtrW(window, GWLP_ID)) < AFX_IDM_FIRST_MDICHILD;
}

} // namespace Win
