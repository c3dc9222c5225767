#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/ViewGeometryObservers.h"

/// Marks keyboard focus on an object view that has no focus look of its own:
/// three lines (black, white, then a wider black) just inside its bounds,
/// which follow the bounds of the view it marks. It takes no mouse events.
class FocusRingView : public BaseBackedView, public IViewGeometryObserver {
public:
    /// Makes a ring over the view (auto-released), framed to its bounds,
    /// following its geometry, in front of its children.
    static FocusRingView* AttachTo(IView& view);
    /// Stops following the view and takes the ring away.
    void Detach();

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void OnObservedViewGeometryChange(IView* view) override;
    /// The ring is drawn afresh each time: it is three strokes.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    ViewID mObserved{0};
};
