#include "docwindow/host/DPIConversion.h"

#include "win/WinUser.h"

#include <cmath>

namespace {
double UnitsPerPixel() {
    return 96.0 / double(GetDpiForSystem());
}
} // namespace

Quarn::CoordRect PixelsToUnits(const RECT& pixels) {
    const double k = UnitsPerPixel();
    return {pixels.left * k, pixels.top * k, (pixels.right - pixels.left) * k, (pixels.bottom - pixels.top) * k};
}

RECT UnitsToPixels(const Quarn::CoordRect& units) {
    const double k = 1.0 / UnitsPerPixel();
    const auto px = [k](double v) { return LONG(std::lround(v * k)); };
    return {px(units.x), px(units.y), px(units.x + units.width), px(units.y + units.height)};
}
