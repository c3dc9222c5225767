#pragma once

#include "layout/objects/ExternalLayoutObjectView.h"
#include "viewkit/BaseView.h"
#include "viewkit/ViewGeometryObservers.h"

/// The program's view of interactive containers, web viewers and charts: it
/// picks the child (the browser control's view for web viewers and
/// interactive containers, the chart for charts), gives the child's tip at
/// the pointer, and reloads an interactive container whose row in a list
/// with alternating row styles changes between even and odd.
class ProExternalLayoutObjectView : public ExternalLayoutObjectView {
public:
    using ExternalLayoutObjectView::ExternalLayoutObjectView;

    bool OnMouseMove(const ViewEvent& event) override;
    /// The child's tip at the last pointer position, else the object's own.
    Quarn::unistring GetToolTipText(Quarn::CoordPoint point) const override;
    using ExternalLayoutObjectView::HandleViewMessage;
    void HandleViewMessage(uint64_t message, bool posted) override;
    /// Reloads an interactive container in a list or table row whose part
    /// alternates row styles, when the row's parity differs from the last
    /// reload's, or always when `force`.
    void RefreshForRowParity(bool force);

    Quarn::CoordPoint GetLastMousePoint() const { return mLastMouse; }

protected:
    ExternalChildView* CreateChildView() override;

private:
    Quarn::CoordPoint mLastMouse{-1, -1};
    bool mEvenRow{false};
};

/// The black one-point ring round a chart that has the focus on a classic
/// theme, inside the chart's borders; it follows the chart's geometry.
class ChartFocusRingView : public BaseBackedView, public IViewGeometryObserver {
public:
    IView* HitTest(Quarn::CoordPoint /*point*/) override { return nullptr; }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void OnObservedViewGeometryChange(IView* view) override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

    /// The chart view's bounds less its box's border widths on each side.
    static Quarn::CoordRect RingBoundsFor(LayoutObjectView& chart);
};
