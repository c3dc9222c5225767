#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a line, rectangle, rounded rectangle or oval.
class ShapeLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
