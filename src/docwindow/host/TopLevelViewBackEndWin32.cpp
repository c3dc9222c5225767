/*
 * Rounds the dirty areas of a window's root view outward to whole units before the base class
 * schedules them; DirtyRectGrew feeds the same path.
 */
#include "docwindow/host/TopLevelViewBackEndWin32.h"

#include "win/AfxWnd.h"

#include <cmath>

TopLevelViewBackEndWin32::TopLevelViewBackEndWin32(CWnd* owner) : mOwner(owner) {
    SetIsWindowRoot(true);
}

TopLevelViewBackEndWin32::~TopLevelViewBackEndWin32() {
    mOwner = nullptr;
    if (mToolTipWindow && ::IsWindow(mToolTipWindow)) ::DestroyWindow(mToolTipWindow);
}

void TopLevelViewBackEndWin32::ScheduleRectForPresentation(const Quarn::CoordRect& rect) {
    // The size is taken from the rounded edges: x 1.5 with width 2 ends at 3.5, giving left 1 and
    // width 3.
    const double left = std::floor(rect.x), top = std::floor(rect.y);
    ITopLevelViewBackEnd::ScheduleRectForPresentation(
        {left, top, std::ceil(rect.Right()) - left, std::ceil(rect.Bottom()) - top});
}

void TopLevelViewBackEndWin32::DirtyRectGrew(const Quarn::CoordRect& area) {
    ScheduleRectForPresentation(area);
}
