/*
 * Turns encoded picture bytes into a GDI bitmap: decodes them, shrinks the image if its larger
 * side exceeds the limit, then copies the pixels into a DIB section.
 */
#include "ui/dialogs/PictureBitmap.h"

#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <algorithm>

HBITMAP CreatePictureBitmap(const std::vector<uint8_t>& png, int maxSide) {
    IImage::Ptr image = png.empty() ? IImage::Ptr() : IImage::CreateFromEncodedRawBits(png.data(), png.size());
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
    if (maxSide > 0 && std::max(image->GetWidth(), image->GetHeight()) > maxSide) {
        const double scale = double(maxSide) / std::max(image->GetWidth(), image->GetHeight());
        // The floor of 1 keeps a thin picture from losing a side: 1000 by 3 with maxSide 100
        // scales by 0.1 to 100 by 0, raised to 100 by 1.
        const int width = std::max(1, int(image->GetWidth() * scale)), height = std::max(1, int(image->GetHeight() * scale));
        IImage::Ptr smaller = IImage::CreateWithSize(width, height);
        if (!smaller) return nullptr;
        RasterGraphics graphics(smaller.get());
        graphics.DrawImage(image.get(), {Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(width), Quarn::Coord(height)});
        image = smaller;
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = image->GetWidth();
    // A negative height makes the DIB top-down, so the copy below runs straight through without
    // flipping rows.
    info.bmiHeader.biHeight = -image->GetHeight();
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    std::copy_n(image->GetBits(), size_t(image->GetWidth()) * size_t(image->GetHeight()), static_cast<uint32_t*>(bits));
    return bitmap;
}
