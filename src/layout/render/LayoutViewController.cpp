#include "layout/render/LayoutViewController.h"

#include "docwindow/DSDocWindow.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"

LayoutViewController::~LayoutViewController() {
    if (mLayoutView) mLayoutView->ClearController();
    mFormBuilder.reset();
    mMultiRowBuilder.reset();
    mLayoutView = nullptr;
}

LayoutView* LayoutViewController::CreateLayoutView(IView* parent) {
    auto* view = new LayoutView;
    mLayoutView = view;
    // The controller's reference is the one kept; the creator's goes.
    view->Release();
    view->Initialize(GetWindowModel(), this);
    if (parent) parent->AddChild(view);
    return view;
}

LayoutViewBuilder* LayoutViewController::GetOrCreateViewBuilder() {
    DSDocWindow* window = GetWindowModel();
    LayoutObjectViewFactory* factory = GetObjectViewFactory();
    if (!window || !factory) return nullptr;
    if (!window->IsMultiRowView()) {
        if (!mFormBuilder)
            mFormBuilder = std::make_unique<LayoutViewBuilder>(window, GetLayoutView(), factory,
                                                               window->GetRenderProxyManager());
        return mFormBuilder.get();
    }
    if (!mMultiRowBuilder) mMultiRowBuilder = MakeMultiRowViewBuilder();
    return mMultiRowBuilder.get();
}

LayoutViewBuilder* LayoutViewController::GetMultiRowViewBuilder() {
    if (!mMultiRowBuilder) GetOrCreateViewBuilder();
    return mMultiRowBuilder.get();
}

std::unique_ptr<LayoutViewBuilder> LayoutViewController::MakeMultiRowViewBuilder() {
    // The rows of list and table view come with the row builder; until then
    // those views show the current record as form view does.
    DSDocWindow* window = GetWindowModel();
    return std::make_unique<LayoutViewBuilder>(window, GetLayoutView(), GetObjectViewFactory(),
                                               window ? window->GetRenderProxyManager() : nullptr);
}

IView* LayoutViewController::GetBackgroundHost() const {
    return GetLayoutView();
}

void LayoutViewController::BuildViews() {
    if (LayoutViewBuilder* builder = GetOrCreateViewBuilder()) builder->Build();
}
