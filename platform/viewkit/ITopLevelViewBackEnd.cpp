/*
 * Gathers the rectangles and back buffer scrolls that a window's next update needs, draws a view
 * tree one rectangle at a time, and moves pixels inside a 32-bit bitmap. Rectangles scheduled
 * while a presentation pass runs wait in a second list until the outermost pass ends.
 * UpdateRectList publishes its root, list, index and graphics in file-level variables, which the
 * two queries read while the views draw.
 */
#include "viewkit/ITopLevelViewBackEnd.h"

#include "viewkit/IGraphics.h"
#include "viewkit/IView.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ITopLevelViewBackEnd::ScheduleRectForPresentation(const Quarn::CoordRect& rect) {
    if (rect.IsEmpty()) return;
    // These are stored without the containment check below; it runs when EndPresentationPass sends
    // them through this method again.
    if (mPassDepth > 0) {
        mRectsForNextPass.push_back(rect);
        return;
    }
    // A rectangle inside one already scheduled adds nothing.
    for (const Quarn::CoordRect& scheduled : mScheduledRects)
        if (scheduled.Union(rect) == scheduled) return;
    // Only containment in a single scheduled rectangle is looked for. A new one that covers an
    // older one is added beside it, so the list may hold overlaps.
    mScheduledRects.push_back(rect);
}

void ITopLevelViewBackEnd::EndPresentationPass() {
    // An end without a begin is ignored, and of nested passes only the outermost goes on. The
    // depth is 0 by the time of the replay, which lets the rectangles reach mScheduledRects.
    if (mPassDepth == 0 || --mPassDepth > 0) return;
    for (const Quarn::CoordRect& rect : std::exchange(mRectsForNextPass, {}))
        ScheduleRectForPresentation(rect);
}

void ITopLevelViewBackEnd::UpdateViewsForPendingDisplay(bool force) {
    DoPreUpdateBehavior();
    if (force) DisplayIfNeeded();
}

void ITopLevelViewBackEnd::ScheduleScroll(const Quarn::CoordRect& rect, Quarn::CoordPoint delta) {
    ScreenUpdateCommand scroll;
    scroll.type = ScreenUpdateCommand::kScroll;
    scroll.scrollRect = rect;
    scroll.delta = delta;
    mScrolls.push_back(scroll);
}

ScreenUpdateCommands ITopLevelViewBackEnd::TakeUpdateCommands() {
    // The scrolls are taken, but the scheduled rectangles are only copied and stay until
    // ClearScheduledRects. The render command is added even without rectangles, so the result has
    // at least one command.
    ScreenUpdateCommands commands = std::exchange(mScrolls, {});
    ScreenUpdateCommand render;
    render.rects = mScheduledRects;
    commands.push_back(std::move(render));
    return commands;
}

void ITopLevelViewBackEnd::RegisterViewForBackBufferDisplay(ViewID view) {
    // A view is listed once however often it registers, so a single unregister takes it out.
    if (std::find(mRegisteredViews.begin(), mRegisteredViews.end(), view) == mRegisteredViews.end())
        mRegisteredViews.push_back(view);
}

void ITopLevelViewBackEnd::UnregisterViewForBackBufferDisplay(ViewID view) {
    std::erase(mRegisteredViews, view);
}

void ITopLevelViewBackEnd::NotifyRegisteredViewsBeforeBackBufferDisplay() {
    // A copy: a view may register or leave while it is told; dead views are skipped.
    for (ViewID id : std::vector<ViewID>(mRegisteredViews))
        if (IView* view = IView::ViewByIDIfExists(id)) view->OnBackBufferWillDisplay();
}

void ITopLevelViewBackEnd::NotifyRegisteredViewsAfterBackBufferDisplay() {
    for (ViewID id : std::vector<ViewID>(mRegisteredViews))
        if (IView* view = IView::ViewByIDIfExists(id)) view->OnBackBufferDidDisplay();
}

namespace {

// The root UpdateRectList draws, its rectangles and the one it draws now;
// null between passes. Drawing happens on the UI thread only.
const IView* sUpdatingRoot = nullptr;
// Points at the caller's vector, which must stay unchanged while UpdateRectList runs.
const std::vector<Quarn::CoordRect>* sUpdatingRects = nullptr;
size_t sUpdatingIndex = 0;
const IGraphics* sUpdatingGraphics = nullptr;

} // namespace

void ITopLevelViewBackEnd::UpdateRectList(IView& root, IGraphics& graphics,
                                          const std::vector<Quarn::CoordRect>& rects) {
    const Quarn::CoordRect bounds = root.GetBounds();
    // Drawing a view may start another UpdateRectList. The outer pass's state is kept here and put
    // back at the end, so that its later queries answer for it again.
    const IView* outerRoot = sUpdatingRoot;
    const std::vector<Quarn::CoordRect>* outerRects = sUpdatingRects;
    const size_t outerIndex = sUpdatingIndex;
    const IGraphics* outerGraphics = sUpdatingGraphics;
    for (size_t index = 0; index < rects.size(); ++index) {
        const Quarn::CoordRect& rect = rects[index];
        if (rect.IsEmpty()) continue;
        sUpdatingRoot = &root;
        sUpdatingRects = &rects;
        sUpdatingIndex = index;
        sUpdatingGraphics = &graphics;
        graphics.SaveState();
        // The root's coordinates start at its bounds origin.
        graphics.Translate(-bounds.x, -bounds.y);
        graphics.ClipToRect(rect);
        root.Draw(graphics, rect);
        graphics.RestoreState();
    }
    sUpdatingRoot = outerRoot;
    sUpdatingRects = outerRects;
    sUpdatingIndex = outerIndex;
    sUpdatingGraphics = outerGraphics;
}

bool ITopLevelViewBackEnd::IsUpdatingWhole(const IView& view, const Quarn::CoordRect& rect) {
    if (!sUpdatingRoot || const_cast<IView&>(view).GetTopLevelView() != sUpdatingRoot) return false;
    const Quarn::CoordRect inRoot = view.GetBoundingRectOfRectInTermsOfView(rect, nullptr);
    // Starts at the rectangle being drawn, as earlier ones are finished. One rectangle must hold
    // the whole area; two that cover it only together do not count.
    return std::any_of(sUpdatingRects->begin() + ptrdiff_t(sUpdatingIndex), sUpdatingRects->end(),
                       [&](const Quarn::CoordRect& drawn) { return drawn.Intersection(inRoot) == inRoot; });
}

bool ITopLevelViewBackEnd::IsDrawingWholeNow(const IView& view, const Quarn::CoordRect& rect,
                                             const IGraphics& graphics) {
    if (!sUpdatingRoot || &graphics != sUpdatingGraphics) return false;
    if (const_cast<IView&>(view).GetTopLevelView() != sUpdatingRoot) return false;
    const Quarn::CoordRect inRoot = view.GetBoundingRectOfRectInTermsOfView(rect, nullptr);
    return (*sUpdatingRects)[sUpdatingIndex].Intersection(inRoot) == inRoot;
}

void ScrollARGBBitmap(uint32_t* bits, int width, int height, int strideBytes, int left, int top, int right,
                      int bottom, int dx, int dy) {
    if (!bits || strideBytes < width * 4) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    // The destination inside the rectangle, and its source.
    const int toLeft = std::max(left, left + dx), toRight = std::min(right, right + dx);
    const int toTop = std::max(top, top + dy), toBottom = std::min(bottom, bottom + dy);
    // For left 0, right 100 and dx 30 the destination is 30 to 100, filled from 0 to 70. With dx
    // 100 both ends meet at 100 and nothing moves.
    if (toRight <= toLeft || toBottom <= toTop) return;
    const auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(bits) + size_t(y) * strideBytes);
    };
    const size_t count = size_t(toRight - toLeft);
    // Rows in the order that never reads a row already written.
    if (dy > 0) {
        for (int y = toBottom - 1; y >= toTop; --y)
            std::memmove(row(y) + toLeft, row(y - dy) + toLeft - dx, count * 4);
    } else {
        // Also serves dy 0, where source and destination share a row and memmove copes with the
        // overlap.
        for (int y = toTop; y < toBottom; ++y)
            std::memmove(row(y) + toLeft, row(y - dy) + toLeft - dx, count * 4);
    }
}
