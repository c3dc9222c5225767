#pragma once

#include "viewkit/Forward.h"
#include "viewkit/IGraphics.h"

#include <vector>

struct _cairo;
struct _cairo_surface;
namespace Quarn {
class Error;
class UniversalPath;
} // namespace Quarn

/// A drawing backend that paints into an image of its own (cairo, 32-bit ARGB,
/// transparent at first) and writes it as PNG. User space starts at the image's
/// top left, one unit being `scale` pixels. Text is drawn grapheme by grapheme
/// at the positions of the one font model, so a picture matches the measured
/// layout whatever the installed sans font's own widths are.
class RasterGraphics : public IGraphics {
public:
    /// No view to draw from.
    static constexpr int32_t kNoViewError = -50;

    RasterGraphics(int pixelWidth, int pixelHeight, double scale = 1);
    ~RasterGraphics() override;
    RasterGraphics(const RasterGraphics&) = delete;
    RasterGraphics& operator=(const RasterGraphics&) = delete;

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override;
    void SetStrokeColor(const igColor& color) override;
    void SetStrokeWidth(double width) override;
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    /// Images carry no pixels yet, so nothing is drawn for them.
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;

    int GetPixelWidth() const { return mPixelWidth; }
    int GetPixelHeight() const { return mPixelHeight; }

    /// Writes the picture as PNG, through a temporary file beside the target so
    /// that a failure leaves no file and an older picture untouched. Errors:
    /// File::kFileNotFound when the folder does not exist, File::kFileIOError
    /// when writing fails or the path is not a local one.
    Quarn::Error WritePNG(const Quarn::UniversalPath& path) const;

private:
    struct Colors {
        igColor fill{0, 0, 0, 1};
        igColor stroke{0, 0, 0, 1};
    };

    void SetSource(const igColor& color);

    int mPixelWidth{0};
    int mPixelHeight{0};
    _cairo_surface* mSurface{nullptr};
    _cairo* mCairo{nullptr};
    Colors mColors;
    // Colours follow save and restore like the rest of the drawing state.
    std::vector<Colors> mSavedColors;
};

/// Draws the view and its visible children into a picture of the view's size
/// times `scale` (whole pixels, rounded up) and writes it as PNG.
Quarn::Error DrawViewTreeToPNG(IView* root, const Quarn::UniversalPath& path, double scale = 1);
