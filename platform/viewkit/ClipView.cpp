/*
 * Draws a source view, found by id at each drawing, cut to a shape. With a native clip path the
 * source is drawn straight to the target under that clip; otherwise the source and this view's own
 * drawing go into two pictures of equal size, and the second one's alpha scales the first.
 */
#include "viewkit/ClipView.h"

#include "viewkit/RasterGraphics.h"

#include <cmath>

using Quarn::CoordRect;

void ClipView::Init(ViewID source) {
    mSource = source;
    // What a clip view draws is its source.
    SetDoesDrawContent(true);
    NeedsDisplay();
}

void ClipView::DrawSource(IView& source, IGraphics& graphics) {
    if (mFullHierarchy) {
        source.Draw(graphics, source.GetBounds());
        return;
    }
    // DrawView is called directly here, so visibility has to be asked first.
    if (source.IsVisible()) source.DrawView(graphics, source.GetBounds());
}

void ClipView::RenderContent(IGraphics& graphics, const CoordRect& dirty) {
    IView* source = IView::ViewByIDIfExists(mSource);
    if (!source) {
        CVComposite::RenderContent(graphics, dirty);
        return;
    }
    if (WantsNativeClipPath()) {
        graphics.SaveState();
        graphics.BeginPath();
        DrawNativeClipPath(graphics);
        graphics.IntersectClipWithCurrentPath();
        DrawSource(*source, graphics);
        graphics.RestoreState();
        return;
    }
    const CoordRect bounds = GetBounds();
    const double scale =
        std::max(graphics.GetEffectiveScaling().width, graphics.GetEffectiveScaling().height);
    // Part of a pixel counts as a whole one, and the small subtraction keeps rounding noise from
    // adding another: 10.1 wide at scale 2 gives 21, while 20.0000000001 stays 20.
    const int width = int(std::ceil(bounds.width * scale - 1e-9));
    const int height = int(std::ceil(bounds.height * scale - 1e-9));
    IImage::Ptr shown = IImage::CreateWithSize(width, height);
    IImage::Ptr mask = IImage::CreateWithSize(width, height);
    if (!shown || !mask || width == 0 || height == 0) return;
    {
        RasterGraphics layer(shown.get(), scale);
        layer.Translate(-bounds.x, -bounds.y);
        DrawSource(*source, layer);
    }
    {
        RasterGraphics layer(mask.get(), scale);
        layer.Translate(-bounds.x, -bounds.y);
        DrawView(layer, bounds);
    }
    uint32_t* bits = shown->GetBits();
    const uint32_t* coverage = mask->GetBits();
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
        const uint32_t a = coverage[i] >> 24, p = bits[i];
        // All four channels, alpha included, are scaled alike and rounded: 200 under coverage 128
        // becomes (25600 + 127) / 255 = 100.
        const auto channel = [a, p](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
        bits[i] = channel(24) | channel(16) | channel(8) | channel(0);
    }
    // The size comes from the rounded pixel count, so the picture is not squeezed: 21 pixels at
    // scale 2 cover 10.5 units, not 10.1.
    graphics.DrawImage(shown.get(), {bounds.x, bounds.y, width / scale, height / scale});
}
