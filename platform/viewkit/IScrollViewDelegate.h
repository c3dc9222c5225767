#pragma once

#include "basekit/Coord.h"
#include "viewkit/Forward.h"

class CVScrollableContent;
class IViewScroller;

/// What a ScrollView asks of its owner: the views it is built of, whether it
/// may scroll now, and what follows a scroll or a resize.
class IScrollViewDelegate {
public:
    virtual ~IScrollViewDelegate() = default;

    /// The scroller of an axis when the owner makes its own; none leaves the
    /// scroll view its own.
    virtual IViewScroller* CreateNativeScroller(IView* target, bool horizontal) = 0;
    virtual CVScrollableContent* CreateScrollableContent(IView* view) = 0;
    virtual bool CanScroll() const = 0;
    virtual bool WantsAnimatedScrolling() const = 0;
    virtual bool WantsElasticScrolling() const = 0;
    virtual void ScrollerStyleChanged() = 0;
    virtual void DidScrollByUser() = 0;
    virtual void ScrollPositionChanged() = 0;
    virtual void DidResize() = 0;
    /// How far one step of an arrow or key scrolls.
    virtual Quarn::CoordPoint GetLineScrollAmount() const = 0;
    /// How much of the previous page a page step keeps in view.
    virtual Quarn::CoordPoint GetPageScrollOverlap() const = 0;
    virtual bool PrefersDrawnScrollers() const = 0;
    /// The room that views over the edges take from the scroll indicators.
    virtual bool GetScrollIndicatorInsets(Quarn::Coord& left, Quarn::Coord& top, Quarn::Coord& right,
                                          Quarn::Coord& bottom) const = 0;
};
