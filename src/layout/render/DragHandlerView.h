#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"

#include <cstdint>

class ScrollView;

/// The base of the layout view, of every layout-object view and of the
/// layout-mode selection knobs. It turns left-button drags into one
/// TrackDrag call per step and, while the pointer is held near or beyond the
/// edge of the visible area, scrolls the enclosing scroll view: after a start
/// delay it scrolls on a timer by a step that grows with the pointer's
/// distance beyond the edge, telling the subclass of every step so that what
/// is dragged follows the content.
class DragHandlerView : public BaseBackedView {
public:
    static constexpr double kAutoScrollDelaySeconds = 0.25;
    static constexpr double kAutoScrollIntervalSeconds = 0.05;
    /// No autoscroll while the pointer stays within half of this of where the drag began.
    static constexpr Quarn::Coord kDeadZoneSize{6};
    /// The visible area less this on every side is where no scrolling happens.
    static constexpr Quarn::Coord kEdgeInset{12};
    /// Held, this modifier doubles the autoscroll step.
    static constexpr uint64_t kFastScrollModifier = 0x8;

    ~DragHandlerView() override;

    /// Whether the view tracks drags at all.
    virtual bool HandlesDrags() { return true; }
    /// One drag step; both points in the event view's coordinates. False
    /// refuses the drag: the event goes on to the parent view.
    virtual bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) = 0;
    /// The scroll step for a pointer location (event view's coordinates).
    virtual Quarn::CoordPoint GetAutoScrollDelta(Quarn::CoordPoint point);

    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnModifiersChanged(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;

    // The view system reports the first drag after a press and the release
    // that follows it as these two.
    virtual void OnMouseDragBegin(const ViewEvent& event);
    virtual void OnMouseDragEnd(const ViewEvent& event);
    /// Mouse tracking ended without a release reaching the view.
    virtual void OnEndMouseTracking();

    void ReleaseDragTimers();
    ScrollView* GetEnclosingScrollView() const;
    /// The view whose coordinates drag events come in: this one.
    IView* GetEventView() { return this; }

    bool IsAutoScrollActive() const { return mAutoScrollActive; }
    bool IsAutoScrollPending() const { return mStartDelayTimer != 0; }

private:
    /// The point a drag step hands on, after scrolling when autoscroll is active.
    Quarn::CoordPoint AutoScrollStep(Quarn::CoordPoint point);
    bool IsTrackingLeftDrag() { return HandlesDrags() && mPressedButton == 0 && mMouseDown; }

    Quarn::CoordPoint mDragStart;
    Quarn::CoordPoint mDragStartInDocument;
    Quarn::CoordPoint mLastDragPoint;
    uint64_t mModifiers{0};
    ViewTimerID mAutoScrollTimer{0};
    ViewTimerID mStartDelayTimer{0};
    bool mAutoScrollActive{false};
    bool mMouseDown{false};
    bool mDragging{false};
    uint8_t mPressedButton{0};
};
