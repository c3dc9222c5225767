#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a button bar that holds buttons.
class SegmentedBarLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
