#pragma once

#include "layout/objects/PanelLayoutObjectView.h"

/// The view of one panel of a slide control.
class DotPanelLayoutObjectView : public PanelLayoutObjectView {
public:
    using PanelLayoutObjectView::PanelLayoutObjectView;
};
