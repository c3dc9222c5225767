#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of an object this client does not show as its own kind.
class UnsupportedLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
