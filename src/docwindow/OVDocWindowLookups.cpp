#include "docwindow/OVDocWindow.h"

#include "app/WindowList.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "platkit/XMLWindow.h"

Quarn::OVWindowModel* OVDocWindow::FindNextVisibleWindow() const {
    const XNWindowList list = XMLWindow::GetWindowList();
    for (auto it = XNWindowListBegin(list); it != XNWindowListEnd(list); ++it) {
        Quarn::OVWindowModel* model = WindowModelFromXMLWindow(*it, true);
        if (model && model != this && !model->IsMinimized() && !model->IsHidden()) return model;
    }
    return nullptr;
}

void OVDocWindow::ActivateWindowOrFront(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (document && !document->IsHidden()) {
        if (document->mController) document->mController->ActivatePlatformWindow();
        return;
    }
    if (XMLWindow* front = GetFrontAppWindow(false)) ShowWindowModelWindow(front);
}

bool OVDocWindow::IsChildCardWindowFront() const {
    return GetChildCardWindow() && GetChildCardWindow() == GetFrontWindowModel();
}

void OVDocWindow::RefreshVisibleWindows(bool) {
    for (XMLWindow* platform : XMLWindow::GetWindowList()) {
        auto* document = dynamic_cast<OVDocWindow*>(WindowModelFromXMLWindow(platform, true));
        if (document && document->mController && document->mController->IsPlatformWindowVisible())
            document->InvalidateRecordDisplay();
    }
}

bool OVDocWindow::IsFrontWindow() const {
    return GetFrontWindowModel() == this;
}

bool OVDocWindow::IsWindowActive() const {
    HWND window = GetPlatformWindow();
    return window && XMLWindow::GetHMDIActive() == window;
}

OVContentViewController* OVDocWindow::GetViewPartController(int32_t) const {
    // The auxiliary controllers (header, footer, navigation parts, column
    // headers) belong to the document view controller; until it makes them
    // every part kind is answered by the document view controller itself.
    return nullptr;
}
