#pragma once

#include "layout/objects/PanelLayoutObjectView.h"

/// The view of one panel of a tab control.
class TabPanelLayoutObjectView : public PanelLayoutObjectView {
public:
    using PanelLayoutObjectView::PanelLayoutObjectView;
};
