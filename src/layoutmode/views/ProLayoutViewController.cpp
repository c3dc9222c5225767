#include "layoutmode/views/ProLayoutViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ClickRouting.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/render/LayoutView.h"
#include "viewkit/EventSystem.h"

ProLayoutViewController::ProLayoutViewController(OVDocWindow& window)
    : mWindow(window),
      mFactory(std::make_unique<ProLayoutObjectViewFactory>(&GetSharedControlViewFactory())) {}

ProLayoutViewController::~ProLayoutViewController() {
    // The window's views go with it.
    if (IView* view = GetLayoutView(); view && view->GetParent()) view->RemoveFromParent();
}

void ProLayoutViewController::MakeLayoutView(IView* documentView) {
    if (GetLayoutView() || !documentView) return;
    CreateLayoutView(documentView);
}

bool ProLayoutViewController::IsInUpdatePass() const {
    return GetLayoutView() && GetLayoutView()->IsInUpdate();
}

void ProLayoutViewController::SetInUpdatePass(bool on) {
    if (LayoutView* view = GetLayoutView()) view->SetInUpdate(on);
}

IView* ProLayoutViewController::GetActiveObjectView() const {
    const DocViewController* docViewController = mWindow.GetDocViewController();
    return docViewController ? docViewController->GetActiveObjectView() : nullptr;
}

IPlatformControlViewFactory* ProLayoutViewController::GetControlViewFactory() const {
    return &GetSharedControlViewFactory();
}

DSDocWindow* ProLayoutViewController::GetWindowModel() const {
    return &mWindow;
}

SelectionViewManager* ProLayoutViewController::GetSelectionViewManager() const {
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode) return nullptr;
    // The document view controller makes and keeps the window's layout-mode views.
    const DocViewController* docViewController = mWindow.GetDocViewController();
    return docViewController ? docViewController->GetSelectionViewManager() : nullptr;
}

LayoutViewBuilder* ProLayoutViewController::GetOrCreateViewBuilder() {
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode)
        return LayoutViewController::GetOrCreateViewBuilder();
    if (!mDesignModeBuilder)
        mDesignModeBuilder = std::make_unique<DesignModeLayoutViewBuilder>(
            &mWindow, GetLayoutView(), mFactory.get(), mWindow.GetRenderProxyManager());
    return mDesignModeBuilder.get();
}

void ProLayoutViewController::OnMouseDown(const ViewEvent& event) {
    (void)EnterClickedObject(mWindow, EventSystem::GetPressedView(), event);
}
