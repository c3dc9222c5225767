#include "layout/render/LayoutViewController.h"

#include "layout/window/DSDocWindow.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"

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

MultiRowViewBuilder* LayoutViewController::GetMultiRowViewBuilder() {
    if (!mMultiRowBuilder) GetOrCreateViewBuilder();
    return mMultiRowBuilder.get();
}

std::unique_ptr<MultiRowViewBuilder> LayoutViewController::MakeMultiRowViewBuilder() {
    DSDocWindow* window = GetWindowModel();
    return std::make_unique<MultiRowViewBuilder>(window, GetLayoutView(), GetObjectViewFactory(),
                                                 window ? window->GetRenderProxyManager() : nullptr);
}

IView* LayoutViewController::GetBackgroundHost() const {
    // Behind the layout view in the view that shows it, so that the backdrop
    // also fills what the window shows beside and below the layout.
    LayoutView* layoutView = GetLayoutView();
    if (ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr)
        if (IView* content = scrollView->GetContentView()) return content;
    return layoutView;
}

void LayoutViewController::BuildViews() {
    DSDocWindow* window = GetWindowModel();
    LayoutView* view = GetLayoutView();
    if (window && view && window->GetUserMode() == Quarn::DataEntryView::kPreviewMode) {
        // The page's paper takes the place of the layout's parts and rows.
        if (mMultiRowBuilder) mMultiRowBuilder->DropRows();
        view->RemoveAllChildren();
        window->BuildPreviewViews(*view);
        view->LayoutIfNeeded(true);
        view->NoteRebuild();
        view->SetLayoutKey(window->GetLayoutKey());
        view->NeedsDisplay();
        return;
    }
    LayoutViewBuilder* builder = GetOrCreateViewBuilder();
    // The rows of an earlier list or table view go before another builder fills the view.
    if (mMultiRowBuilder && builder != mMultiRowBuilder.get()) mMultiRowBuilder->DropRows();
    if (builder) builder->Build();
}
