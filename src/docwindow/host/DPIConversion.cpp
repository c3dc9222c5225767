/*
 * Converts rectangles between screen pixels, held as four edges, and 96-per-inch units, held as
 * origin and size, scaling each axis by its own resolution.
 */
#include "docwindow/host/DPIConversion.h"

#include "docwindow/host/ScreenDpiCache.h"

#include <cmath>

// The one source of the screen's resolution is the shared DPI cache.

Quarn::CoordRect PixelsToUnits(const RECT& pixels) {
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    const double kx = 96.0 / dpi.dpiX, ky = 96.0 / dpi.dpiY;
    return {pixels.left * kx, pixels.top * ky, (pixels.right - pixels.left) * kx,
            (pixels.bottom - pixels.top) * ky};
}

RECT UnitsToPixels(const Quarn::CoordRect& units) {
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    const double kx = dpi.dpiX / 96.0, ky = dpi.dpiY / 96.0;
    const auto px = [](double v, double k) { return LONG(std::lround(v * k)); };
    // Edges are rounded rather than the size, so rectangles that meet in units still meet in
    // pixels.
    return {px(units.x, kx), px(units.y, ky), px(units.x + units.width, kx), px(units.y + units.height, ky)};
}
