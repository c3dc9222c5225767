/*
 * Holds the state of the bar's parts and turns it into geometry and drawing. Each setter ignores a
 * part that is switched off or a value that has not changed, and otherwise stores the value before
 * it notifies the view. The height feeds the layout and the layout feeds the filled part, so
 * drawing and text placement agree only when both use the same object rectangle and line height.
 */
#include "web/WVStatusBar.h"

#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordRect;

void WVStatusBar::SetStatusMessage(const Quarn::unistring& text) {
    if (!mShowText || text == mMessage) return;
    mMessage = text;
    if (mLink.showText) mLink.showText(mMessage);
}

void WVStatusBar::SetStatusProgress(double fraction) {
    if (!mShowProgress || fraction == mProgress) return;
    mProgress = fraction;
    if (mLink.redraw) mLink.redraw();
}

void WVStatusBar::SetStatusSecure(bool secure) {
    if (!mShowLock || secure == mSecure) return;
    mSecure = secure;
    if (mLink.redraw) mLink.redraw();
}

int32_t WVStatusBar::GetStatusBarHeight(double lineHeight) const {
    if (!mShowText && !mShowProgress && !mShowLock) return 0;
    // Text and progress stack, while the lock stands beside them, so the taller side decides; the
    // last 1 is the top line. With all three parts and a line height of 14, the content is 16 + 4
    // = 20, which beats 19, and the bar is 21 high.
    const double content = (mShowText ? lineHeight + 2 : 0) + (mShowProgress ? 4 : 0);
    const double height = std::max(content, mShowLock ? 19.0 : 0.0) + 1;
    return int32_t(std::ceil(height));
}

WVStatusBar::Layout WVStatusBar::ComputeLayout(const CoordRect& r, double lineHeight) const {
    Layout layout;
    const double height = GetStatusBarHeight(lineHeight);
    layout.bar = {r.x, r.Bottom() - height, r.width, height};
    const double top = layout.bar.y + 1;
    // The parts share this right edge. In a bar that ends at 200 it is 198 without a lock; with
    // one, the lock starts at 185 and the others end at 183.
    double rightLimit = layout.bar.Right() - 2;
    if (mShowLock) {
        layout.lock = {layout.bar.Right() - 15, top + 2, 15, 15};
        rightLimit = layout.lock.x - 2;
    }
    double next = top + 2;
    if (mShowProgress) {
        layout.progress = {layout.bar.x, top, rightLimit - layout.bar.x, 4};
        next = layout.progress.Bottom() + 2;
    }
    if (mShowText) layout.text = {layout.bar.x + 2, next, rightLimit - (layout.bar.x + 2), layout.bar.Bottom() - next};
    return layout;
}

CoordRect WVStatusBar::FilledProgress(const Layout& layout) const {
    if (!mShowProgress || mProgress <= 0) return {};
    // A fraction above 1 fills the bar and no more.
    const double width = double(layout.progress.width) * std::min(mProgress, 1.0);
    if (width <= 1) return {};
    return {layout.progress.x, layout.progress.y, width, layout.progress.height};
}

void WVStatusBar::DrawStatusBar(IGraphics& graphics, const CoordRect& object, double lineHeight, igColor border,
                                igColor fill, const IImage* lock) const {
    if (!mShowText && !mShowProgress && !mShowLock) return;
    const Layout layout = ComputeLayout(object, lineHeight);
    graphics.SaveState();
    graphics.SetStrokeColor(border);
    graphics.SetStrokeWidth(1);
    // The half unit centres the one-unit stroke inside the bar's first row, where it would
    // otherwise straddle the edge.
    const double y = double(layout.bar.y) + 0.5;
    graphics.StrokeLine({double(layout.bar.x), y}, {double(layout.bar.Right()), y});
    if (mShowLock && mSecure) {
        if (lock) {
            graphics.DrawImage(lock, layout.lock);
        } else {
            // The padlock drawn: a shackle over a body, in the border's colour.
            const CoordRect& r = layout.lock;
            graphics.SetStrokeWidth(1.5);
            graphics.BeginPath();
            graphics.AddEllipseInRect({r.x + 4, r.y + 1, r.width - 8, 9});
            graphics.StrokePath();
            graphics.SetFillColor(border);
            graphics.FillRect({r.x + 2, r.y + 6, r.width - 4, r.height - 7});
        }
    }
    const CoordRect filled = FilledProgress(layout);
    if (!filled.IsEmpty()) {
        // A fill with no opacity would leave the progress invisible, so it is drawn opaque.
        if (fill.alpha == 0) fill.alpha = 1;
        graphics.SetFillColor(fill);
        graphics.FillRect(filled);
    }
    graphics.RestoreState();
}
