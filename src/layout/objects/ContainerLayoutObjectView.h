#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a container field or a graphic object.
class ContainerLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
