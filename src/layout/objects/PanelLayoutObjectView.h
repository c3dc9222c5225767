#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The base of the views of tab and slide panels.
class PanelLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
