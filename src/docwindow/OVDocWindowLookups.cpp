/*
 * Answers which window is next, front or active, and which controller is in charge of a part of
 * the layout. Window questions go through the platform's window list or its front and active
 * window, and the results are turned back into window models. Part questions depend on the mode
 * and the view style: an object is first traced to its part type, and that type then picks the
 * controller.
 */
#include "docwindow/OVDocWindow.h"

#include "docwindow/DocWindowServices.h"
#include "docwindow/WindowList.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "ovengine/LayoutPart.h"
#include "platkit/XMLWindow.h"

// Takes the first window in list order that is neither this one, minimized nor hidden; null if
// there is none.
Quarn::OVWindowModel* OVDocWindow::FindNextVisibleWindow() const {
    const XNWindowList list = XMLWindow::GetWindowList();
    for (auto it = XNWindowListBegin(list); it != XNWindowListEnd(list); ++it) {
        Quarn::OVWindowModel* model = WindowModelFromXMLWindow(*it, true);
        if (model && model != this && !model->IsMinimized() && !model->IsHidden()) return model;
    }
    return nullptr;
}

// A hidden, null or non-document window falls through to the front application window instead.
void OVDocWindow::ActivateWindowOrFront(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (document && !document->IsHidden()) {
        if (document->mController) document->mController->ActivatePlatformWindow();
        return;
    }
    if (XMLWindow* front = GetFrontAppWindow(false)) ShowWindowModelWindow(front);
}

bool OVDocWindow::IsChildCardWindowFront() const {
    // The first test matters: without a card and without a front window, two nulls would compare
    // equal.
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

OVContentViewController* OVDocWindow::GetViewPartController(int32_t partKind) const {
    DocViewController* controller = GetDocViewController();
    if (!controller) return nullptr;
    const int32_t mode = GetUserMode();
    // Only browse and find mode have separate controllers for parts; elsewhere the document's
    // controller answers for each part.
    if (mode != kBrowseMode && mode != kFindMode) return controller;
    const bool multiRow = IsMultiRowView();
    switch (partKind) {
    case Quarn::LayoutPart::kHeaderPart:
        if (IsTableView()) return controller->GetTableHeaderController();
        if (multiRow) return controller->GetHeaderController();
        return controller;
    case Quarn::LayoutPart::kFooterPart:
        if (multiRow) return controller->GetFooterController();
        return controller;
    case kColumnHeaderPartKind:
        if (IsTableView()) return controller->GetTableHeaderController()->GetColumnHeaderController();
        // Rows outside table view have no column headers, so callers must expect null here.
        return multiRow ? nullptr : controller;
    case Quarn::LayoutPart::kTopNavPart:
        return controller->GetTopNavPartController();
    case Quarn::LayoutPart::kBottomNavPart:
        return controller->GetBottomNavPartController();
    default:
        return controller;
    }
}

OVContentViewController* OVDocWindow::GetViewPartControllerForObject(const Quarn::LayoutObject& object) const {
    const int32_t kind = FindOwningViewPartType(object);
    return kind == kNoViewPart ? nullptr : GetViewPartController(kind);
}
