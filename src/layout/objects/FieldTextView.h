#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The view of a field shown as text: an edit box, a list or a calendar.
class FieldTextView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
};
