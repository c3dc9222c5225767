#pragma once

#include "viewkit/Forward.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

#include <vector>

struct _cairo;
struct _cairo_surface;
union pixman_image;
namespace Quarn {
class Error;
class UniversalPath;
} // namespace Quarn

/// A drawing backend that paints into an image (cairo, 32-bit premultiplied
/// ARGB, transparent at first) and writes it as PNG. User space starts at the
/// image's top left, one unit being `scale` pixels. Text is drawn as the text
/// backend measures it: with the installed fonts, the shaped lines themselves;
/// with the fixed model, grapheme by grapheme in the model's cells.
class RasterGraphics : public IGraphics {
public:
    /// No view to draw from.
    static constexpr int32_t kNoViewError = -50;

    /// Paints into an image of its own of that many pixels (at most IImage's limits).
    RasterGraphics(int pixelWidth, int pixelHeight, double scale = 1);
    /// Paints into the image, which it keeps alive meanwhile.
    explicit RasterGraphics(IImage* target, double scale = 1);
    /// Paints into memory of the same pixel layout that the caller owns and keeps
    /// alive meanwhile (a bitmap's bits), rows `strideBytes` apart. There is no
    /// image then: GetImage answers null and WritePNG fails.
    RasterGraphics(uint32_t* bits, int pixelWidth, int pixelHeight, int strideBytes, double scale = 1);
    /// Paints through a drawing that another owns (a printer's page), which it
    /// keeps alive meanwhile; `pdf` tells that the drawing makes a PDF document.
    RasterGraphics(_cairo* cairo, bool pdf);
    ~RasterGraphics() override;
    RasterGraphics(const RasterGraphics&) = delete;
    RasterGraphics& operator=(const RasterGraphics&) = delete;

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override;
    void SetStrokeColor(const igColor& color) override;
    void SetStrokeWidth(double width) override;
    using IGraphics::SetLineDash;
    void SetLineDash(const igDashArray& dashes) override;
    void SetAlpha(double alpha) override;
    void BeginLayer(double opacity) override;
    void EndLayer() override;
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    /// With the fixed model, each character in the cell the model gives it;
    /// with the installed fonts, shaped as igMeasureText measures it.
    void DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                        const igColor& color) override;
    void DrawTextLine(const igTextParagraph& paragraph, size_t line, Quarn::CoordPoint origin) override;

    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;
    /// As DrawImage, but where the picture's pixels lie one on one on the
    /// target's the target's whole pixels under `hole` (user space) are left
    /// as they are, for something opaque to be painted over them next. Every
    /// other pixel comes out as DrawImage makes it.
    void DrawImageAroundHole(const IImage* image, const Quarn::CoordRect& rect, const Quarn::CoordRect& hole);
    void BeginPath() override;
    void MoveToPoint(Quarn::CoordPoint point) override;
    void AddLineToPoint(Quarn::CoordPoint point) override;
    void AddCurveToPoint(Quarn::CoordPoint control1, Quarn::CoordPoint control2,
                         Quarn::CoordPoint end) override;
    void ClosePath() override;
    void FillPath() override;
    void StrokePath() override;
    void IntersectClipWithCurrentPath() override;
    void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start,
                           Quarn::CoordPoint end) override;
    void FillLinearGradientRect(const Quarn::CoordRect& rect) override;
    void FillPathEvenOdd() override;
    void SetRadialGradient(const igGradient& gradient, Quarn::CoordPoint start,
                           Quarn::CoordPoint end) override;
    void FillRadialGradientRect(const Quarn::CoordRect& rect) override;
    void DrawTiledImageFromRect(const Quarn::CoordRect& area, const IImage* image,
                                const Quarn::CoordRect& source, const Quarn::CoordRect& firstTile) override;
    void SetAntiAlias(bool on) override;
    Quarn::CoordSize GetEffectiveScaling() const override;
    bool IsPDFGraphics() const override { return mPDF; }
    bool IsPrintEnvironment() const override { return mPDF; }
    /// A document's named drawings are kept with the document, each written once.
    bool DrawNamed(std::u16string_view name, const std::function<void(IGraphics&)>& draw) override;
    /// Copies the target's pixels under `rect` (user space) into `into`, pixel
    /// for pixel, when the rectangle lies on whole pixels of the target that
    /// are `into`'s size and every one of them is opaque; false, and `into`
    /// untouched, otherwise (and where the target keeps no pixels).
    bool CopyOpaquePixelsUnder(const Quarn::CoordRect& rect, IImage& into) const;

    int GetPixelWidth() const { return mPixelWidth; }
    int GetPixelHeight() const { return mPixelHeight; }
    /// The picture so far; null when painting into the caller's memory.
    IImage* GetImage() const;

    /// Writes the picture as PNG, through a temporary file beside the target so
    /// that a failure leaves no file and an older picture untouched. Errors:
    /// File::kFileNotFound when the folder does not exist, File::kFileIOError
    /// when writing fails or the path is not a local one.
    Quarn::Error WritePNG(const Quarn::UniversalPath& path) const;

private:
    /// A line of vertical writing, drawn from the current origin.
    void DrawColumn(const igTextParagraph& paragraph, size_t line);
    void DrawModelText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                       const igColor* color);
    struct State {
        igColor fill{0, 0, 0, 1};
        igColor stroke{0, 0, 0, 1};
        double alpha{1};
        bool hasGradient{false};
        bool radialGradient{false};
        igGradient gradient;
        Quarn::CoordPoint gradientStart;
        Quarn::CoordPoint gradientEnd;
        // Whether a clip was set (cairo keeps the clip itself).
        bool clipped{false};
    };

    void Attach(uint32_t* bits, int strideBytes, double scale);
    /// Before a step that paints: the target image clears itself if nothing wrote it yet.
    void Prepare();
    /// Before filling the current path with a source whose every pixel is of
    /// `sourceAlpha` (the fill colour's alpha): as Prepare, but leaves the
    /// memory as it is where the fill sets every pixel.
    void PrepareForFill(double sourceAlpha);
    void SetSource(const igColor& color);
    /// Draws a picture whose pixels fall one on one on the target's, through
    /// a clip of whole pixels, as the drawing library would, leaving out the
    /// whole pixels under `hole` (user space) when there is one; false,
    /// having drawn nothing, for any other picture or state.
    bool ComposeOneOnOne(const IImage& image, const Quarn::CoordRect& rect,
                         const Quarn::CoordRect* hole = nullptr);
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect, const Quarn::CoordRect* hole);
    void FillGradientRect(const Quarn::CoordRect& rect, bool radial);
    /// Runs a drawing step that builds its own path, keeping the caller's path.
    template <typename Step> void WithOwnPath(Step step);

    Quarn::RefCountedObjPtr<IImage> mTarget;
    int mPixelWidth{0};
    int mPixelHeight{0};
    _cairo_surface* mSurface{nullptr};
    _cairo* mCairo{nullptr};
    bool mPDF{false};
    bool mBorrowed{false};
    // The target's pixels as the compositing library sees them, made at the
    // first picture composed without cairo.
    pixman_image* mPixels{nullptr};
    State mState;
    // The rest of the drawing state follows save and restore like cairo's own.
    std::vector<State> mSavedStates;
    // The opacity of each layer begun and not yet ended, innermost last.
    std::vector<double> mLayers;
};

/// A picture of what the view and its visible children show in `rect` (in the
/// view's coordinates), `scale` pixels to the unit (whole pixels, rounded up),
/// drawn at `opacity`; null without a view, for an empty rectangle or a
/// picture over IImage's limits.
IImage::Ptr CreateImageFromViews(IView* view, const Quarn::CoordRect& rect, double scale, double opacity = 1);

/// Draws the view and its visible children into a picture of the view's size
/// times `scale` (whole pixels, rounded up) and writes it as PNG.
Quarn::Error DrawViewTreeToPNG(IView* root, const Quarn::UniversalPath& path, double scale = 1);

/// Draws the tree as `root->Draw` does, but only `first` and what is drawn
/// after it: the content of its ancestors and every view drawn before it are
/// left out, for a target that already holds them. False when the drawing
/// never reached `first` (hidden, or outside `dirty`).
bool DrawViewTreeFrom(IView& root, IGraphics& graphics, const Quarn::CoordRect& dirty, const IView& first);
