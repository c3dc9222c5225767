#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/IOwningView.h"

/// Holds the views of the objects that lie on another object's view (a tab
/// panel's objects) and draws nothing of its own. It lies at its owner's
/// origin, so the views in it are placed as if in the owner.
class LayoutObjectViewContainerView : public BaseView, public IOwningView {
public:
    explicit LayoutObjectViewContainerView(IView& owner) : mOwner(owner.ID()) { SetDoesDrawContent(false); }
    IView* GetOwner() const override { return IView::ViewByIDIfExists(mOwner); }
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    ViewID mOwner;
};
