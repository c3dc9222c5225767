#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ViewHitCollection.h"

/// The base of the views of tab and slide panels.
class PanelLayoutObjectView : public LayoutObjectView, public IViewHitCollector {
public:
    using LayoutObjectView::LayoutObjectView;

    /// The front panel is hit as any view is; a panel behind it offers only
    /// itself, so that nothing it holds is hit through the front panel.
    void CollectViewsHit(IView& root, const Quarn::CoordRect& rect, IViewHitVisitor& visitor, ViewHitMode mode,
                         std::vector<IView*>& out) override;

    /// Whether this panel is its control's panel in front.
    virtual bool IsFrontPanel() { return false; }
    /// Makes this panel the one in front, in its control's view and in the engine.
    virtual void BringToFront(bool /*keepFocus*/) {}
};
