/*
 * Draws the name label and boundary line of a layout part and turns mouse gestures on them into
 * calls on the delegate. A press that starts a drag sets mTracking and calls SelectPartOf and
 * BeginPartDrag. While the flag is up, moves go to PartDragged and modifier changes to
 * PartModifiersChanged; the release lowers it and calls PartReleased. The views change nothing in
 * the layout themselves, and a handler that returns false leaves the event unhandled here.
 */
#include "layoutmode/views/PartViews.h"

#include "basekit/Coord3x3Matrix.h"
#include "basekit/RefCountedObj.h"
#include "dbcore/DBFontManager.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <numbers>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

bool HasShift(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kShift) != 0;
}

bool HasAlt(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kAlt) != 0;
}

} // namespace

// PartElementView ------------------------------------------------------------------

void PartElementView::InitPartElement(int32_t index, IPartElementDelegate* delegate) {
    mPartIndex = index;
    mDelegate = delegate;
}

// A view without a delegate counts as inert, so the press handlers can test this first and then
// use mDelegate without a null check of their own.
bool PartElementView::IsInertFor(const ViewEvent&) const {
    return !mDelegate || mDelegate->IsInert();
}

// Only a view that holds a press passes the change on, so Alt pressed or let go in mid-drag
// reaches the delegate without a mouse move.
bool PartElementView::OnModifiersChanged(const ViewEvent& event) {
    if (!mTracking || !mDelegate) return false;
    mDelegate->PartModifiersChanged(*this, HasAlt(event));
    return true;
}

// PartLabel ------------------------------------------------------------------------

PartLabel::PartLabel() {
    SetDoesDrawContent(true);
}

// The device pixels are converted to layout units on each call, so the result follows whatever
// scale DeviceToLogicalX applies at that moment.
double PartLabel::LabelFontSize() {
    constexpr int kLabelPixels = 9;
    return double(DeviceToLogicalX(kLabelPixels));
}

void PartLabel::SetLabelText(const Quarn::unistring& text) {
    mName = text;
    NeedsDisplay(true);
}

void PartLabel::SetHighlighted(bool on) {
    // An unchanged state asks for no redraw, so callers may set it repeatedly.
    if (mHighlighted == on) return;
    mHighlighted = on;
    NeedsDisplay(true);
}

void PartLabel::SetColumnForm(bool column) {
    mColumnForm = column;
    NeedsDisplay(true);
}

void PartLabel::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect bounds = GetBounds();
    if (bounds.IsEmpty()) return;
    constexpr double kRadius = 3;
    const Quarn::CoordSize corner{kRadius, kRadius};
    graphics.SaveState();
    graphics.BeginPath();
    graphics.EmitRoundedRectPath(bounds, corner, corner, corner, corner);
    // The gradient fill below covers the whole rectangle; this clip is what rounds its corners.
    // RestoreState lifts it again before the border is stroked.
    graphics.IntersectClipWithCurrentPath();
    // A grey bar lit from the left; the selected part's is dark.
    igGradient gradient;
    if (mHighlighted) {
        gradient.AddColorStop({0.4451f, 0.4451f, 0.4431f, 1}, 0);
        gradient.AddColorStop({0.3255f, 0.3235f, 0.3235f, 1}, 1);
    } else {
        gradient.AddColorStop({0.8901f, 0.8901f, 0.8862f, 1}, 0);
        gradient.AddColorStop({0.651f, 0.6471f, 0.6471f, 1}, 1);
    }
    graphics.SetLinearGradient(gradient, {bounds.x, bounds.y}, {bounds.Right(), bounds.y});
    graphics.FillLinearGradientRect(bounds);
    graphics.RestoreState();
    graphics.SetStrokeColor({0.4549f, 0.45098f, 0.45098f, 1});
    graphics.SetStrokeWidth(1);
    graphics.BeginPath();
    // The half-point inset keeps the one-point stroke inside the bounds: centred on the edge
    // itself, half of its width would fall outside.
    graphics.EmitRoundedRectPath(bounds.Inset(0.5, 0.5), corner, corner, corner, corner);
    graphics.StrokePath();

    const double size = LabelFontSize();
    const igFontSpec font{Quarn::DBFontManager::ChromeFont(), size};
    const igColor ink = mHighlighted ? igColor{1, 1, 1, 1} : igColor{0, 0, 0, 1};
    graphics.SaveState();
    graphics.ClipToRect(bounds);
    // In column form the origin moves to the foot of the label before the quarter turn, so the
    // text is drawn at {0, 0}. With a width of 18 and a size of 9 the baseline lies 9 + 3 = 12
    // from the left edge.
    if (mColumnForm) {
        // Upright, read from the bottom, centred along the label.
        graphics.Translate(bounds.x + bounds.width / 2 + size / 3, bounds.Bottom() - 4);
        graphics.ConcatenateAffineTransform(Quarn::Coord3x3Matrix::Rotation(-std::numbers::pi / 2));
        graphics.DrawStyledText(mName, {0, 0}, font, ink);
    } else {
        // Centred on the label, as the label is made to fit the name.
        const double baseline = bounds.y + (bounds.height + size * 0.7) / 2;
        // With a height of 16 and a size of 9 the baseline is (16 + 6.3) / 2 = 11.15 below the
        // top.
        graphics.DrawStyledText(mName, {bounds.x + 10, baseline}, font, ink);
    }
    graphics.RestoreState();
}

Quarn::unistring PartLabel::GetToolTipText(CoordPoint) const {
    return mColumnForm ? mName : Quarn::unistring();
}

bool PartLabel::OnMouseDown(const ViewEvent& event) {
    // IsInertFor must come first, as it also answers for a missing delegate.
    if (IsInertFor(event) || !mDelegate->CanEditLayout()) return false;
    if (event.button == ViewEvent::kRightButton) {
        // The part is selected before its menu is asked for, so the menu finds it selected.
        mDelegate->SelectPartOf(*this);
        mDelegate->PartContextClick(*this, event.location);
        return true;
    }
    if (event.button != ViewEvent::kLeftButton) return true;
    if (event.clickCount >= 2) {
        mDelegate->PartDoubleClicked(*this);
        return true;
    }
    mDelegate->SelectPartOf(*this);
    mTracking = true;
    mDelegate->BeginPartDrag(*this, event.location, HasShift(event), HasAlt(event));
    return true;
}

bool PartLabel::OnMouseDrag(const ViewEvent& event) {
    if (!mTracking || !mDelegate) return false;
    mDelegate->PartDragged(*this, event.location);
    return true;
}

bool PartLabel::OnMouseUp(const ViewEvent& event) {
    if (!mDelegate || IsInertFor(event)) return false;
    // The release of a press the label took is the label's, dragged or not.
    if (!mTracking) return true;
    // Cleared before the delegate is called, so IsTracking already answers false while the release
    // is handled.
    mTracking = false;
    // The release may rebuild the views, this one with them.
    Quarn::RefCountedObjPtr<IView> hold(this);
    mDelegate->PartReleased(*this, event.location);
    return true;
}

// PartLine -------------------------------------------------------------------------

bool PartLine::IsInertFor(const ViewEvent& event) const {
    // Only the right press is passed over, not the release, since the event's kind is tested too.
    return PartElementView::IsInertFor(event) ||
           (event.kind == ViewEvent::Kind::MouseDown && event.button == ViewEvent::kRightButton);
}

int32_t PartLine::GetDefaultCursor() const {
    return mDelegate && !mDelegate->IsInert() ? kResizeCursor : -1;
}

void PartLine::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect bounds = GetBounds();
    const double middle = bounds.y + bounds.height / 2;
    // Smoothing is off for this one line and must be turned on again, as no graphics state is
    // saved here.
    graphics.SetAntiAlias(false);
    graphics.SetStrokeColor({0.6078f, 0.6078f, 0.6078f, 0.5f});
    graphics.SetStrokeWidth(1);
    graphics.StrokeLine({bounds.x, middle}, {bounds.Right(), middle});
    graphics.SetAntiAlias(true);
}

bool PartLine::OnMouseDown(const ViewEvent& event) {
    if (IsInertFor(event) || event.button != ViewEvent::kLeftButton || !mDelegate->CanEditLayout()) return false;
    mTracking = true;
    mDelegate->SelectPartOf(*this);
    mDelegate->BeginPartDrag(*this, event.location, HasShift(event), HasAlt(event));
    return true;
}

bool PartLine::OnMouseDrag(const ViewEvent& event) {
    if (!mTracking || !mDelegate) return false;
    mDelegate->PartDragged(*this, event.location);
    return true;
}

bool PartLine::OnMouseUp(const ViewEvent& event) {
    if (!mTracking || !mDelegate) return false;
    mTracking = false;
    // Keeps this view alive through PartReleased, which may drop the other references to it.
    Quarn::RefCountedObjPtr<IView> hold(this);
    mDelegate->PartReleased(*this, event.location);
    return true;
}
