#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a popover: shown over the layout while its button holds it
/// open, it belongs to the button's view.
class PopoverLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    void SetButtonView(LayoutObjectView* buttonView) { mButtonView = buttonView ? buttonView->ID() : 0; }
    LayoutObjectView* GetButtonView() const;

private:
    ViewID mButtonView{0};
};
