#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a group of layout objects; the views of its members lie in it.
class GroupLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// The builder added or removed member views.
    virtual void OnChildrenChanged() { ++mChildrenChanges; }
    int32_t GetChildrenChangeCount() const { return mChildrenChanges; }

    /// In layout mode, the badges of this group and of the enclosing groups
    /// whose badges hang from the same point: an inner object's badges start
    /// left of them all.
    virtual int32_t GetBadgeStackCount();
    /// The badge views among the children come to the front, in child order.
    virtual void BringBadgeViewsToFront();

private:
    int32_t mChildrenChanges{0};
};
