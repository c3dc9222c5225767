#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a group of layout objects; the views of its members lie in it.
class GroupLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// The builder added or removed member views.
    virtual void OnChildrenChanged() { ++mChildrenChanges; }
    int32_t GetChildrenChangeCount() const { return mChildrenChanges; }

private:
    int32_t mChildrenChanges{0};
};
