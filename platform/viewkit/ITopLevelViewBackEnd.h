#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/Forward.h"

#include <cstdint>
#include <vector>

/// One step of bringing a window's back buffer up to date: render the views
/// inside the rectangles (type 0), or move the pixels of a rectangle by a delta
/// (type 1). Rectangles are in the top-level view's coordinates.
struct ScreenUpdateCommand {
    static constexpr int32_t kRender = 0;
    static constexpr int32_t kScroll = 1;
    int32_t type{kRender};
    std::vector<Quarn::CoordRect> rects;
    Quarn::CoordRect scrollRect;
    Quarn::CoordPoint delta;
};
using ScreenUpdateCommands = std::vector<ScreenUpdateCommand>;

/// What a window host does for its top-level view: presenting what the view
/// tree draws. The base keeps the rectangles scheduled for presentation, the
/// scrolls of the back buffer asked for since the last update, and the views
/// that want to hear about each presentation.
class ITopLevelViewBackEnd {
public:
    virtual ~ITopLevelViewBackEnd() = default;

    virtual void ScheduleRectForPresentation(const Quarn::CoordRect& rect);
    /// Renders and presents what is scheduled, when anything is.
    virtual void DisplayIfNeeded() = 0;
    /// Before an event is dispatched to the views.
    virtual void DoPreEventDispatchBehavior() {}
    /// Brings the views up to date before they are drawn.
    virtual void DoPreUpdateBehavior() {}
    virtual void UpdateViewsForPendingDisplay(bool force);
    virtual void OnResizeComplete() {}
    /// False refuses the render pass.
    virtual bool BeginRendering() { return true; }
    virtual void EndRendering() {}
    virtual void SetCurrentVisibleCursor(int32_t /*kind*/) {}
    // Drags that begin in the window's views (`drag` is the platform's drag
    // reference). A back end without a window system to drag in makes none.
    virtual bool CreateDragObjectForView(IView* /*view*/, void*& drag) {
        drag = nullptr;
        return false;
    }
    virtual void DestroyDragObjectForView(IView* /*view*/, void* /*drag*/) {}
    /// Runs the drag until the user lets go; true when a target took the drop.
    virtual bool BeginDragForView(IView* /*view*/, const ViewEvent& /*event*/, void* /*drag*/,
                                  Quarn::CoordPoint /*offset*/, IImage* /*image*/) {
        return false;
    }
    virtual void SetToolTip(const Quarn::unistring& /*text*/) {}

    const std::vector<Quarn::CoordRect>& GetScheduledRects() const { return mScheduledRects; }
    void ClearScheduledRects() { mScheduledRects.clear(); }
    bool HasScheduledRects() const { return !mScheduledRects.empty(); }
    /// While a pass draws, what views schedule (a block view laid out as it
    /// first shows) is for the next pass: the pass clears what it drew, and
    /// would otherwise drop those rectangles with it.
    void BeginPresentationPass() { ++mPassDepth; }
    void EndPresentationPass();

    /// The back buffer's pixels in the rectangle are to move by the delta
    /// before the next render (a scrolled view whose content did not change).
    void ScheduleScroll(const Quarn::CoordRect& rect, Quarn::CoordPoint delta);
    /// The commands of the next update: the scrolls asked for, then one render
    /// command of the scheduled rectangles. The scrolls are taken.
    ScreenUpdateCommands TakeUpdateCommands();

    void RegisterViewForBackBufferDisplay(ViewID view);
    void UnregisterViewForBackBufferDisplay(ViewID view);
    void NotifyRegisteredViewsBeforeBackBufferDisplay();
    void NotifyRegisteredViewsAfterBackBufferDisplay();

    /// Draws the view tree inside each rectangle, clipped to it.
    static void UpdateRectList(IView& root, IGraphics& graphics, const std::vector<Quarn::CoordRect>& rects);
    /// Whether UpdateRectList is drawing the view's window now and the
    /// rectangle it draws, or one it draws later in the same pass, holds the
    /// whole of `rect` (in the view's coordinates): what the view draws
    /// there in this pass is what the window shows.
    static bool IsUpdatingWhole(const IView& view, const Quarn::CoordRect& rect);
    /// Whether `graphics` is the one UpdateRectList draws the view's window
    /// with now and the rectangle it draws now holds the whole of `rect` (in
    /// the view's coordinates): everything the tree draws before the view is
    /// then already in the target there, as this pass drew it.
    static bool IsDrawingWholeNow(const IView& view, const Quarn::CoordRect& rect, const IGraphics& graphics);

private:
    std::vector<Quarn::CoordRect> mScheduledRects;
    std::vector<Quarn::CoordRect> mRectsForNextPass;
    int32_t mPassDepth{0};
    std::vector<ScreenUpdateCommand> mScrolls;
    std::vector<ViewID> mRegisteredViews;
};

/// Moves the pixels inside the rectangle (left, top, right, bottom, in pixels)
/// of a 32-bit bitmap by (dx, dy); what moves outside the rectangle is lost and
/// what is uncovered keeps its old pixels.
void ScrollARGBBitmap(uint32_t* bits, int width, int height, int strideBytes, int left, int top, int right,
                      int bottom, int dx, int dy);
