#pragma once

#include "layout/render/scrollbars/ScrollBar.h"

/// What a scroll view that lets overlay scroll bars drive it hears from them.
/// Scroller parts: 0 end arrow, 1 start arrow, 2 page after, 3 page before, 4 thumb.
class IViewScrollTarget {
public:
    virtual ~IViewScrollTarget() = default;
    virtual void ScrollWithScroller(IViewScroller& scroller, int32_t scrollerPart) = 0;
    virtual void ScrollerMouseEntered(IViewScroller& scroller) = 0;
    virtual void ScrollerMouseExited(IViewScroller& scroller) = 0;
};

/// A thin bar without arrows for popover contents: in the overlay style it
/// shows while the pointer is over it or it is tracking, and says so to its
/// scroll target.
class OverlayScrollBar : public ScrollBar {
public:
    static constexpr Quarn::Coord kMinimumThumbLength = 20.0;

    /// The popover's bar, initialised: orientation, the target it scrolls and
    /// the style (the platform's preferred one for popovers). Auto-released.
    static OverlayScrollBar* Create(Quarn::OVWindowModel* window, bool vertical, IViewScrollTarget* target,
                                    int32_t style);

    explicit OverlayScrollBar(Quarn::OVWindowModel* window) : ScrollBar(window) {}

    void Init() override;
    bool ShowsThumbWhenFull() const override { return false; }
    bool TracksMouse() const override { return true; }
    bool IsScrollEnabled() const override { return !IsFullyShown(); }
    void SetKnobProportion(double proportion) override;

    void SetScrollTarget(IViewScrollTarget* target) { mTarget = target; }
    bool IsHovered() const { return mHovered; }
    bool IsShown() const { return mShown; }
    /// Hover is heard only in the overlay style.
    bool IsEnterLeaveEventReceived() const { return GetScrollerStyle() == kOverlayStyle; }
    void SetVisibleAndShown(bool visible);

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    /// The pointer's tracking ended: hide unless hovered.
    void OnEndMouseTracking();

protected:
    Quarn::Coord GetDefaultMinimumThumbLength() const override { return kMinimumThumbLength; }

private:
    void HideUnlessHeld();

    bool mHovered{false};
    bool mShown{false};
    IViewScrollTarget* mTarget{nullptr};
    bool mCallbackRegistered{false};
};
