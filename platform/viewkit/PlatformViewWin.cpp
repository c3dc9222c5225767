/*
 * Keeps a root view in step with its window: the client size, divided by the backing scale,
 * becomes the frame, and areas to redraw are multiplied by it and invalidated.
 */
#include "viewkit/PlatformViewWin.h"

#include "win/AfxWnd.h"
#include "win/WinUser.h"

#include <cmath>

PlatformViewWin::PlatformViewWin(HWND window) : mWindow(window) {
    SetIsWindowRoot(true);
    SizeToWindow();
}

PlatformViewWin::PlatformViewWin(CWnd* window) : PlatformViewWin(window ? window->GetSafeHwnd() : nullptr) {}

CWnd* PlatformViewWin::GetCWnd() const {
    return mWindow ? CWnd::FromHandlePermanent(mWindow) : nullptr;
}

void PlatformViewWin::SizeToWindow() {
    RECT client{};
    // Fails for a null or destroyed window, and the frame then stays as it was.
    if (!::GetClientRect(mWindow, &client)) return;
    const double scale = GetBackingScaleFactor();
    SetFrame({GetFrame().x, GetFrame().y, (client.right - client.left) / scale,
              (client.bottom - client.top) / scale});
}

void PlatformViewWin::DirtyRectGrew(const Quarn::CoordRect& area) {
    if (!mWindow) return;
    // The area is in this view's coordinates, which start at its bounds origin.
    const double scale = GetBackingScaleFactor();
    const Quarn::CoordRect bounds = GetBounds();
    // At scale 1.5 an area from 1 to 3 spans 1.5 to 4.5, so pixels 1 to 5 are invalidated.
    const RECT pixels{LONG(std::floor((area.x - bounds.x) * scale)),
                      LONG(std::floor((area.y - bounds.y) * scale)),
                      LONG(std::ceil((area.Right() - bounds.x) * scale)),
                      LONG(std::ceil((area.Bottom() - bounds.y) * scale))};
    ::InvalidateRect(mWindow, &pixels, FALSE);
}
