#include "app/WindowList.h"

#include "win/AfxWin.h"

// Document windows do not exist yet: the platform window list holds none.
void ForEachEligibleWindowModel(const std::function<void(Quarn::OVWindowModel&)>&) {}
Quarn::OVWindowModel* GetVisibleActiveChildModel() {
    return nullptr;
}

CMDIChildWnd* FindMDIChildById(CMDIFrameWnd& frame, UINT id) {
    HWND client = frame.m_hWndMDIClient;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (static_cast<UINT>(GetWindowLongPtrW(child, GWLP_ID)) == id)
            return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child));
    }
    return nullptr;
}

// No document frame shows a card window yet.
bool ShowCardWindowOf(CMDIChildWnd&) {
    return false;
}
