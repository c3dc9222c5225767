/*
 * Frames a view with a focus ring that is refitted whenever that view reports a geometry change,
 * and holds the view by ID, not by pointer.
 */
#include "layout/objects/FocusRingView.h"

#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

using Quarn::CoordRect;

FocusRingView* FocusRingView::AttachTo(IView& view) {
    auto* ring = new FocusRingView;
    Viewkit::AutoReleaseView(ring);
    ring->SetFrame(view.GetBounds());
    ring->mObserved = view.ID();
    BaseViewGeometry::ObserveGeometryChanges(&view, ring);
    view.AddChild(ring);
    view.BringChildViewToFront(ring);
    return ring;
}

void FocusRingView::Detach() {
    // The lookup gives null once the marked view is gone, so there is then nothing to stop
    // observing.
    if (IView* observed = IView::ViewByIDIfExists(mObserved))
        BaseViewGeometry::StopObservingGeometryChanges(observed, this);
    mObserved = 0;
    if (GetParent()) RemoveFromParent();
}

IView* FocusRingView::HitTest(Quarn::CoordPoint) {
    return nullptr;
}

void FocusRingView::OnObservedViewGeometryChange(IView* view) {
    if (view) SetFrame(view->GetBounds());
}

void FocusRingView::DrawView(IGraphics& graphics, const CoordRect&) {
    graphics.SaveState();
    // With strokes centred on their rectangles, the lines abut: the first covers 0 to 1 from the
    // edge, the white 1 to 2, and the last, centred at 3, covers 2 to 4.
    CoordRect ring = GetBounds().Inset(0.5, 0.5);
    graphics.SetStrokeColor(igColor::kBlack);
    graphics.SetStrokeWidth(1);
    graphics.StrokeRect(ring);
    ring = ring.Inset(1, 1);
    graphics.SetStrokeColor(igColor::kWhite);
    graphics.StrokeRect(ring);
    graphics.SetStrokeColor(igColor::kBlack);
    ring = ring.Inset(1.5, 1.5);
    graphics.SetStrokeWidth(2);
    graphics.StrokeRect(ring);
    graphics.RestoreState();
}
