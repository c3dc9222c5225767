#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"

/// The view of a container field or a graphic object.
class ContainerLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override {
        if (!GetSelfBlockView()) return nullptr;
        return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
    }
};
