/*
 * Turns left-button drag events into TrackDrag steps and scrolls the enclosing scroll view while
 * the pointer is beyond the scroll-free area. Both drag events and the repeating timer go through
 * AutoScrollStep, which asks GetAutoScrollDelta for a step, scrolls, and returns the point moved
 * along with the content. The first nonzero step only starts the delay timer; when that fires,
 * OnTimer turns scrolling on and starts the repeating timer. Points are carried across scrolling
 * and TrackDrag in document coordinates, because this view may move meanwhile.
 */
#include "layout/render/DragHandlerView.h"
#include "viewkit/Viewkit.h"

#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// The distance by which the offset lies beyond half the extent, with its sign.
double Overshoot(double offset, double halfExtent) {
    // With a half extent of 100, an offset of 130 gives 30, -110 gives -10, and 80 gives zero.
    const double beyond = std::max(std::abs(offset) - halfExtent, 0.0);
    return offset < 0 ? -beyond : beyond;
}

} // namespace

DragHandlerView::~DragHandlerView() {
    ReleaseDragTimers();
}

ScrollView* DragHandlerView::GetEnclosingScrollView() const {
    for (IView* view = GetParent(); view; view = view->GetParent())
        if (auto* scrollView = dynamic_cast<ScrollView*>(view)) return scrollView;
    return nullptr;
}

bool DragHandlerView::OnMouseDown(const ViewEvent& event) {
    mMouseDown = true;
    mPressedButton = event.button;
    mDragging = false;
    return true;
}

bool DragHandlerView::OnMouseUp(const ViewEvent& event) {
    // Must run before the flags are cleared: OnMouseDragEnd does nothing once mMouseDown is false,
    // and the timers would stay held.
    if (mDragging) OnMouseDragEnd(event);
    mDragging = false;
    mMouseDown = false;
    return false;
}

void DragHandlerView::OnEndMouseTracking() {
    mDragging = false;
    mMouseDown = false;
}

bool DragHandlerView::OnModifiersChanged(const ViewEvent& event) {
    // Kept for the timer steps, which have no event of their own, so pressing the fast-scroll
    // modifier takes effect while the pointer rests.
    mModifiers = event.modifiers;
    return false;
}

void DragHandlerView::OnMouseDragBegin(const ViewEvent& event) {
    if (!IsTrackingLeftDrag()) return;
    ScrollView* scrollView = GetEnclosingScrollView();
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    // Held in document coordinates so that the dead zone stays on the same content as it scrolls.
    if (document) mDragStartInDocument = GetEventView()->GetPointInTermsOfView(event.startLocation, document);
}

void DragHandlerView::OnMouseDragEnd(const ViewEvent&) {
    if (!IsTrackingLeftDrag()) return;
    mAutoScrollActive = false;
    if (mAutoScrollTimer) ReleaseTimer(std::exchange(mAutoScrollTimer, 0));
    if (mStartDelayTimer) ReleaseTimer(std::exchange(mStartDelayTimer, 0));
}

bool DragHandlerView::OnMouseDrag(const ViewEvent& event) {
    if (!IsTrackingLeftDrag()) return false;
    if (!mDragging) {
        mDragging = true;
        OnMouseDragBegin(event);
    }
    mDragStart = event.startLocation;
    mModifiers = event.modifiers;
    const CoordPoint current = AutoScrollStep(event.location);
    ScrollView* scrollView = GetEnclosingScrollView();
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    // The subclass may move this view while it handles the step: the point is
    // kept where it lies in the document and brought back afterwards.
    const CoordPoint inDocument =
        document ? GetEventView()->GetPointInTermsOfView(current, document) : current;
    // A refusal leaves mLastDragPoint as it was and hands the event to the parent.
    if (!TrackDrag(mDragStart, current, mModifiers)) {
        ReleaseDragTimers();
        if (IView* parent = GetParent()) PassEventToView(parent, event);
        return true;
    }
    if (document) mLastDragPoint = document->GetPointInTermsOfView(inDocument, GetEventView());
    return true;
}

void DragHandlerView::OnTimer(ViewTimerID timer) {
    // Zero marks an unset timer member, so a zero identifier would otherwise match a timer that
    // isn't running.
    if (timer == 0) return;
    if (timer == mStartDelayTimer) {
        mAutoScrollActive = true;
        ReleaseTimer(std::exchange(mStartDelayTimer, 0));
        if (!mAutoScrollTimer) mAutoScrollTimer = AcquireTimer(kAutoScrollIntervalSeconds);
        return;
    }
    if (timer != mAutoScrollTimer) {
        BaseBackedView::OnTimer(timer);
        return;
    }
    // No mouse event arrives while the pointer rests, so the last drag point stands in for it.
    const CoordPoint point = AutoScrollStep(mLastDragPoint);
    ScrollView* scrollView = GetEnclosingScrollView();
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    const CoordPoint inDocument = document ? GetEventView()->GetPointInTermsOfView(point, document) : point;
    // The point comes back unchanged when nothing scrolled, as at the document's end, and the
    // subclass then gets no step.
    if (!(point == mLastDragPoint)) (void)TrackDrag(mDragStart, point, mModifiers);
    if (document) mLastDragPoint = document->GetPointInTermsOfView(inDocument, GetEventView());
}

void DragHandlerView::ReleaseDragTimers() {
    if (mStartDelayTimer) ReleaseTimer(std::exchange(mStartDelayTimer, 0));
    if (mAutoScrollTimer) ReleaseTimer(std::exchange(mAutoScrollTimer, 0));
}

CoordPoint DragHandlerView::GetAutoScrollDelta(CoordPoint point) {
    ScrollView* scrollView = GetEnclosingScrollView();
    IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    if (!content || !document) return {};
    IView* eventView = GetEventView();

    const Coord half = kDeadZoneSize / 2;
    const CoordRect deadZone = document->GetBoundingRectOfRectInTermsOfView(
        {mDragStartInDocument.x - half, mDragStartInDocument.y - half, kDeadZoneSize, kDeadZoneSize},
        content);
    // A drag that begins inside the edge margin doesn't scroll until the pointer has left this
    // zone.
    if (deadZone.Contains(eventView->GetPointInTermsOfView(point, content))) return {};

    const CoordRect area = content->GetBoundingRectOfRectInTermsOfView(
        content->GetBounds().Inset(kEdgeInset, kEdgeInset), document);
    const CoordPoint inDocument = eventView->GetPointInTermsOfView(point, document);
    // Measured from the area's centre: for an area from 100 to 300, a pointer at 330 gives dx 130,
    // an overshoot of 30 and a step of 60, or 120 with the modifier.
    const double dx = inDocument.x - (area.x + area.width / 2);
    const double dy = inDocument.y - (area.y + area.height / 2);
    const double factor = (mModifiers & kFastScrollModifier) ? 4 : 2;
    return {std::round(Overshoot(dx, area.width / 2)) * factor,
            std::round(Overshoot(dy, area.height / 2)) * factor};
}

CoordPoint DragHandlerView::AutoScrollStep(CoordPoint point) {
    const CoordPoint delta = Viewkit::HasFlag(Viewkit::kDragTrackingFlag) ? GetAutoScrollDelta(point) : CoordPoint{};
    // Coming back inside the area cancels a pending delay as well as running scrolling, so the
    // next exit waits the full delay again.
    if (delta == CoordPoint{}) {
        mAutoScrollActive = false;
        ReleaseDragTimers();
        return point;
    }
    if (!mAutoScrollActive) {
        // Further drags beyond the edge don't restart a delay already running.
        if (!mStartDelayTimer) mStartDelayTimer = AcquireTimer(kAutoScrollDelaySeconds);
        return point;
    }
    // Every scroll view here allows interactive scrolling.
    ScrollView* scrollView = GetEnclosingScrollView();
    IView* document = scrollView ? scrollView->GetDocumentView() : nullptr;
    if (!document) return point;
    CoordPoint inDocument = GetEventView()->GetPointInTermsOfView(point, document);
    const CoordPoint before = scrollView->GetCurScrollPos();
    scrollView->Scroll(delta, true);
    const CoordPoint after = scrollView->GetCurScrollPos();
    // At the document's ends the scroll is shorter than the step; the point
    // follows only what was scrolled, in the zoomed document's own units.
    const ViewAffineTransform& zoom = document->GetAffineTransform();
    // If 60 is asked for but only 20 scrolled at zoom 2, the point moves by 10 document units.
    inDocument.x += (after.x - before.x) / zoom.sx;
    inDocument.y += (after.y - before.y) / zoom.sy;
    return document->GetPointInTermsOfView(inDocument, GetEventView());
}
