#pragma once

#include "layout/objects/LayoutObjectView.h"

/// The base of the views of tab and slide panels.
class PanelLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// Whether this panel is its control's panel in front.
    virtual bool IsFrontPanel() { return false; }
    /// Makes this panel the one in front, in its control's view and in the engine.
    virtual void BringToFront(bool /*keepFocus*/) {}
};
