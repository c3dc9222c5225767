#pragma once

#include "basekit/Coord3x3Matrix.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <functional>
#include <vector>

/// Drawing written as a Windows metafile (a placeable WMF), the picture
/// format other desktop programs take from a drag or the clipboard. The
/// format knows whole 16-bit coordinates, opaque colours and no transforms:
/// points are transformed here and written in tenths of a unit (fewer for a
/// page that would not fit), translucent colours are laid over white,
/// curves are cut into lines, gradients into bands of plain colour and
/// clips into their bounding rectangles, and a tiled picture's tiles each
/// show the whole picture. Text is written in 8 bits: a character beyond
/// Latin-1 is written as "?".
class WindowsMetafileWriter : public IGraphics {
public:
    /// A page of that size, in units; larger than 32000 is cut there.
    WindowsMetafileWriter(double pageWidth, double pageHeight);

    /// The whole file so far: placeable header, header, records, end.
    std::vector<uint8_t> GetBytes() const;
    /// Logical units of the file to one unit of the page.
    double GetResolution() const { return mResolution; }

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override { mState.fill = color; }
    void SetStrokeColor(const igColor& color) override { mState.stroke = color; }
    void SetStrokeWidth(double width) override { mState.strokeWidth = width; }
    void SetLineDash(const igDashArray& dashes) override { mState.dashed = !dashes.lengths.empty(); }
    void SetAlpha(double alpha) override { mState.alpha = alpha; }
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    void DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                        const igColor& color) override;
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;
    void BeginPath() override { mPath.clear(); }
    void MoveToPoint(Quarn::CoordPoint point) override;
    void AddLineToPoint(Quarn::CoordPoint point) override;
    void AddCurveToPoint(Quarn::CoordPoint control1, Quarn::CoordPoint control2, Quarn::CoordPoint end) override;
    void ClosePath() override;
    void FillPath() override { FillSubpaths(true); }
    void FillPathEvenOdd() override { FillSubpaths(false); }
    void StrokePath() override;
    void IntersectClipWithCurrentPath() override;
    void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start, Quarn::CoordPoint end) override;
    void FillLinearGradientRect(const Quarn::CoordRect& rect) override;
    void SetRadialGradient(const igGradient& gradient, Quarn::CoordPoint start, Quarn::CoordPoint end) override;
    void FillRadialGradientRect(const Quarn::CoordRect& rect) override;
    void DrawTiledImageFromRect(const Quarn::CoordRect& area, const IImage* image, const Quarn::CoordRect& source,
                                const Quarn::CoordRect& firstTile) override;
    bool IsPrintEnvironment() const override { return true; }

private:
    struct State {
        Quarn::Coord3x3Matrix ctm;
        igColor fill{igColor::kBlack};
        igColor stroke{igColor::kBlack};
        double strokeWidth{1};
        bool dashed{false};
        double alpha{1};
        igGradient gradient;
        Quarn::CoordPoint gradientStart;
        Quarn::CoordPoint gradientEnd;
    };
    struct Point16 {
        int16_t x, y;
    };
    using Subpath = std::vector<Quarn::CoordPoint>; // in user space

    void Record(uint16_t function, const std::vector<uint16_t>& words);
    void Put32(std::vector<uint16_t>& words, uint32_t value) const;
    Point16 Device(Quarn::CoordPoint point) const;
    int16_t Length(double length) const;
    /// The colour as the file holds it (0x00BBGGRR), laid over white by its
    /// alpha and the state's; false for one that shows nothing.
    bool ColorRef(const igColor& color, uint32_t& ref) const;
    /// One temporary pen or brush: made, selected, used, and given up.
    void WithBrush(uint32_t ref, const std::function<void()>& draw);
    void WithPen(uint32_t ref, double width, const std::function<void()>& draw);
    void Polygons(const std::vector<Subpath>& polygons, bool winding);
    void Polyline(const Subpath& points);
    void FillPolygonWith(const Subpath& polygon, const igColor& color);
    void FillSubpaths(bool winding);
    igColor GradientColorAt(double t) const;
    Quarn::CoordRect DeviceBounds(const Subpath& points) const;

    double mWidth;
    double mHeight;
    double mResolution{10};
    State mState;
    std::vector<State> mSaved;
    std::vector<Subpath> mPath;
    std::vector<uint16_t> mRecords;
    uint32_t mLargestRecord{0};
};
