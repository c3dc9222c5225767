#include "docwindow/auxviews/CVContentView.h"

#include "docwindow/controllers/OVContentViewController.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "win/WinToolTip.h"

void CVContentView::Init(bool) {
    mInitFlag = false;
}

void CVContentView::SetTextInputTarget(OVDocWindowProxy* proxy, OVContentViewController* controller) {
    mProxy = proxy;
    mContentController = controller;
}

void CVContentView::DrawView(IGraphics&, const Quarn::CoordRect& dirty) {
    if (mContentController) mContentController->UpdateInRect(dirty);
}

void SetViewScale(IView* view, double sx, double sy) {
    if (!view) return;
    ViewAffineTransform transform = view->GetAffineTransform();
    transform.sx = sx;
    transform.sy = sy;
    view->SetAffineTransform(transform);
}

void ShowTrackingToolTip(const Quarn::unistring& text, IView* view, Quarn::CoordPoint point) {
    auto* top = view ? dynamic_cast<TopLevelViewWin32*>(view->GetTopLevelView()) : nullptr;
    if (top) top->ShowTrackingToolTip(text, view->ConvertPointToView(point, top));
}

void HideTrackingToolTip() {
    Win::HideTrackingToolTip();
}
