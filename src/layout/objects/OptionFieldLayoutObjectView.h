#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a field shown as check boxes or radio buttons.
class OptionFieldLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// Its boxes follow the choices shown: never kept as a picture.
    bool CanCacheImage() override { return false; }
};
