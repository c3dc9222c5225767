/*
 * Forwards geometry and redraw requests to the held view and converts between its coordinates, the
 * screen and the frame's window. Conversions take two steps, with the host's root view in the
 * middle. Without a view, or with one that is not under a host's root, they give a zero point or
 * rectangle, which a caller cannot tell from a real zero result.
 */
#include "docwindow/controllers/XViewController.h"

#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/IView.h"

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {
// The view's top-level view when it is a host's root; conversions to the
// screen and the frame's window go through it.
const TopLevelViewWin32* HostRoot(IView* view) {
    return view ? dynamic_cast<const TopLevelViewWin32*>(view->GetTopLevelView()) : nullptr;
}
} // namespace

CoordRect XViewController::GetFrame() const {
    return mView ? mView->GetFrame() : CoordRect{};
}

void XViewController::SetFrame(const CoordRect& frame) {
    if (mView) mView->SetFrame(frame, CoordRect{}, 0);
}

CoordRect XViewController::GetBounds() const {
    return mView ? mView->GetBounds() : CoordRect{};
}

CoordRect XViewController::GetVisibleBounds() const {
    return mView ? mView->GetVisibleBounds() : CoordRect{};
}

void XViewController::NeedsDisplay(bool flag) {
    if (mView) mView->NeedsDisplay(flag);
}

void XViewController::NeedsDisplayInRect(const CoordRect& rect) {
    if (mView) mView->NeedsDisplayInRect(rect, true);
}

CoordPoint XViewController::GetLocalCoordinatesFromScreen(CoordPoint point) const {
    const TopLevelViewWin32* root = HostRoot(mView);
    // A root implies a view, since HostRoot gives null for a null view; that is why mView is used
    // unchecked below.
    if (!root) return {};
    return mView->ConvertPointFromView(root->GetLocalCoordinatesFromScreen(point), root);
}

CoordPoint XViewController::GetScreenCoordinatesFromLocal(CoordPoint point) const {
    const TopLevelViewWin32* root = HostRoot(mView);
    if (!root) return {};
    return root->GetScreenCoordinatesFromLocal(mView->ConvertPointToView(point, root));
}

CoordRect XViewController::GetScreenBoundingRectFromLocal(const CoordRect& rect) const {
    const TopLevelViewWin32* root = HostRoot(mView);
    if (!root) return {};
    // Both corners are converted, so a scale between view and screen carries into the size:
    // corners landing at (100, 50) and (300, 150) give 200 by 100.
    const CoordPoint a = GetScreenCoordinatesFromLocal(rect.Origin());
    const CoordPoint b = GetScreenCoordinatesFromLocal({rect.Right(), rect.Bottom()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

CoordRect XViewController::GetWindowBoundingRectFromLocal(const CoordRect& rect) const {
    const TopLevelViewWin32* root = HostRoot(mView);
    if (!root) return {};
    // Same two-corner method, but the last step goes to the frame's window instead of the screen.
    const CoordPoint a = root->GetWindowCoordinatesFromLocal(mView->ConvertPointToView(rect.Origin(), root));
    const CoordPoint b =
        root->GetWindowCoordinatesFromLocal(mView->ConvertPointToView({rect.Right(), rect.Bottom()}, root));
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}
