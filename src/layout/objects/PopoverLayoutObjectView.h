#pragma once

#include "layout/objects/LayoutObjectView.h"

class ScrollView;

/// The view of a popover: shown over the layout while its button holds it
/// open, it belongs to the button's view.
class PopoverLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    void SetButtonView(LayoutObjectView* buttonView) { mButtonView = buttonView ? buttonView->ID() : 0; }
    LayoutObjectView* GetButtonView() const;
    /// The scroll view that holds the popover's contents; none before they are built.
    ScrollView* GetScrollView() const;

private:
    ViewID mButtonView{0};
};
