#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a tab control.
class TabLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
