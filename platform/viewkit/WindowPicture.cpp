/*
 * Copies a window surface's pixels into a new image of the same width and height, whose buffer
 * must have room for them all, and lets RasterGraphics encode it.
 */
#include "viewkit/WindowPicture.h"

#include "basekit/Error.h"
#include "viewkit/RasterGraphics.h"
#include "win/WinGdi.h"

#include <algorithm>

Quarn::Error WriteWindowPicturePNG(HWND window, const Quarn::UniversalPath& path) {
    Win::WindowSurface surface;
    if (!Win::ReadWindowSurface(window, surface) || surface.pixels.empty())
        return RasterGraphics::kNoViewError;
    IImage::Ptr image = IImage::CreateWithSize(surface.width, surface.height);
    if (!image) return RasterGraphics::kNoViewError;
    std::copy(surface.pixels.begin(), surface.pixels.end(), image->GetBits());
    return RasterGraphics(image.get()).WritePNG(path);
}
