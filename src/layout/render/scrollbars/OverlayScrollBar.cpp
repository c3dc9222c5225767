/*
 * Builds a popover's scroll bar, which paints its track and tells its target while the pointer is
 * over it. Entering shows the bar; leaving or releasing runs HideUnlessHeld, which waits while a
 * press is being tracked, so the exit call to the target may come with the release instead of the
 * leave. Steps made by the base class reach the target through the callback that Init registers.
 */
#include "layout/render/scrollbars/OverlayScrollBar.h"

#include "viewkit/Viewkit.h"

using Quarn::CoordRect;

OverlayScrollBar* OverlayScrollBar::Create(Quarn::OVWindowModel* window, bool vertical,
                                           IViewScrollTarget* target, int32_t style) {
    auto* bar = new OverlayScrollBar(window);
    Viewkit::AutoReleaseView(bar);
    // Init comes first because it resets the bar to vertical with default value and proportion; a
    // SetVertical(false) made before it would be lost.
    bar->Init();
    bar->SetVertical(vertical);
    bar->SetScrollTarget(target);
    bar->SetScrollerStyle(style);
    return bar;
}

void OverlayScrollBar::Init() {
    ScrollBar::Init();
    // The base state is reset on each Init, but the callback is added once, or a second Init would
    // scroll the target twice per step.
    if (mCallbackRegistered) return;
    mCallbackRegistered = true;
    // The scroll target numbers the parts from the end arrow at 0.
    AddActionCallback([this](ActionControlView&, int32_t part) {
        if (mTarget && part >= kEndArrow && part <= kThumb) mTarget->ScrollWithScroller(*this, part - 1);
    });
}

void OverlayScrollBar::SetKnobProportion(double proportion) {
    ScrollBar::SetKnobProportion(proportion);
    // Judged from the proportion passed in, not the one the base may have raised. The flag starts
    // false while the stored proportion starts at 1, so a first call with 1 still sets it and
    // switches scrolling off.
    const bool full = proportion >= 1;
    if (full == IsFullyShown()) return;
    SetFullyShown(full);
    if (GetParent()) NeedsDisplay();
}

void OverlayScrollBar::SetVisibleAndShown(bool visible) {
    if (!visible) mShown = false;
    SetVisible(visible);
}

bool OverlayScrollBar::OnMouseEnter(const ViewEvent&) {
    if (!IsEnterLeaveEventReceived()) return false;
    mHovered = true;
    mShown = true;
    NeedsDisplay();
    if (mTarget) mTarget->ScrollerMouseEntered(*this);
    return true;
}

bool OverlayScrollBar::OnMouseLeave(const ViewEvent&) {
    if (!IsEnterLeaveEventReceived()) return false;
    mHovered = false;
    HideUnlessHeld();
    return true;
}

bool OverlayScrollBar::OnMouseUp(const ViewEvent& event) {
    // The base ends tracking first; while it is on, HideUnlessHeld would return early and the bar
    // would stay shown.
    const bool handled = ScrollBar::OnMouseUp(event);
    OnEndMouseTracking();
    return handled;
}

void OverlayScrollBar::OnEndMouseTracking() {
    if (mShown && !mHovered) HideUnlessHeld();
}

void OverlayScrollBar::HideUnlessHeld() {
    if (IsTracking() || !mShown) return;
    mShown = false;
    NeedsDisplay();
    if (mTarget) mTarget->ScrollerMouseExited(*this);
}

void OverlayScrollBar::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect bounds{0, 0, GetFrame().width, GetFrame().height};
    if (GetScrollerStyle() == kLegacyStyle || mShown) {
        graphics.SetFillColor(mShown ? igColor{0.9f, 0.9f, 0.9f, 0.5f} : igColor::kWhite);
        graphics.FillRect(bounds);
        graphics.SetAntiAlias(false);
        graphics.SetStrokeWidth(0.5);
        graphics.SetStrokeColor({0, 0, 0, 0.3f});
        if (IsVertical())
            graphics.StrokeLine({1, 0}, {1, bounds.height});
        else
            graphics.StrokeLine({0, 1}, {bounds.width, 1});
    }
    CoordRect thumb = GetPartRect(kThumb);
    if (thumb.IsEmpty()) return;
    if (IsVertical()) {
        // Leaves 4 before the thumb and 2 after it: a bar 15 thick gets a thumb 9 thick, from 4 to
        // 13.
        thumb.x += 4;
        thumb.width -= 6;
    } else {
        thumb.y += 4;
        thumb.height -= 6;
    }
    graphics.SetAntiAlias(true);
    graphics.SetFillColor(mShown ? igColor{0, 0, 0, 0.6f} : igColor{0.6f, 0.6f, 0.6f, 0.6f});
    graphics.SetStrokeColor({1, 1, 1, 0.6f});
    graphics.SetStrokeWidth(1.0);
    graphics.FillRect(thumb);
    graphics.StrokeRect(thumb);
}
