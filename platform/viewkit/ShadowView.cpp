#include "viewkit/ShadowView.h"

#include "viewkit/RasterGraphics.h"

#include <array>
#include <cmath>

using Quarn::CoordRect;

namespace {

// Views draw their shapes in black into a monochrome context; only the
// coverage of the source matters for its shadow.
class SilhouetteGraphics : public RasterGraphics {
public:
    using RasterGraphics::RasterGraphics;
    bool IsMonochrome() const override { return true; }
};

// Drawn whether the source shows or not: a shadow's source is often a hidden mask.
void DrawSilhouette(IView& source, IGraphics& graphics, bool fullHierarchy) {
    source.DrawView(graphics, source.GetBounds());
    if (!fullHierarchy) return;
    for (IView* child : source.GetChildren()) {
        if (!child->IsVisible()) continue;
        const CoordRect frame = child->GetFrame(), bounds = child->GetBounds();
        graphics.SaveState();
        graphics.Translate(frame.x - bounds.x, frame.y - bounds.y);
        graphics.ClipToRect(bounds);
        child->Draw(graphics, bounds);
        graphics.RestoreState();
    }
}

uint32_t Tint(const igColor& color, uint32_t coverage) {
    const double alpha = coverage / 255.0 * color.alpha;
    const auto channel = [alpha](double v) { return uint32_t(std::lround(v * alpha * 255)); };
    return channel(1) << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

} // namespace

void ShadowView::Init(ViewID source, bool fullHierarchy) {
    mSource = source;
    mFullHierarchy = fullHierarchy;
    InvalidateShadowImage();
}

void ShadowView::SetAutoUpdateShadowSpreadAndOffset(bool, Quarn::CoordSize scale, Quarn::CoordPoint offset) {
    if (scale == mSpreadScale && offset == mOffset) return;
    mSpreadScale = scale;
    mOffset = offset;
    InvalidateShadowImage();
}

void ShadowView::SetBlurRadius(int radius) {
    if (std::max(0, radius) == mBlurRadius) return;
    mBlurRadius = std::max(0, radius);
    InvalidateShadowImage();
}

void ShadowView::SetShadowColor(const igColor& color) {
    if (color == mColor) return;
    mColor = color;
    InvalidateShadowImage();
}

void ShadowView::InvalidateShadowImage() {
    mPicture = nullptr;
    NeedsDisplay();
}

void ShadowView::DrawSourceShadow(IGraphics& graphics) {
    IView* source = IView::ViewByIDIfExists(mSource);
    if (!source) return;
    const CoordRect b = source->GetBounds();
    if (b.IsEmpty()) return;
    const double sx = mSpreadScale.width, sy = mSpreadScale.height;
    const CoordRect scaled{b.x + b.width * (1 - sx) / 2 + mOffset.x,
                           b.y + b.height * (1 - sy) / 2 + mOffset.y, b.width * sx, b.height * sy};
    const int padding = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(mBlurRadius);
    const CoordRect area = scaled.Outset(padding, padding);
    const double scale = GetBackingScaleFactor();
    if (!mPicture || mPictureScale != scale || !(mPictureArea == area)) {
        mPicture =
            IImage::CreateWithSize(int(std::ceil(area.width * scale)), int(std::ceil(area.height * scale)));
        if (!mPicture) return;
        mPictureScale = scale;
        mPictureArea = area;
        {
            SilhouetteGraphics painter(mPicture.get(), scale);
            painter.Translate(scaled.x - area.x, scaled.y - area.y);
            painter.Scale(sx, sy);
            painter.Translate(-b.x, -b.y);
            DrawSilhouette(*source, painter, mFullHierarchy);
        }
        // A coverage is one of 256 values: each is tinted once, not once a pixel.
        std::array<uint32_t, 256> tints;
        for (uint32_t coverage = 0; coverage < tints.size(); ++coverage)
            tints[coverage] = Tint(mColor, coverage);
        uint32_t* bits = mPicture->GetBits();
        for (size_t i = 0, n = size_t(mPicture->GetWidth()) * mPicture->GetHeight(); i < n; ++i)
            bits[i] = tints[bits[i] >> 24];
        BlurImageWithCSSGaussianBlur(*mPicture, mBlurRadius * scale);
    }
    graphics.DrawImage(mPicture.get(),
                       {area.x, area.y, mPicture->GetWidth() / scale, mPicture->GetHeight() / scale});
}

void ShadowView::SetShadow(const CoordRect& rect, const igColor& color, Quarn::CoordPoint offset,
                           double blurRadius) {
    NeedsDisplayInRect(GetShadowBounds());
    mRect = rect;
    mColor = color;
    mOffset = offset;
    mBlurRadius = std::max(0.0, blurRadius);
    mPicture = nullptr;
    NeedsDisplayInRect(GetShadowBounds());
}

CoordRect ShadowView::GetShadowBounds() const {
    if (mRect.IsEmpty()) return {};
    const int padding = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(mBlurRadius);
    return CoordRect{mRect.x + mOffset.x, mRect.y + mOffset.y, mRect.width, mRect.height}.Outset(padding,
                                                                                                 padding);
}

void ShadowView::DrawView(IGraphics& graphics, const CoordRect&) {
    if (mSource) {
        DrawSourceShadow(graphics);
        return;
    }
    const CoordRect area = GetShadowBounds();
    if (area.IsEmpty()) return;
    const double scale = GetBackingScaleFactor();
    if (!mPicture || mPictureScale != scale) {
        mPicture =
            IImage::CreateWithSize(int(std::ceil(area.width * scale)), int(std::ceil(area.height * scale)));
        if (!mPicture) return;
        mPictureScale = scale;
        {
            RasterGraphics painter(mPicture.get(), scale);
            painter.SetFillColor(mColor);
            painter.FillRect(
                {mRect.x + mOffset.x - area.x, mRect.y + mOffset.y - area.y, mRect.width, mRect.height});
        }
        // The blur works on device pixels, so its radius does too.
        BlurImageWithCSSGaussianBlur(*mPicture, mBlurRadius * scale);
    }
    graphics.DrawImage(mPicture.get(),
                       {area.x, area.y, mPicture->GetWidth() / scale, mPicture->GetHeight() / scale});
}

IView* ShadowView::HitTest(Quarn::CoordPoint point) {
    IView* hit = IView::HitTest(point);
    return hit == this ? nullptr : hit;
}
