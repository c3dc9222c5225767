#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a slide control.
class DotLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
