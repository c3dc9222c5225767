/*
 * Keeps a value, a thumb proportion and a frame, and turns them into part rectangles that hit
 * testing, mouse handling and drawing share. LayoutParts places the arrows and the track, then
 * LayoutThumb divides the track, so a change of frame, style or orientation runs both and a change
 * of value or proportion the second alone. A press picks a part; a timer repeats arrows and page
 * areas, while a drag moves the thumb. Dragging sets the value here, but for arrows and page areas
 * only the callbacks run, and it is for their listener to set a new value.
 */
#include "layout/render/scrollbars/ScrollBar.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/ViewTreeLookups.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr igColor kPageAreaColor{0, 0, 0, 0.25f};

int32_t Round(double value) {
    return Coord(value).RoundToInt();
}

// With angle pi/2 a point one unit above the centre, offset (0, -1), lands at offset (1, 0), so an
// upward arrow turns to the right.
CoordPoint Rotate(CoordPoint point, CoordPoint centre, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

} // namespace

ScrollBar::ScrollBar(Quarn::OVWindowModel* window) : mWindow(window) {}

ScrollBar::~ScrollBar() {
    StopRepeatTimer();
}

// Resets orientation, value and proportion, so settings for these must follow it; style and the
// enabled flag are kept. The minimum thumb length is read here and not in the constructor, where a
// subclass's override would not yet be in effect.
void ScrollBar::Init() {
    StopRepeatTimer();
    mTracking = false;
    SetActionState(kNoPart);
    mInsidePressedPart = false;
    mFirstRepeatPending = false;
    mRepeatCountdown = 0;
    mVertical = true;
    mValue = kInitialValue;
    mProportion = 1.0;
    mMinThumbLength = GetDefaultMinimumThumbLength();
    mRepeatInterval = kRepeatInterval;
    LayoutParts();
}

bool ScrollBar::TracksMouse() const {
    return !mWindow || mWindow->GetUserMode() != Quarn::DataEntryView::kLayoutMode;
}

bool ScrollBar::IsScrollEnabled() const {
    // The qualified call asks for the window's mode even when a subclass overrides TracksMouse, so
    // layout mode still switches this base version off.
    return mEnabled && ScrollBar::TracksMouse() && !mFullyShown;
}

// Runs no action callbacks, so a listener can set the value from inside one without starting
// another step.
void ScrollBar::SetValue(double value) {
    if (value == mValue) return;
    mValue = value;
    LayoutThumb();
    NeedsDisplay();
}

void ScrollBar::SetKnobProportion(double proportion) {
    const Coord length = Length();
    // Raises the proportion so that the thumb keeps its minimum length: length 100, minimum 14 and
    // proportion 0.05 give 0.14. When the minimum equals the length the result is 0.999, since
    // exactly 1 would mean there is nothing to scroll. A bar with no length yet takes the
    // proportion as given.
    if (length > 0 && length * proportion < mMinThumbLength) {
        proportion = mMinThumbLength == length ? 0.999 : mMinThumbLength / length;
    }
    if (proportion == mProportion) return;
    mProportion = proportion;
    LayoutThumb();
    NeedsDisplay();
}

void ScrollBar::SetScrollerStyle(int32_t style) {
    if (style == mStyle) return;
    mStyle = style;
    LayoutParts();
    NeedsDisplay();
}

void ScrollBar::SetEnabled(bool enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    NeedsDisplay();
}

void ScrollBar::SetVertical(bool vertical) {
    if (vertical == mVertical) return;
    mVertical = vertical;
    LayoutParts();
    NeedsDisplay();
}

void ScrollBar::SetFrame(const CoordRect& frame) {
    // The base takes the frame first, because LayoutParts reads it back through GetFrame.
    ActionControlView::SetFrame(frame);
    LayoutParts();
}

Coord ScrollBar::Length() const {
    const CoordRect frame = GetFrame();
    return mVertical ? frame.height : frame.width;
}

Coord ScrollBar::Thickness() const {
    const CoordRect frame = GetFrame();
    return mVertical ? frame.width : frame.height;
}

// Parts ----------------------------------------------------------------------

void ScrollBar::LayoutParts() {
    const CoordRect bounds{0, 0, GetFrame().width, GetFrame().height};
    const double thickness = Thickness(), length = Length();
    const auto along = [&](double start, double extent) {
        return mVertical ? CoordRect{0, start, thickness, extent} : CoordRect{start, 0, extent, thickness};
    };
    mParts[kWholeBar] = bounds;
    if (HasArrows()) {
        // Arrows are square while two of them fit: 15 thick and 100 long gives arrows of 15 and a
        // track from 15 to 85. At 20 long they shrink to 10 each and the track has no length.
        const double arrow = 2 * thickness > length ? length / 2 : thickness;
        mParts[kStartArrow] = along(0, arrow);
        mParts[kEndArrow] = along(length - arrow, arrow);
        mParts[kTrack] = along(arrow, length - 2 * arrow);
    } else {
        mParts[kStartArrow] = {};
        mParts[kEndArrow] = {};
        mParts[kTrack] = bounds;
    }
    // Must come last, as the thumb and page areas are cut from the track set above.
    LayoutThumb();
}

void ScrollBar::LayoutThumb() {
    const CoordRect track = mParts[kTrack];
    const double trackStart = mVertical ? track.y : track.x;
    const double trackLength = mVertical ? track.height : track.width;
    const auto along = [&](double start, double extent) {
        CoordRect rect = track;
        if (mVertical) {
            rect.y = start;
            rect.height = extent;
        } else {
            rect.x = start;
            rect.width = extent;
        }
        return rect;
    };
    // The same limit at which square arrows stop fitting; below it the bar has neither thumb nor
    // page areas, even in a style without arrows.
    const bool tooShort = Length() < 2 * Thickness();
    const double p = mProportion;
    const bool noPages = p == 0 || p == 1 || tooShort;

    // The value divides the space the thumb leaves free. For a track of 70 starting at 15, value
    // 0.5 and proportion 0.4, the page before is 0.5 * 70 * 0.6 = 21 long, the thumb runs from 36
    // to 64 (28 long) and the page after from 64 to 85.
    mParts[kPageBefore] = noPages ? CoordRect{} : along(trackStart, Round(mValue * trackLength * (1 - p)));
    const double beforeEnd = trackStart + (noPages ? 0 : Round(mValue * trackLength * (1 - p)));

    const bool noThumb = p == 0 || (p == 1 && !ShowsThumbWhenFull()) || tooShort;
    if (noThumb)
        mParts[kThumb] = {};
    else
        mParts[kThumb] = p == 1 ? track : along(beforeEnd, Round(p * trackLength));

    if (noPages) {
        mParts[kPageAfter] = {};
    } else {
        // A thumb exists whenever there are page areas, so its end can be used here. Taking what
        // remains of the track, not a second rounded length, leaves no gap or overlap after the
        // thumb.
        const CoordRect& thumb = mParts[kThumb];
        const double thumbEnd = mVertical ? thumb.Bottom() : thumb.Right();
        mParts[kPageAfter] = along(thumbEnd, trackStart + trackLength - thumbEnd);
    }
}

int32_t ScrollBar::HitTestPart(CoordPoint point) const {
    // The track is tested last because it lies under the page areas and the thumb; it is returned
    // where none of them holds the point, as when a full bar shows no thumb.
    for (int32_t part = kEndArrow; part <= kTrack; ++part) {
        const CoordRect& rect = mParts[size_t(part)];
        if (!rect.IsEmpty() && rect.Contains(point)) return part;
    }
    return kNoPart;
}

IView* ScrollBar::HitTest(CoordPoint point) {
    // A bar that cannot scroll is not a hit target.
    if (!IsVisible() || !GetBounds().Contains(point) || !IsScrollEnabled()) return nullptr;
    return this;
}

// Mouse ----------------------------------------------------------------------

bool ScrollBar::PassToParent(const ViewEvent& event) {
    IView* parent = GetParent();
    return parent && PassEventToView(parent, event);
}

bool ScrollBar::OfferPressToOwner(const ViewEvent& event) {
    LayoutObjectView* owner = FindEnclosingLayoutObjectView(this);
    // With no enclosing layout object there is nobody to ask, so the bar keeps the press.
    if (!owner) return true;
    const bool popover = dynamic_cast<PopoverLayoutObjectView*>(owner) != nullptr;
    bool activePortal = false;
    if (auto* portal = dynamic_cast<PortalLayoutObjectView*>(owner)) {
        auto* window = dynamic_cast<DSDocWindow*>(mWindow);
        IView* activeView = window ? window->GetActiveObjectView() : nullptr;
        // A portal counts as active when the window's active object view lies inside that same
        // portal.
        activePortal = activeView && FindEnclosingPortalView(activeView) == portal;
    }
    const auto& behavior = owner->GetBehavior();
    // Asked again after the press is passed on, since the parent's handling may make the object
    // active.
    const auto belongs = [&] { return behavior && behavior->IsActiveObject(true); };
    if (belongs() || activePortal || popover) return true;
    // The object is not being worked in: the press selects or enters it,
    // and a bar of the object entered by it goes on to scroll.
    PassToParent(event);
    // A press given to the parent must be followed by its release, so OnMouseUp is told to forward
    // it; this is undone below if the bar goes on with the press itself.
    mPassReleaseToParent = true;
    if (!belongs()) return false;
    mPassReleaseToParent = false;
    return true;
}

bool ScrollBar::OnMouseDown(const ViewEvent& event) {
    // Cleared on each press so that a flag left by an earlier one cannot send this release to the
    // parent.
    mPassReleaseToParent = false;
    if (!TracksMouse()) {
        PassToParent(event);
        mPassReleaseToParent = true;
        return true;
    }
    if (!OfferPressToOwner(event)) return true;
    if (event.button != ViewEvent::kLeftButton || !IsScrollEnabled() || !HasScrollRange()) return true;
    const int32_t part = HitTestPart(event.location);
    if (part == kNoPart) return true;

    SetActionState(part);
    mLastPoint = event.location;
    // A drag is measured from this point and value, not from the previous move, so the thumb meets
    // the pointer again after it overshoots an end and returns.
    mDragStartPoint = event.location;
    mDragStartValue = mValue;
    mFirstRepeatPending = true;
    mTracking = true;
    mInsidePressedPart = true;
    NeedsDisplay();
    // Arrows and page areas scroll on timer ticks, or on release if no tick came first; the thumb
    // follows drag events and needs no timer.
    if (part != kThumb) {
        StopRepeatTimer();
        mRepeatTimer = AcquireTimer(mRepeatInterval);
    }
    return true;
}

bool ScrollBar::OnMouseDrag(const ViewEvent& event) {
    if (!mTracking) return PassToParent(event);
    if (!IsScrollEnabled()) return true;
    if (GetActionState() == kThumb) {
        const CoordRect& track = mParts[kTrack];
        const CoordRect& thumb = mParts[kThumb];
        // The distance the thumb can travel stands for values 0 to 1: with a track of 70 and a
        // thumb of 28 there is room for 42, so moving 21 adds 0.5.
        const double room = mVertical ? track.height - thumb.height : track.width - thumb.width;
        if (room <= 0) return true;
        const double offset =
            mVertical ? event.location.y - mDragStartPoint.y : event.location.x - mDragStartPoint.x;
        const double value = std::clamp(mDragStartValue + offset / room, 0.0, 1.0);
        if (value == mValue) return true;
        // Set directly and not through the virtual SetValue, so overrides of that do not run
        // during a drag. Moves that leave the clamped value unchanged returned above without a
        // callback.
        mValue = value;
        LayoutThumb();
        NeedsDisplay();
        mLastPoint = event.location;
        InvokeActionCallbacks(kThumb);
        return true;
    }
    const bool inside = mParts[size_t(GetActionState())].Contains(event.location);
    if (inside != mInsidePressedPart) {
        mInsidePressedPart = inside;
        NeedsDisplay();
    }
    // OnTimer hit-tests this point, since ticks carry no position of their own.
    mLastPoint = event.location;
    return true;
}

bool ScrollBar::OnMouseUp(const ViewEvent& event) {
    if (mPassReleaseToParent) {
        mPassReleaseToParent = false;
        return PassToParent(event);
    }
    if (mTracking) {
        mTracking = false;
        StopRepeatTimer();
        // A click shorter than the first repeat still scrolls once.
        if (mInsidePressedPart && GetActionState() != kThumb && mFirstRepeatPending) {
            mFirstRepeatPending = false;
            InvokeActionCallbacks(GetActionState());
        }
    }
    // Cleared after the callback above, which still needs the pressed part's number.
    SetActionState(kNoPart);
    NeedsDisplay();
    return true;
}

void ScrollBar::OnTimer(ViewTimerID timer) {
    // Zero means no timer is held, so a tick numbered 0 must not match an idle bar.
    if (timer != mRepeatTimer || timer == 0) return ActionControlView::OnTimer(timer);
    if (!mTracking || !IsScrollEnabled()) return;
    // Scrolling can bring the thumb under a still pointer, and the page area then stops repeating.
    // The timer is kept, so repeating can resume once a drag finds the pointer inside the pressed
    // part again.
    if (HitTestPart(mLastPoint) != GetActionState()) {
        mInsidePressedPart = false;
        NeedsDisplay();
        return;
    }
    if (!mInsidePressedPart) return;
    // Tick 1 scrolls and sets the countdown to 8, ticks 2 to 9 count it down, and from tick 10 on
    // each tick scrolls while the pointer stays inside.
    if (mFirstRepeatPending) {
        mFirstRepeatPending = false;
        mRepeatCountdown = kRepeatPauseTicks;
        InvokeActionCallbacks(GetActionState());
    } else if (mRepeatCountdown > 0) {
        --mRepeatCountdown;
    } else {
        InvokeActionCallbacks(GetActionState());
    }
}

void ScrollBar::StopRepeatTimer() {
    if (!mRepeatTimer) return;
    ReleaseTimer(mRepeatTimer);
    mRepeatTimer = 0;
}

// Drawing --------------------------------------------------------------------

void ScrollBar::DrawView(IGraphics& graphics, const CoordRect&) {
    // Ascending order matters: the whole bar fills the background and would cover parts drawn
    // before it. The track, numbered after the thumb, is left out and shows as that background.
    for (int32_t part = kWholeBar; part <= kThumb; ++part)
        if (!mParts[size_t(part)].IsEmpty()) DrawPart(graphics, part);
}

void ScrollBar::DrawPart(IGraphics& graphics, int32_t part) {
    PartPaint paint;
    paint.rect = mParts[size_t(part)];
    paint.part = part;
    paint.pressed = IsPartPressed(part);
    // A bar with nothing to scroll is painted as disabled, even though scrolling itself is
    // allowed.
    paint.enabled = IsScrollEnabled() && HasScrollRange();
    paint.background = igColor::kWhite;
    paint.line = igColor::kBlack;
    paint.lineWidth = 1.0;
    PaintClassicPart(graphics, paint);
}

double ScrollBar::LineStripWidth(double width) {
    return width > 0 && width < 1 ? width : 1.0;
}

void ScrollBar::PaintClassicPart(IGraphics& graphics, const PartPaint& paint) const {
    const CoordRect& r = paint.rect;
    const double w = LineStripWidth(paint.lineWidth);
    const bool portalRule = paint.portalRule && paint.line.alpha == 0 && paint.lineWidth == 1;
    // Width 0 does not remove the line: the strip is still 1 wide, and the whole bar is outlined
    // on four sides instead of the left alone.
    const bool fullOutline = paint.lineWidth == 0 || portalRule;
    igColor line = paint.line;
    if (portalRule) line.alpha = 1;

    const auto fill = [&](const igColor& color, const CoordRect& rect) {
        graphics.SetFillColor(color);
        graphics.FillRect(rect);
    };
    const auto left = [&] { fill(line, {r.x, r.y, w, r.height}); };
    const auto top = [&] { fill(line, {r.x, r.y, r.width, w}); };
    const auto right = [&] { fill(line, {r.Right() - w, r.y, w, r.height}); };
    const auto bottom = [&] { fill(line, {r.x, r.Bottom() - w, r.width, w}); };

    switch (paint.part) {
    case kWholeBar:
        fill(paint.background, {0, 0, GetFrame().width, GetFrame().height});
        left();
        if (fullOutline) {
            top();
            right();
            bottom();
        }
        return;
    case kEndArrow:
    case kStartArrow: {
        if (paint.enabled) fill(paint.pressed ? igColor::kBlack : paint.background, r);
        left();
        // In a vertical bar this is the edge facing the track.
        paint.part == kEndArrow ? top() : bottom();
        // The triangle's box, its tip at the middle of the top edge: a 15 by 15 button gives a box
        // 9 wide and 4.5 high at (3, 5.25).
        const CoordRect inner{r.x + r.width * 0.2, r.y + r.height * 0.35, r.width * 0.6, r.height * 0.3};
        const CoordPoint centre{r.x + r.width / 2, r.y + r.height / 2};
        // Unrotated, the triangle points up, which suits a vertical start arrow; the other cases
        // turn it down, right or left.
        double angle = 0;
        if (paint.part == kEndArrow) angle = mVertical ? std::numbers::pi : std::numbers::pi / 2;
        if (paint.part == kStartArrow && !mVertical) angle = -std::numbers::pi / 2;
        graphics.BeginPath();
        graphics.MoveToPoint(Rotate({inner.x + inner.width / 2, inner.y}, centre, angle));
        graphics.AddLineToPoint(Rotate({inner.Right(), inner.Bottom()}, centre, angle));
        graphics.AddLineToPoint(Rotate({inner.x, inner.Bottom()}, centre, angle));
        graphics.ClosePath();
        // A pressed button is filled black, so its triangle takes the background colour to stay
        // visible.
        graphics.SetFillColor(paint.enabled && paint.pressed ? paint.background : line);
        graphics.FillPath();
        return;
    }
    case kPageAfter:
    case kPageBefore:
        if (!paint.enabled) return;
        // The shading is translucent and would darken the border lines, so it keeps clear of the
        // left one, and of the right one too when the bar has a full outline.
        if (fullOutline)
            fill(kPageAreaColor, {r.x + w, r.y, r.width - 2 * w, r.height});
        else
            fill(kPageAreaColor, {r.x + 1, r.y, r.width - 1, r.height});
        return;
    case kThumb:
        // At proportion 1 the thumb's rectangle can be the whole track; this check keeps it from
        // being painted.
        if (!paint.enabled) return;
        fill(paint.background, r);
        left();
        top();
        bottom();
        return;
    default:
        return;
    }
}
