/*
 * Reads the screen's resolution and scales integers by it with MulDiv, which rounds to the
 * nearest. The free conversions use one instance and GetShared hands out another; both run Ensure
 * at each access, so raising the common generation makes each read again when next used.
 */
#include "docwindow/host/ScreenDpiCache.h"

#include "win/WinGdi.h"

namespace {
// Raised by ForgetAll; a cache read under an older generation reads again.
unsigned sGeneration = 1;

ScreenDpiCache& ConversionCache() {
    static ScreenDpiCache cache;
    cache.Ensure();
    return cache;
}
} // namespace

void ScreenDpiCache::Ensure() {
    if (valid && mGeneration == sGeneration) return;
    if (HDC screen = ::GetDC(nullptr)) {
        dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    valid = true;
    mGeneration = sGeneration;
}

ScreenDpiCache& ScreenDpiCache::GetShared() {
    static ScreenDpiCache cache;
    cache.Ensure();
    return cache;
}

void ScreenDpiCache::ForgetAll() {
    ++sGeneration;
}

int DeviceToLogicalX(int value) {
    // At 144 dpi, 150 pixels give 150 * 96 / 144 = 100 units.
    return ::MulDiv(value, 96, ConversionCache().dpiX);
}

int DeviceToLogicalY(int value) {
    return ::MulDiv(value, 96, ConversionCache().dpiY);
}

void LogicalRectToDevice(RECT& rect) {
    const ScreenDpiCache& dpi = ConversionCache();
    rect.left = ::MulDiv(rect.left, dpi.dpiX, 96);
    rect.right = ::MulDiv(rect.right, dpi.dpiX, 96);
    rect.top = ::MulDiv(rect.top, dpi.dpiY, 96);
    rect.bottom = ::MulDiv(rect.bottom, dpi.dpiY, 96);
}
