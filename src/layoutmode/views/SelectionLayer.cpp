/*
 * Draws the selection's resize and gradient knobs, the marquee and the edge feedback, and turns
 * mouse input on the knobs into delegate calls. SetSource has to come first, because it builds the
 * knobs; UpdateKnobs then asks the source where they go and attaches or detaches them as child
 * views. Presses, drag steps and releases run from a knob to its delegate: resize knobs report
 * positions in the delegate's event view, gradient knobs report distances in their parent's
 * coordinates.
 */
#include "layoutmode/views/SelectionLayer.h"

#include "constants/ColourPalette.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

// Each mirroring looks the index up in a table of swapped positions. Mirrored both ways, knob 0
// becomes 2 and then 7, the opposite corner, while knob 3 becomes 4 and stays 4. An index outside
// 0 to 7, such as -1, comes back unchanged.
int32_t MirrorKnobIndex(int32_t index, bool horizontally, bool vertically) {
    if (horizontally) {
        static constexpr int32_t kAcross[] = {2, 1, 0, 4, 3, 7, 6, 5};
        if (index >= 0 && index < 8) index = kAcross[index];
    }
    if (vertically) {
        static constexpr int32_t kDown[] = {5, 6, 7, 3, 4, 0, 1, 2};
        if (index >= 0 && index < 8) index = kDown[index];
    }
    return index;
}

bool IsCornerKnob(int32_t index) {
    return index == 0 || index == 2 || index == 5 || index == 7;
}

// Besides the left-hand knobs this takes in 1 and 6, the top and bottom ones, which move neither
// side edge.
bool KnobKeepsRightEdge(int32_t index) {
    return index == 0 || index == 1 || index == 3 || index == 5 || index == 6;
}

// The range covers the top row, 0 to 2, and the side knobs 3 and 4, which move neither the top nor
// the bottom.
bool KnobKeepsBottomEdge(int32_t index) {
    return index >= 0 && index <= 4;
}

namespace {

// Callers divide 1 by this to get a line that stays equally thin at any zoom: a scale of 2 gives a
// width of 0.5. A scale of zero or less becomes 1, which keeps that division finite.
double ScaleOf(const IView& view) {
    const Quarn::CoordSize scale = view.GetScaleToTopLevel();
    return scale.width > 0 ? double(scale.width) : 1.0;
}

} // namespace

// The knobs ------------------------------------------------------------------------------

void SelectionKnobView::SetHighlighted(bool on) {
    // SetHighlightedKnob calls this on every knob, so this test limits the redraw to the knobs
    // whose mark really changes.
    if (mHighlighted == on) return;
    mHighlighted = on;
    NeedsDisplay();
}

IView* SelectionKnobView::HitTest(CoordPoint point) {
    // A disabled knob reports no hit, which lets the search go on to whatever else lies at that
    // point.
    if (mDelegate && mDelegate->IsKnobDisabled(*this)) return nullptr;
    return DragHandlerView::HitTest(point);
}

void SelectionKnobView::DrawView(IGraphics& graphics, const CoordRect&) {
    const double width = 1 / ScaleOf(*this);
    // A stroke is centred on its path, so moving the box in by half a normal line keeps that line
    // within the bounds: 0.25 on each side for a width of 0.5.
    const CoordRect box = GetBounds().Inset(width / 2, width / 2);
    graphics.SetStrokeWidth(mHighlighted ? 2 * width : width);
    graphics.SetStrokeColor(mHighlighted ? igColor{0.1f, 0.4f, 0.9f, 1} : igColor::kBlack);
    if (mStyle == kCrossed) {
        // A locked selection shows where its knobs would be, and that they do nothing.
        graphics.StrokeLine(box.Origin(), {box.Right(), box.Bottom()});
        graphics.StrokeLine({box.Right(), box.y}, {box.x, box.Bottom()});
        return;
    }
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect(box);
    graphics.StrokeRect(box);
}

CoordPoint SelectionKnobView::ToEventView(CoordPoint point) {
    // Without a delegate or an event view the point stays in the knob's own coordinates.
    IView* target = mDelegate ? mDelegate->GetKnobEventView() : nullptr;
    return target ? ConvertPointToView(point, target) : point;
}

bool SelectionKnobView::OnMouseDown(const ViewEvent& event) {
    if (!mDelegate || mDelegate->IsKnobDisabled(*this)) return false;
    DragHandlerView::OnMouseDown(event);
    // A press is not yet a drag. The flag stays false until the first TrackDrag, which is how
    // OnMouseUp tells a plain click from a drag.
    mDragging = false;
    mDelegate->OnKnobMouseDown(*this, ToEventView(event.location));
    return true;
}

bool SelectionKnobView::TrackDrag(CoordPoint start, CoordPoint current, uint64_t modifiers) {
    if (!mDelegate) return false;
    // The knob moves with the selection: the points are taken into the event
    // view at once, while they still mean what the pointer meant.
    mDragging = true;
    mDragStart = ToEventView(start);
    // Both points are kept as fields so that OnModifiersChanged can repeat the last step with new
    // modifiers and OnMouseUp can report where the drag began.
    mDragCurrent = ToEventView(current);
    mDelegate->OnKnobDrag(*this, mDragStart, mDragCurrent, modifiers);
    return true;
}

bool SelectionKnobView::OnModifiersChanged(const ViewEvent& event) {
    DragHandlerView::OnModifiersChanged(event);
    // A constraint switches on or off without the mouse moving.
    if (mDragging && mDelegate) mDelegate->OnKnobDrag(*this, mDragStart, mDragCurrent, event.modifiers);
    return mDragging;
}

bool SelectionKnobView::OnMouseUp(const ViewEvent& event) {
    DragHandlerView::OnMouseUp(event);
    if (!mDelegate) return false;
    const CoordPoint location = ToEventView(event.location);
    // After a click without a drag, start and release are the same point, so the delegate sees a
    // distance of zero.
    const CoordPoint start = mDragging ? mDragStart : location;
    mDragging = false;
    mDelegate->OnKnobMouseUp(this, start, location, event.modifiers);
    return true;
}

// The gradient knobs ---------------------------------------------------------------------

void GradientAngleKnobView::DrawView(IGraphics& graphics, const CoordRect&) {
    const double width = 1 / ScaleOf(*this);
    const CoordRect box = GetBounds().Inset(width / 2, width / 2);
    // A disc, told apart from the square resize knobs at a glance; the end
    // knob shows a white centre so that the two ends can be told apart.
    const double k = 0.5523; // a quarter circle's control distance
    const double rx = double(box.width) / 2, ry = double(box.height) / 2;
    const double cx = double(box.x) + rx, cy = double(box.y) + ry;
    // Traces an ellipse with the given radii around the centre as four Bézier quarters, starting
    // and ending at its rightmost point. Each call begins a new path, so the fill, the stroke and
    // the centre each build their own.
    const auto ellipse = [&](double sx, double sy) {
        graphics.BeginPath();
        graphics.MoveToPoint({cx + sx, cy});
        graphics.AddCurveToPoint({cx + sx, cy + k * sy}, {cx + k * sx, cy + sy}, {cx, cy + sy});
        graphics.AddCurveToPoint({cx - k * sx, cy + sy}, {cx - sx, cy + k * sy}, {cx - sx, cy});
        graphics.AddCurveToPoint({cx - sx, cy - k * sy}, {cx - k * sx, cy - sy}, {cx, cy - sy});
        graphics.AddCurveToPoint({cx + k * sx, cy - sy}, {cx + sx, cy - k * sy}, {cx + sx, cy});
        graphics.ClosePath();
    };
    graphics.SetFillColor(kGradientKnobFillColor);
    ellipse(rx, ry);
    graphics.FillPath();
    graphics.SetStrokeWidth(width);
    graphics.SetStrokeColor(kGradientKnobStrokeColor);
    ellipse(rx, ry);
    graphics.StrokePath();
    if (!mStart) {
        graphics.SetFillColor(igColor::kWhite);
        // The centre has two fifths of the disc's radius: 1.8 for a radius of 4.5.
        ellipse(rx / 2.5, ry / 2.5);
        graphics.FillPath();
    }
}

CoordPoint GradientAngleKnobView::ToParent(CoordPoint point) const {
    return GetParent() ? ConvertPointToView(point, GetParent()) : point;
}

bool GradientAngleKnobView::OnMouseDown(const ViewEvent& event) {
    if (!mDelegate || event.button != ViewEvent::kLeftButton) return false;
    DragHandlerView::OnMouseDown(event);
    mPressed = true;
    // The starting point for the first step's distance, taken in the parent's coordinates because
    // the knob's own move along with it.
    mLast = ToParent(event.location);
    mDelegate->OnGradientKnobPress(*this);
    return true;
}

bool GradientAngleKnobView::TrackDrag(CoordPoint, CoordPoint current, uint64_t) {
    if (!mDelegate || !mPressed) return false;
    // Each step hands on the distance since the one before: the knob has
    // moved under the pointer meanwhile.
    const CoordPoint now = ToParent(current);
    // With the pointer at x 10, then 14, then 15, the steps hand on 4 and 1, which add up to the
    // whole move of 5. A step without movement is not reported.
    const CoordPoint delta{double(now.x) - double(mLast.x), double(now.y) - double(mLast.y)};
    mLast = now;
    if (delta.x != 0 || delta.y != 0) mDelegate->OnGradientKnobDrag(*this, delta);
    return true;
}

void GradientAngleKnobView::EndDrag() {
    // Both the mouse-up and the end of tracking lead here. The flag is cleared before the delegate
    // is called, so one press gives no more than one release.
    if (!mPressed) return;
    mPressed = false;
    if (mDelegate) mDelegate->OnGradientKnobRelease(*this);
}

bool GradientAngleKnobView::OnMouseUp(const ViewEvent& event) {
    DragHandlerView::OnMouseUp(event);
    const bool pressed = mPressed;
    EndDrag();
    return pressed;
}

void GradientAngleKnobView::OnEndMouseTracking() {
    DragHandlerView::OnEndMouseTracking();
    // A lost capture ends the drag where it stands.
    EndDrag();
}

// The layer ------------------------------------------------------------------------------

SelectionLayer::SelectionLayer() : LayoutModeLayer(kSelectionLayer) {
    SetDoesDrawContent(true);
}

SelectionLayer::~SelectionLayer() {
    ReleaseKnobs();
}

void SelectionLayer::ReleaseKnobs() {
    for (SelectionKnobView* knob : mKnobs) {
        // The knob is detached from its parent before the layer gives up the reference it has held
        // since creating it.
        knob->RemoveFromParent();
        knob->Release();
    }
    mKnobs.clear();
    for (GradientAngleKnobView*& knob : mGradientKnobs) {
        if (!knob) continue;
        knob->RemoveFromParent();
        knob->Release();
        knob = nullptr;
    }
}

void SelectionLayer::SetSource(ISelectionLayerSource* source, ISelectionKnobViewDelegate* delegate,
                               IGradientAngleKnobViewDelegate* gradientDelegate) {
    mSource = source;
    // Dropping the old knobs first allows a second call with another source or delegate. The new
    // ones have no parent, and so stay off screen, until UpdateKnobs adds them.
    ReleaseKnobs();
    for (int32_t index = 0; index < 8; ++index) {
        auto* knob = new SelectionKnobView;
        knob->SetDelegate(delegate);
        knob->SetIndex(index);
        mKnobs.push_back(knob);
    }
    if (!gradientDelegate) return;
    for (const bool start : {true, false}) {
        auto* knob = new GradientAngleKnobView(start);
        knob->SetDelegate(gradientDelegate);
        mGradientKnobs[start ? 0 : 1] = knob;
    }
}

void SelectionLayer::UpdateKnobs() {
    if (!mSource) return;
    const bool shown = mSource->AreKnobsShown();
    CoordRect damage;
    for (SelectionKnobView* knob : mKnobs) {
        // The old frame is collected before SetFrame replaces it, and the new one after, so that
        // the knob is erased where it was and drawn where it goes.
        damage = damage.IsEmpty() ? knob->GetFrame() : damage.Union(knob->GetFrame());
        if (!shown) {
            if (knob->GetParent()) knob->RemoveFromParent();
            continue;
        }
        const SelectionKnobRecord record = mSource->GetKnobRecord(knob->GetIndex());
        knob->SetFrame(record.rect);
        knob->SetStyle(record.crossed ? SelectionKnobView::kCrossed : SelectionKnobView::kNormal);
        knob->SetVisible(record.visible);
        // A knob that is already a child is not added again, which leaves the order of the
        // children as it was.
        if (knob->GetParent() != this) AddChild(knob);
        damage = damage.IsEmpty() ? record.rect : damage.Union(record.rect);
    }
    // The gradient knobs lie above the resize knobs: added after them.
    for (GradientAngleKnobView* knob : mGradientKnobs) {
        if (!knob) continue;
        damage = damage.IsEmpty() ? knob->GetFrame() : damage.Union(knob->GetFrame());
        // Hidden knobs and a selection without a gradient both come out as an empty rectangle, so
        // a single test detaches the knob in either case.
        const CoordRect rect = shown ? mSource->GetGradientKnobRect(knob->IsStart()) : CoordRect{};
        if (rect.IsEmpty()) {
            if (knob->GetParent()) knob->RemoveFromParent();
            continue;
        }
        knob->SetFrame(rect);
        if (knob->GetParent() != this) AddChild(knob);
        damage = damage.IsEmpty() ? rect : damage.Union(rect);
    }
    if (!damage.IsEmpty()) NeedsDisplayInRect(damage.Inset(-1, -1));
}

void SelectionLayer::SetMarqueeRect(const CoordRect& rect, uint64_t modifiers) {
    // The damage covers the old and the new marquee together, or just the one that is not empty
    // when the marquee appears or goes away. If both are empty, nothing is redrawn.
    const CoordRect damage = mMarquee.IsEmpty() ? rect : rect.IsEmpty() ? mMarquee : mMarquee.Union(rect);
    mMarquee = rect;
    mModifiers = modifiers;
    if (!damage.IsEmpty()) NeedsDisplayInRect(damage.Inset(-1, -1));
}

bool SelectionLayer::SetEdgeFeedback(const CoordRect& edges, const CoordRect& outline, int32_t mask) {
    // Position and size are rounded separately: x 10.4 with width 20.6 becomes x 10 with width 21.
    const auto whole = [](const CoordRect& r) {
        return CoordRect{std::round(double(r.x)), std::round(double(r.y)), std::round(double(r.width)),
                         std::round(double(r.height))};
    };
    mEdgeRect = whole(edges);
    mOutlineRect = whole(outline);
    mEdgeMask = mask;
    NeedsDisplay();
    // The result is judged on the rectangles as passed in, before rounding. The feedback is stored
    // and a redraw requested even when it is false.
    return !(edges == CoordRect{}) && !(outline == CoordRect{});
}

void SelectionLayer::SetHighlightedKnob(int32_t index) {
    for (SelectionKnobView* knob : mKnobs)
        knob->SetHighlighted(knob->GetIndex() == index);
}

// Children are asked from the last added to the first, so a gradient knob wins over a resize knob
// it covers.
IView* SelectionLayer::HitTest(CoordPoint point) {
    // Only the knobs take clicks; everything else reaches the objects below.
    for (auto it = GetChildren().rbegin(); it != GetChildren().rend(); ++it)
        if (IView* hit = (*it)->HitTest((*it)->ConvertPointFromParent(point))) return hit;
    return nullptr;
}

void SelectionLayer::DrawView(IGraphics& graphics, const CoordRect&) {
    const double width = 1 / ScaleOf(*this);
    graphics.SetStrokeWidth(width);
    graphics.SetStrokeColor(igColor::kBlack);
    if (!(mMarquee == CoordRect{})) {
        const bool dark = (mModifiers & 0x4) != 0;
        graphics.SetFillColor(dark ? kKnobOuterStrokeColor : kKnobFillColor);
        graphics.FillRect(mMarquee);
        graphics.StrokeRect(mMarquee);
    }
    if (!mEdgeRect.IsEmpty()) {
        // The bits combine freely: a mask of 3 draws the top and left edges, and 15 draws all
        // four.
        const CoordRect& r = mEdgeRect;
        if (mEdgeMask & 2) graphics.StrokeLine(r.Origin(), {r.Right(), r.y});
        if (mEdgeMask & 1) graphics.StrokeLine(r.Origin(), {r.x, r.Bottom()});
        if (mEdgeMask & 8) graphics.StrokeLine({r.x, r.Bottom()}, {r.Right(), r.Bottom()});
        if (mEdgeMask & 4) graphics.StrokeLine({r.Right(), r.y}, {r.Right(), r.Bottom()});
    }
    if (!mOutlineRect.IsEmpty()) graphics.StrokeRect(mOutlineRect);
}
