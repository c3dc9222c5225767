#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a button, a popover button or a button of a button bar.
class ButtonLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
