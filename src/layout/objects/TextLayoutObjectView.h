#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a text object.
class TextLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
