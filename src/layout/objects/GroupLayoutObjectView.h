#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "viewkit/IEventPriorityView.h"

/// The view of a group of layout objects; the views of its members lie in it.
class GroupLayoutObjectView : public LayoutObjectView, public IEventPriorityView {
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

    /// The group draws nothing of its own; it notes whether it holds just one line.
    void InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior, ILayoutObjectViewDelegate* delegate,
                          LayoutObjectRenderProxyManager* manager) override;
    /// Only its members are hit: a point between them misses the group.
    IView* HitTest(Quarn::CoordPoint point) override;
    /// A group of one line is as wide and high as its line.
    Quarn::CoordRect GetCachedFrame() override;
    /// What its members draw: a line on the group's edge strokes across it.
    Quarn::CoordRect GetDisplayRect() override;
    bool IsSingleLineGroup() const { return mSingleLine; }
    /// A group that acts as one button takes the events aimed at its members
    /// first, except in layout mode, where its members are edited one by one.
    bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) override;

private:
    int32_t mChildrenChanges{0};
    bool mSingleLine{false};
};
