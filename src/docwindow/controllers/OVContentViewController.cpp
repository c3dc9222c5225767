/*
 * Connects a controller to the view it drives: finding the framework window that hosts it, scaling
 * it, testing screen points against it and drawing it.
 */
#include "docwindow/controllers/OVContentViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/IView.h"
#include "viewkit/PlatformViewWin.h"

// The cast gives null when the top-level view is another kind of host, and the result is then null
// too.
void* OVContentViewController::GetPlatformView() const {
    IView* view = GetView();
    auto* root = view ? dynamic_cast<TopLevelViewWin32*>(view->GetTopLevelView()) : nullptr;
    PlatformViewWin* platform = root ? root->GetPlatformView() : nullptr;
    return platform ? platform->GetCWnd() : nullptr;
}

void OVContentViewController::SetZoom(float zoom) {
    SetViewScale(GetView(), zoom, zoom);
}

bool OVContentViewController::ContainsPoint(Quarn::CoordPoint screenPoint) const {
    if (!GetView()) return false;
    return GetView()->GetVisibleBounds().Contains(GetLocalCoordinatesFromScreen(screenPoint));
}

Quarn::OVWindowModel* OVContentViewController::GetWindowModel() const {
    return mProxy ? &mProxy->GetWindow() : nullptr;
}

// DrawContent must stay between the two calls to draw inside the update.
void OVContentViewController::UpdateInRect(const Quarn::CoordRect& rect) {
    BeginUpdate(rect);
    DrawContent();
    EndUpdate();
}
