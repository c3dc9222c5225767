#pragma once

#include "viewkit/IGraphics.h"

#include <string>
#include <vector>

/// A drawing backend that draws nothing and keeps every call, for tests to assert
/// on. Each call is kept as a struct and as one line of text (see Lines()).
class RecordingGraphics : public IGraphics {
public:
    enum class Op : uint8_t {
        SaveState,
        RestoreState,
        Translate,
        Scale,
        Clip,
        FillColor,
        StrokeColor,
        StrokeWidth,
        FillRect,
        StrokeRect,
        Line,
        Text,
        Image,
        Dash,
        Alpha,
        BeginPath,
        MoveTo,
        LineTo,
        CurveTo,
        ClosePath,
        RoundedRect,
        FillPath,
        StrokePath,
        ClipPath,
        LinearGradient,
        GradientFill,
        Ellipse,
        AddRect,
        FillPathEvenOdd,
        ClipPolygon,
        RadialGradient,
        RadialGradientFill,
        TiledImage,
        ImagedBox,
        AntiAlias,
        StyledText,
        Concat,
    };

    struct Call {
        Op op{Op::SaveState};
        Quarn::CoordRect rect;
        Quarn::CoordPoint from;
        Quarn::CoordPoint to;
        igColor color;
        double value{0};
        std::u16string text;
        /// Styled text: the family and, in `values`, bold and italic as 0 or 1.
        std::u16string font;
        const IImage* image{nullptr};
        /// Dash lengths, corner radii, curve control points, gradient stops
        /// (offset, red, green, blue, alpha each), as the line shows them.
        std::vector<double> values;
    };

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    /// Kept as "concat a b c d e f".
    void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override;
    void SetStrokeColor(const igColor& color) override;
    void SetStrokeWidth(double width) override;
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    /// Kept as "styledtext x y size family [bold] [italic] r g b a text"; `font`
    /// holds the family.
    void DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                        const igColor& color) override;
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;
    using IGraphics::SetLineDash;
    void SetLineDash(const igDashArray& dashes) override;
    void SetAlpha(double alpha) override;
    void BeginPath() override;
    void MoveToPoint(Quarn::CoordPoint point) override;
    void AddLineToPoint(Quarn::CoordPoint point) override;
    void AddCurveToPoint(Quarn::CoordPoint control1, Quarn::CoordPoint control2,
                         Quarn::CoordPoint end) override;
    void ClosePath() override;
    void EmitRoundedRectPath(const Quarn::CoordRect& rect, Quarn::CoordSize topLeft,
                             Quarn::CoordSize topRight, Quarn::CoordSize bottomRight,
                             Quarn::CoordSize bottomLeft) override;
    void FillPath() override;
    void StrokePath() override;
    void IntersectClipWithCurrentPath() override;
    void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start,
                           Quarn::CoordPoint end) override;
    void FillLinearGradientRect(const Quarn::CoordRect& rect) override;
    void AddEllipseInRect(const Quarn::CoordRect& rect) override;
    void AddRect(const Quarn::CoordRect& rect) override;
    void FillPathEvenOdd() override;
    void IntersectClipPolygon(const std::vector<Quarn::CoordPoint>& points) override;
    void SetRadialGradient(const igGradient& gradient, Quarn::CoordPoint start,
                           Quarn::CoordPoint end) override;
    void FillRadialGradientRect(const Quarn::CoordRect& rect) override;
    void DrawTiledImageFromRect(const Quarn::CoordRect& area, const IImage* image,
                                const Quarn::CoordRect& source, const Quarn::CoordRect& firstTile) override;
    void DrawImagedBox(const Quarn::CoordRect& rect, const ImagedBox& box) override;
    void SetAntiAlias(bool on) override;
    Quarn::CoordSize GetEffectiveScaling() const override { return mScaling; }
    bool IsMonochrome() const override { return mMonochrome; }
    bool IsPDFGraphics() const override { return mPDF; }
    bool IsPrintEnvironment() const override { return mPrint; }

    // The environment a test draws in.
    void SetEffectiveScaling(Quarn::CoordSize scaling) { mScaling = scaling; }
    void SetMonochrome(bool on) { mMonochrome = on; }
    void SetPDFGraphics(bool on) { mPDF = on; }
    void SetPrintEnvironment(bool on) { mPrint = on; }

    const std::vector<Call>& GetCalls() const { return mCalls; }
    /// The calls as text, one a line: "fill 0 0 10 20", "translate 5 5",
    /// "image 0 0 20 20 4x4" (the image's pixel size last), "dash 3 1 phase 0.5",
    /// "roundedrect 0 0 20 10 r 2 2 2 2 0 0 0 0" (radii top-left first),
    /// "clippolygon 0 0 10 0 5 5" (the points), "tiledimage 0 0 20 20 src 0 0 4 4
    /// tile 0 0 8 8 4x4", ...
    std::vector<std::string> Lines() const;
    /// Save and restore depth now; a balanced drawing ends at 0.
    int GetStateDepth() const { return mDepth; }
    void Clear() {
        mCalls.clear();
        mDepth = 0;
    }

private:
    Call& Add(Op op) {
        Call& call = mCalls.emplace_back();
        call.op = op;
        return call;
    }

    std::vector<Call> mCalls;
    int mDepth{0};
    Quarn::CoordSize mScaling{1, 1};
    bool mMonochrome{false};
    bool mPDF{false};
    bool mPrint{false};
};
