#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"

/// The view of a portal: its rows show the related records. The rows and
/// their scrolling come with the portal views proper.
class PortalLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override {
        if (!GetSelfBlockView()) return nullptr;
        return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
    }
};
