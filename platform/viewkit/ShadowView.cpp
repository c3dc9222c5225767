#include "viewkit/ShadowView.h"

#include "viewkit/RasterGraphics.h"

#include "basekit/Coord3x3Matrix.h"
#include "basekit/unistring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

// Views draw their shapes in black into a monochrome context; only the
// coverage of the source matters for its shadow.
class SilhouetteGraphics : public RasterGraphics {
public:
    using RasterGraphics::RasterGraphics;
    bool IsMonochrome() const override { return true; }
};

// Paints nothing: writes down every drawing call with its arguments (a
// picture's pixels included), so that two silhouettes drawn onto pictures of
// one size by the same calls are known to come out the same before either is
// painted. It answers the questions a drawing asks (the scaling, monochrome)
// as the silhouette's own target would. A call it cannot write down whole (a
// shaped paragraph's line) leaves the notes incomplete, and they key nothing.
class SilhouetteNotes : public IGraphics {
public:
    explicit SilhouetteNotes(double scale) {
        if (scale > 0) mLinear = {scale, 0, 0, scale};
    }

    /// What the drawing goes onto and what is made of it: the picture's size
    /// and scale, the shadow's colour and blur.
    void NoteTarget(int width, int height, double scale, const igColor& color, double radius) {
        Op('O', double(width), double(height));
        Put(scale, radius);
        Put(color);
    }
    bool IsComplete() const { return mComplete; }
    std::string TakeNotes() { return std::move(mNotes); }
    const std::string& GetNotes() const { return mNotes; }

    void SaveState() override {
        Op('s');
        mSaved.push_back(mLinear);
    }
    void RestoreState() override {
        Op('r');
        if (mSaved.empty()) return;
        mLinear = mSaved.back();
        mSaved.pop_back();
    }
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override { Op('t', double(dx), double(dy)); }
    void Scale(double sx, double sy) override {
        Op('S', sx, sy);
        if (sx != 0 && sy != 0) Concatenate(sx, 0, 0, sy);
    }
    void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& m) override {
        Op('m', m.a, m.b, m.c, m.d);
        Put(m.e, m.f);
        if (m.IsInvertible()) Concatenate(m.a, m.b, m.c, m.d);
    }
    void ClipToRect(const CoordRect& rect) override { Op('c', rect); }
    void SetFillColor(const igColor& color) override { Op('f', color); }
    void SetStrokeColor(const igColor& color) override { Op('k', color); }
    void SetStrokeWidth(double width) override { Op('w', width); }
    void SetLineDash(const igDashArray& dashes) override {
        Op('d', dashes.phase, double(dashes.lengths.size()));
        for (double length : dashes.lengths)
            Put(length);
    }
    void SetAlpha(double alpha) override { Op('a', alpha); }
    void FillRect(const CoordRect& rect) override { Op('F', rect); }
    void StrokeRect(const CoordRect& rect) override { Op('K', rect); }
    void StrokeLine(CoordPoint from, CoordPoint to) override { Op('l', from, to); }
    void DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) override {
        Op('x', origin, fontSize);
        Put(text);
    }
    void DrawStyledText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                        const igColor& color) override {
        Op('X', origin, font.size);
        Put(double(font.bold), double(font.italic));
        Put(color);
        Put(std::u16string(font.family));
        Put(text);
    }
    void DrawTextLine(const igTextParagraph&, size_t, CoordPoint) override { mComplete = false; }
    void DrawImage(const IImage* image, const CoordRect& rect) override {
        Op('i', rect);
        Put(image);
    }
    void BeginPath() override { Op('b'); }
    void MoveToPoint(CoordPoint point) override { Op('M', point); }
    void AddLineToPoint(CoordPoint point) override { Op('L', point); }
    void AddCurveToPoint(CoordPoint control1, CoordPoint control2, CoordPoint end) override {
        Op('C', control1, control2);
        Put(end);
    }
    void ClosePath() override { Op('z'); }
    void FillPath() override { Op('P'); }
    void FillPathEvenOdd() override { Op('E'); }
    void StrokePath() override { Op('T'); }
    void IntersectClipWithCurrentPath() override { Op('p'); }
    void SetLinearGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) override {
        Op('g', start, end);
        Put(gradient);
    }
    void FillLinearGradientRect(const CoordRect& rect) override { Op('G', rect); }
    void SetRadialGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) override {
        Op('q', start, end);
        Put(gradient);
    }
    void FillRadialGradientRect(const CoordRect& rect) override { Op('Q', rect); }
    void DrawTiledImageFromRect(const CoordRect& area, const IImage* image, const CoordRect& source,
                                const CoordRect& firstTile) override {
        Op('I', area, source);
        Put(firstTile);
        Put(image);
    }
    void SetAntiAlias(bool on) override { Op(on ? 'A' : 'N'); }
    CoordSize GetEffectiveScaling() const override {
        return {std::hypot(mLinear[0], mLinear[1]), std::hypot(mLinear[2], mLinear[3])};
    }
    bool IsMonochrome() const override { return true; }

private:
    // The linear part of the transform as the drawing library keeps it (xx,
    // yx, xy, yy), multiplied in the library's own order.
    void Concatenate(double a, double b, double c, double d) {
        const auto [xx, yx, xy, yy] = mLinear;
        mLinear = {a * xx + b * xy, a * yx + b * yy, c * xx + d * xy, c * yx + d * yy};
    }
    void Raw(const void* bytes, size_t count) { mNotes.append(static_cast<const char*>(bytes), count); }
    void Put(double value) { Raw(&value, sizeof value); }
    void Put(double a, double b) {
        Put(a);
        Put(b);
    }
    void Put(CoordPoint point) { Put(point.x, point.y); }
    void Put(const CoordRect& rect) {
        Put(rect.x, rect.y);
        Put(rect.width, rect.height);
    }
    void Put(const igColor& color) { Raw(&color, sizeof color); }
    void Put(const std::u16string& text) {
        Put(double(text.size()));
        Raw(text.data(), text.size() * sizeof(char16_t));
    }
    void Put(const igGradient& gradient) {
        Put(gradient.start);
        Put(gradient.end);
        Put(double(gradient.radial), double(gradient.stops.size()));
        for (const igGradient::Stop& stop : gradient.stops) {
            Put(stop.color);
            Put(stop.offset);
        }
    }
    // A picture by its pixels: the same pixels draw the same whatever picture holds them.
    void Put(const IImage* image) {
        if (!image) return Put(-1.0);
        Put(double(image->GetWidth()), double(image->GetHeight()));
        // One that nothing wrote is clear throughout; reading it would only clear it.
        Put(double(image->IsWritten()));
        if (image->IsWritten())
            Raw(image->GetBits(), size_t(image->GetWidth()) * size_t(image->GetHeight()) * sizeof(uint32_t));
    }
    template <typename... Args> void Op(char tag, const Args&... args) {
        mNotes.push_back(tag);
        (Put(args), ...);
    }

    std::string mNotes;
    bool mComplete{true};
    std::array<double, 4> mLinear{1, 0, 0, 1};
    std::vector<std::array<double, 4>> mSaved;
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

// The finished shadows made lately, the newest last, under the notes of the
// drawing that made their silhouettes: a later shadow whose silhouette would
// be drawn by the same calls takes the picture without drawing it.
struct Noted {
    std::string notes;
    IImage::Ptr picture;
};
constexpr size_t kNotedBytes = size_t(4) << 20;
thread_local std::deque<Noted> sNoted;
thread_local size_t sNotedBytes = 0;

IImage::Ptr RecallNoted(const std::string& notes) {
    for (auto it = sNoted.rbegin(); it != sNoted.rend(); ++it)
        if (it->notes.size() == notes.size() && std::memcmp(it->notes.data(), notes.data(), notes.size()) == 0)
            return it->picture;
    return {};
}

void RememberNoted(std::string notes, const IImage::Ptr& picture) {
    const size_t bytes = notes.size() + size_t(picture->GetWidth()) * size_t(picture->GetHeight()) * 4;
    if (bytes > kNotedBytes / 4) return;
    sNoted.push_back({std::move(notes), picture});
    sNotedBytes += bytes;
    while (sNotedBytes > kNotedBytes) {
        const Noted& oldest = sNoted.front();
        sNotedBytes -= oldest.notes.size() + size_t(oldest.picture->GetWidth()) * size_t(oldest.picture->GetHeight()) * 4;
        sNoted.pop_front();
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
        const int width = int(std::ceil(area.width * scale)), height = int(std::ceil(area.height * scale));
        const double radius = mBlurRadius * scale;
        // The silhouette's drawing is written down first: when the same calls
        // made a shadow lately, its picture is this one.
        SilhouetteNotes notes(scale);
        notes.NoteTarget(width, height, scale, mColor, radius);
        notes.Translate(scaled.x - area.x, scaled.y - area.y);
        notes.Scale(sx, sy);
        notes.Translate(-b.x, -b.y);
        DrawSilhouette(*source, notes, mFullHierarchy);
        IImage::Ptr noted = notes.IsComplete() ? RecallNoted(notes.GetNotes()) : IImage::Ptr();
        mPicture = noted ? noted : IImage::CreateWithSize(width, height);
        if (!mPicture) return;
        mPictureScale = scale;
        mPictureArea = area;
        if (!noted) {
            {
                SilhouetteGraphics painter(mPicture.get(), scale);
                painter.Translate(scaled.x - area.x, scaled.y - area.y);
                painter.Scale(sx, sy);
                painter.Translate(-b.x, -b.y);
                DrawSilhouette(*source, painter, mFullHierarchy);
            }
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
            if (notes.IsComplete()) RememberNoted(notes.TakeNotes(), mPicture);
        }
    }
    const CoordRect picture{area.x, area.y, mPicture->GetWidth() / scale, mPicture->GetHeight() / scale};
    // What the source paints opaque next is not blended first.
    auto* raster = dynamic_cast<RasterGraphics*>(&graphics);
    const CoordRect covered = raster ? CoveredBySource(*source, graphics) : CoordRect{};
    if (!covered.IsEmpty())
        raster->DrawImageAroundHole(mPicture.get(), picture, covered);
    else
        graphics.DrawImage(mPicture.get(), picture);
}

CoordRect ShadowView::CoveredBySource(IView& source, const IGraphics& graphics) const {
    if (!mCover || graphics.IsMonochrome() || !source.IsVisible() || !source.DoesDrawContent() ||
        source.GetParent() != GetParent() || !GetParent())
        return {};
    // Drawn after this view: a later sibling.
    const std::vector<IView*>& siblings = GetParent()->GetChildren();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end() || std::find(self, siblings.end(), &source) == siblings.end()) return {};
    // The source is drawn clipped to its display rect: it covers nothing beyond.
    const CoordRect cover = mCover(source, graphics.GetEffectiveScaling()).Intersection(source.GetDisplayRect());
    if (cover.IsEmpty()) return {};
    return source.GetBoundingRectOfRectInTermsOfView(cover, this);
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
