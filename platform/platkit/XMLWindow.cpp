#include "platkit/XMLWindow.h"

#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <memory>
#include <unordered_map>

namespace {

struct WindowRecords {
    std::unordered_map<HWND, std::unique_ptr<XMLWindow>> records;
    Quarn::unistring documentClass;
    const CRuntimeClass* documentFrameClass{nullptr};
};

WindowRecords& Records() {
    static WindowRecords records;
    return records;
}

void AppendListed(HWND window, std::vector<XMLWindow*>& list) {
    if (Win::GetWindowKind(window) != 0) list.push_back(XMLWindow::GetWindowPtr(window));
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        AppendListed(child, list);
}

bool IsFrontCandidate(const XMLWindow* window) {
    const int kind = window->GetWindowKind();
    return kind != XMLWindow::kFloatingKind && kind != XMLWindow::kUtilityKind;
}

} // namespace

bool XMLWindow::InitWindows(const Quarn::unistring& className, const CRuntimeClass* frameClass) {
    WindowRecords& records = Records();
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

XMLWindow* XMLWindow::GetWindowPtr(HWND window) {
    if (!window || !::IsWindow(window)) return nullptr;
    auto& records = Records().records;
    auto& record = records[window];
    if (!record) record = std::make_unique<XMLWindow>(window);
    return record.get();
}

std::vector<XMLWindow*> XMLWindow::GetWindowList() {
    std::vector<XMLWindow*> list;
    for (HWND window : Win::GetTopLevelWindows())
        AppendListed(window, list);
    return list;
}

XMLWindow* XMLWindow::FrontWindow() {
    for (XMLWindow* window : GetWindowList()) {
        if (IsFrontCandidate(window)) return window;
    }
    return nullptr;
}

XMLWindow* XMLWindow::FrontWindowFocus() {
    const std::vector<XMLWindow*> list = GetWindowList();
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
