#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of an interactive container, a web viewer or a chart.
class ExternalLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
