#include "docwindow/auxviews/CVContentView.h"

#include "docwindow/controllers/OVContentViewController.h"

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
    if (auto* content = dynamic_cast<CVContentView*>(view)) content->SetScale({sx, sy});
}
