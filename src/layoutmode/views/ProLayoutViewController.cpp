#include "layoutmode/views/ProLayoutViewController.h"

#include "viewkit/CVComposite.h"

ProLayoutViewController::~ProLayoutViewController() {
    if (IView* view = GetLayoutView()) view->RemoveFromParent();
}

void ProLayoutViewController::MakeLayoutView(IView* documentView) {
    if (GetLayoutView() || !documentView) return;
    auto* view = new CVComposite;
    documentView->AddChild(view);
    // The document view holds the view from now on.
    view->Release();
    mLayoutViewID = view->ID();
}

IView* ProLayoutViewController::GetLayoutView() const {
    return IView::ViewByIDIfExists(mLayoutViewID);
}

void ProLayoutViewController::BuildViews() {}
