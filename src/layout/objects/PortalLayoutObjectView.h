#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a portal: its rows show the related records. The rows and
/// their scrolling come with the portal views proper.
class PortalLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
