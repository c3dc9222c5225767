#include "viewkit/ShadowView.h"

#include "viewkit/RasterGraphics.h"

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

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

// A coverage is one of 256 values: each is tinted once a colour, not once a
// pixel or a shadow. A window shows its shadows in a few colours.
using Tints = std::array<uint32_t, 256>;
const Tints& TintsOf(const igColor& color) {
    static thread_local std::vector<std::pair<igColor, std::unique_ptr<Tints>>> tables;
    for (const auto& [tinted, table] : tables)
        if (tinted == color) return *table;
    if (tables.size() >= 16) tables.erase(tables.begin());
    auto table = std::make_unique<Tints>();
    for (uint32_t coverage = 0; coverage < table->size(); ++coverage)
        (*table)[coverage] = Tint(color, coverage);
    return *tables.emplace_back(color, std::move(table)).second;
}

// The finished shadows made lately, the newest last, each under the silhouette
// it was made from: equal boxes cast equal silhouettes, and a silhouette
// compared costs far less than one tinted and blurred. The pictures are
// shared, never drawn into once finished, and kept by the thread that drew them.
struct Finished {
    igColor color;
    double radius;
    int width;
    int height;
    std::vector<uint32_t> silhouette;
    IImage::Ptr picture;
};
constexpr size_t kFinishedPixels = size_t(1) << 20;
thread_local std::deque<Finished> sFinished;
thread_local size_t sFinishedPixels = 0;

IImage::Ptr RecallFinished(const IImage& silhouette, const igColor& color, double radius) {
    const uint32_t* bits = silhouette.GetBits();
    for (auto it = sFinished.rbegin(); it != sFinished.rend(); ++it)
        if (it->width == silhouette.GetWidth() && it->height == silhouette.GetHeight() && it->radius == radius &&
            it->color == color && std::equal(it->silhouette.begin(), it->silhouette.end(), bits))
            return it->picture;
    return {};
}

void RememberFinished(std::vector<uint32_t> silhouette, const IImage::Ptr& picture, const igColor& color,
                      double radius) {
    const size_t count = silhouette.size();
    if (count > kFinishedPixels / 4) return;
    sFinished.push_back({color, radius, picture->GetWidth(), picture->GetHeight(), std::move(silhouette), picture});
    sFinishedPixels += count;
    while (sFinishedPixels > kFinishedPixels) {
        sFinishedPixels -= sFinished.front().silhouette.size();
        sFinished.pop_front();
    }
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
        const double radius = mBlurRadius * scale;
        if (IImage::Ptr finished = RecallFinished(*mPicture, mColor, radius)) {
            mPicture = finished;
        } else {
            const size_t count = size_t(mPicture->GetWidth()) * mPicture->GetHeight();
            uint32_t* bits = mPicture->GetBits();
            std::vector<uint32_t> silhouette(bits, bits + count);
            const Tints& tints = TintsOf(mColor);
            for (size_t i = 0; i < count; ++i)
                bits[i] = tints[bits[i] >> 24];
            BlurImageWithCSSGaussianBlur(*mPicture, radius);
            RememberFinished(std::move(silhouette), mPicture, mColor, radius);
        }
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
