#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a group of layout objects; the views of its members lie in it.
class GroupLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
