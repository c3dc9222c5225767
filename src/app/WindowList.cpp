/*
 * Finds document windows among the children of the main frame's MDI client and gives out their
 * models or platform windows. The walks follow the platform's z-order, so the first match is the
 * frontmost. Nothing is cached: each call asks the platform again, and without an MDI main frame
 * the lookups find nothing.
 */
#include "app/WindowList.h"

#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "win/AfxWin.h"

namespace {

CMDIFrameWnd* MainFrame() {
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

// The document windows of the main frame's MDI client, front first.
std::vector<OVDocFrameWnd*> DocumentFrames() {
    std::vector<OVDocFrameWnd*> frames;
    CMDIFrameWnd* main = MainFrame();
    if (!main) return frames;
    for (HWND child = GetWindow(main->m_hWndMDIClient, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // Children without a permanent window object, and frames without a document window, are
        // passed over.
        if (auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(child));
            frame && frame->GetDocWindow())
            frames.push_back(frame);
    }
    return frames;
}

} // namespace

// The list is complete before the first action runs, so an action may reorder windows but must not
// destroy a frame still to come.
void ForEachEligibleWindowModel(const std::function<void(Quarn::OVWindowModel&)>& action) {
    for (OVDocFrameWnd* frame : DocumentFrames())
        action(*frame->GetDocWindow());
}

Quarn::OVWindowModel* GetVisibleActiveChildModel() {
    CMDIFrameWnd* main = MainFrame();
    auto* active = main ? dynamic_cast<OVDocFrameWnd*>(main->MDIGetActive()) : nullptr;
    // The active child may be hidden, and then counts as none.
    if (!active || !active->GetDocWindow() || !IsWindowVisible(active->GetSafeHwnd())) return nullptr;
    return active->GetDocWindow();
}

Quarn::OVWindowModel* GetFrontWindowModel() {
    for (OVDocFrameWnd* frame : DocumentFrames()) {
        if (IsWindowVisible(frame->GetSafeHwnd())) return frame->GetDocWindow();
    }
    return nullptr;
}

HWND GetPlatformWindowOf(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    return document ? document->GetPlatformWindow() : nullptr;
}

CMDIChildWnd* FindMDIChildById(CMDIFrameWnd& frame, UINT id) {
    HWND client = frame.m_hWndMDIClient;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The first child with the id decides, even if the cast then gives null.
        if (static_cast<UINT>(GetWindowLongPtrW(child, GWLP_ID)) == id)
            return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child));
    }
    return nullptr;
}

bool ShowCardWindowOf(CMDIChildWnd& child) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(&child);
    Quarn::OVWindowModel* card =
        frame && frame->GetDocWindow() ? frame->GetDocWindow()->GetChildCardWindow() : nullptr;
    // A null card gives a null handle, so one test covers every missing step.
    HWND window = GetPlatformWindowOf(card);
    if (!window) return false;
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
    return true;
}
