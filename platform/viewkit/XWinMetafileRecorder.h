#pragma once

#include "viewkit/IGraphics.h"

#include <cstdint>
#include <span>
#include <vector>

/// A page as the program's own metafile: a drawing backend that draws nothing
/// and writes every call as a record, and the reader that replays the records
/// into any IGraphics. The bytes are versioned: "OVMF", a 16-bit version, the
/// page's width and height in whole units, the record count, then records of
/// an 8-bit operation and a 32-bit payload length. Numbers are big-endian,
/// coordinates 64-bit IEEE doubles, text UTF-16 units after their count,
/// pictures PNG after their length. Reading checks every count and length
/// against the bytes that are there, so damaged bytes are refused whole
/// before anything is drawn.
class XWinMetafileRecorder : public IGraphics {
public:
    static constexpr uint16_t kVersion = 1;

    XWinMetafileRecorder(int32_t pageWidth, int32_t pageHeight);

    /// The page so far, as its stored bytes.
    std::vector<uint8_t> GetBytes() const;
    /// The page so far as a Windows metafile, the form other programs read
    /// (see WindowsMetafileWriter for what that form keeps).
    std::vector<uint8_t> GetWindowsMetafile() const;

    /// False, with nothing drawn, for bytes that are not a whole recorded
    /// page of this version.
    static bool Replay(std::span<const uint8_t> bytes, IGraphics& graphics);
    /// False for bytes that are not a whole recorded page; else its size.
    static bool ReadPageSize(std::span<const uint8_t> bytes, int32_t& width, int32_t& height);

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override;
    void SetStrokeColor(const igColor& color) override;
    void SetStrokeWidth(double width) override;
    void SetLineDash(const igDashArray& dashes) override;
    void SetAlpha(double alpha) override;
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    void DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                        const igColor& color) override;
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;
    void BeginPath() override;
    void MoveToPoint(Quarn::CoordPoint point) override;
    void AddLineToPoint(Quarn::CoordPoint point) override;
    void AddCurveToPoint(Quarn::CoordPoint control1, Quarn::CoordPoint control2, Quarn::CoordPoint end) override;
    void ClosePath() override;
    void FillPath() override;
    void FillPathEvenOdd() override;
    void StrokePath() override;
    void IntersectClipWithCurrentPath() override;
    void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start, Quarn::CoordPoint end) override;
    void FillLinearGradientRect(const Quarn::CoordRect& rect) override;
    void SetRadialGradient(const igGradient& gradient, Quarn::CoordPoint start, Quarn::CoordPoint end) override;
    void FillRadialGradientRect(const Quarn::CoordRect& rect) override;
    void DrawTiledImageFromRect(const Quarn::CoordRect& area, const IImage* image, const Quarn::CoordRect& source,
                                const Quarn::CoordRect& firstTile) override;
    void SetAntiAlias(bool on) override;
    bool IsPrintEnvironment() const override { return true; }

private:
    class Record;
    void Add(const Record& record);

    int32_t mWidth;
    int32_t mHeight;
    uint32_t mCount{0};
    std::vector<uint8_t> mRecords;
};
