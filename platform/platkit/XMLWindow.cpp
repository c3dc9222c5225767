/*
 * Attaches a record to each window asked about and works out the window list afresh from the live
 * window tree on each request, so no stored list can go stale. A window is listed while its kind
 * is not 0; SetWindowKind puts it on the list and CloseWindow takes it off. InitWindows has to run
 * before NewWindow, which reads the frame class and class name from the static Records and hands
 * the frame its creation record before making the window.
 */
#include "platkit/XMLWindow.h"

#include "platkit/XMDIWindow.h"

#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <memory>

namespace {

struct WindowRecords {
    size_t count{0};
    Quarn::unistring documentClass;
    const CRuntimeClass* documentFrameClass{nullptr};
};

WindowRecords& Records() {
    static WindowRecords records;
    return records;
}

// Visits the listed windows from `window` down, front to back, until the visit says stop.
XMLWindow* VisitListed(HWND window, const std::function<bool(XMLWindow&)>& visit) {
    // The kind is checked before GetWindowPtr, which would otherwise make a record for each
    // unlisted window passed. An unlisted window, such as an MDI client, is still searched for
    // listed children.
    if (Win::GetWindowKind(window) != 0)
        if (XMLWindow* listed = XMLWindow::GetWindowPtr(window); listed && visit(*listed)) return listed;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (XMLWindow* found = VisitListed(child, visit)) return found;
    return nullptr;
}

bool IsFrontCandidate(const XMLWindow* window) {
    const int kind = window->GetWindowKind();
    return kind != XMLWindow::kFloatingKind && kind != XMLWindow::kUtilityKind;
}

} // namespace

bool XMLWindow::InitWindows(const Quarn::unistring& className, const CRuntimeClass* frameClass) {
    WindowRecords& records = Records();
    // Stored before the registration, so it is remembered even when false is returned; the class
    // name is stored only once the class exists.
    records.documentFrameClass = frameClass;
    WNDCLASSEXW info;
    if (::GetClassInfoExW(nullptr, className.c_str(), &info)) {
        records.documentClass = className;
        return true;
    }
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.lpszClassName = className.c_str();
    if (!::RegisterClassExW(&windowClass)) return false;
    records.documentClass = className;
    return true;
}

const Quarn::unistring& XMLWindow::GetDocumentClassName() {
    return Records().documentClass;
}

const CRuntimeClass* XMLWindow::GetDocumentFrameClass() {
    return Records().documentFrameClass;
}

XMLWindow::XMLWindow(HWND window) : mWindow(window) {
    ++Records().count;
}

XMLWindow::~XMLWindow() {
    --Records().count;
}

XMLWindow* XMLWindow::GetWindowPtr(HWND window) {
    if (!window || !::IsWindow(window)) return nullptr;
    // A record of another type fails the cast and counts as none.
    if (auto* record = dynamic_cast<XMLWindow*>(Win::GetWindowRecord(window))) return record;
    auto record = std::make_unique<XMLWindow>(window);
    // Taken before the move, which leaves the unique pointer empty and the window as owner.
    XMLWindow* made = record.get();
    Win::SetWindowRecord(window, std::move(record));
    return made;
}

size_t XMLWindow::GetRecordCount() {
    return Records().count;
}

std::vector<XMLWindow*> XMLWindow::GetWindowList() {
    std::vector<XMLWindow*> list;
    (void)FindListed([&list](XMLWindow& window) {
        list.push_back(&window);
        // Answering false keeps the walk going, so the whole list is collected.
        return false;
    });
    return list;
}

XMLWindow* XMLWindow::FindListed(const std::function<bool(XMLWindow&)>& test) {
    for (HWND window : Win::GetTopLevelWindows())
        if (XMLWindow* found = VisitListed(window, test)) return found;
    return nullptr;
}

XMLWindow* XMLWindow::FrontWindow() {
    return FindListed([](XMLWindow& window) { return IsFrontCandidate(&window); });
}

XMLWindow* XMLWindow::FrontWindowFocus() {
    const std::vector<XMLWindow*> list = GetWindowList();
    // Climbs from the focused control through its parents, so the innermost listed window around
    // the focus wins. A floating or utility window is passed over and the climb goes on; running
    // out of parents falls back on FrontWindow.
    for (HWND focus = ::GetFocus(); focus; focus = ::GetParent(focus)) {
        for (XMLWindow* window : list) {
            if (window->GetHWND() == focus && IsFrontCandidate(window)) return window;
        }
    }
    return FrontWindow();
}

HWND XMLWindow::GetHMDIActive() {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* active = frame ? frame->MDIGetActive() : nullptr;
    return active ? active->GetSafeHwnd() : nullptr;
}

int XMLWindow::GetWindowKind() const {
    return Win::GetWindowKind(mWindow);
}

bool XMLWindow::SetWindowKind(int kind) {
    return Win::SetWindowKind(mWindow, kind);
}

bool XMLWindow::GetVisible() const {
    return ::IsWindowVisible(mWindow) != FALSE;
}

void XMLWindow::ShowWindow() {
    ::ShowWindow(mWindow, SW_SHOWNOACTIVATE);
}

XMLWindow* XMLWindow::NewWindow(const RECT& rect, const Quarn::unistring& title, bool visible, int type,
                                XMLWindow* parent, int32_t, void* refCon, uint32_t styles) {
    const CRuntimeClass* frameClass = GetDocumentFrameClass();
    CWnd* parentWindow = parent ? CWnd::FromHandlePermanent(parent->GetHWND()) : AfxGetMainWnd();
    auto* main = dynamic_cast<CMDIFrameWnd*>(parentWindow);
    if (!frameClass || !main || !main->m_hWndMDIClient) return nullptr;
    CObject* object = frameClass->CreateObject();
    auto* frame = dynamic_cast<XMDIWindow*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // Has to come before Create: the frame's window procedure copies this into the window's record
    // while Create is still running.
    frame->SetCreationRecord({kDocumentKind, refCon, styles, type});
    const Quarn::unistring& className = GetDocumentClassName();
    const DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0);
    // A frame that could not be made has deleted itself.
    if (!frame->Create(className.empty() ? nullptr : className.c_str(), title.c_str(), style, rect, main))
        return nullptr;
    return GetWindowPtr(frame->GetSafeHwnd());
}

void XMLWindow::HideWindow() {
    ::ShowWindow(mWindow, SW_HIDE);
}

void XMLWindow::SendBehind(XMLWindow* behind) {
    HWND parent = ::GetParent(mWindow);
    if (!parent || !::IsWindow(mWindow)) return;
    // Siblings can only be brought to the top: bringing up, from the bottom,
    // every sibling that is to stay in front leaves this one behind them.
    std::vector<HWND> inFront;
    // Siblings come topmost first. With A, B, this, C and behind = C, the walk collects A, B, C;
    // raising C, then B, then A gives A, B, C, this. Without a behind, or with one that is no
    // sibling, all siblings are collected.
    for (HWND sibling = ::GetWindow(parent, GW_CHILD); sibling; sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != mWindow) inFront.push_back(sibling);
        if (behind && sibling == behind->GetHWND()) break;
    }
    for (auto it = inFront.rbegin(); it != inFront.rend(); ++it)
        ::BringWindowToTop(*it);
}

void XMLWindow::SelectWindow() {
    if (!::IsWindow(mWindow)) return;
    ::ShowWindow(mWindow, SW_SHOW);
    HWND parent = ::GetParent(mWindow);
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // An MDI child is activated through its client window, so that the frame's active child
    // changes too; other windows go to the foreground call below.
    if (frame && parent && parent == frame->m_hWndMDIClient) {
        ::SendMessageW(parent, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
        return;
    }
    ::SetForegroundWindow(mWindow);
}

void XMLWindow::CloseWindow() {
    HideWindow();
    SetWindowKind(0);
}
