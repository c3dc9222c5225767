#pragma once

#include "basekit/Coord.h"
#include "basekit/Coord3x3Matrix.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Quarn {
class unistring;
}
class igTextParagraph;

/// A colour as RGBA in 0..1.
struct igColor {
    float red{0};
    float green{0};
    float blue{0};
    float alpha{1};

    bool operator==(const igColor&) const = default;

    /// The shade drawn for the shadowed half of inset and outset borders: half
    /// the brightness, the same alpha.
    igColor Dark() const { return {red * 0.5f, green * 0.5f, blue * 0.5f, alpha}; }

    /// The desktop never runs in high contrast here.
    static bool IsHighContrastMode() { return false; }

    static const igColor kBlack;
    static const igColor kWhite;
    static const igColor kTransparentWhite;
};
inline constexpr igColor igColor::kBlack{0, 0, 0, 1};
inline constexpr igColor igColor::kWhite{1, 1, 1, 1};
inline constexpr igColor igColor::kTransparentWhite{1, 1, 1, 0};

/// The program's one font model, in fractions of the font size: every measure
/// of text (the text engine, the font metrics, the print reference) and every
/// backend that draws text place characters by it, so that what is measured is
/// what is drawn on any machine.
struct igFontModel {
    static constexpr double kAscent = 0.8;
    static constexpr double kDescent = 0.2;
    static constexpr double kNarrowAdvance = 0.5;
    static constexpr double kWideAdvance = 1.0;
    /// 0 for combining marks, format and control characters; 1 for East Asian
    /// wide and full-width characters; 0.5 otherwise.
    static double AdvanceOf(char32_t c);
    /// The advance of a text, in font sizes.
    static double Measure(std::u16string_view text);
};

/// The font a run of styled text is drawn in; sizes in user-space units.
struct igFontSpec {
    std::u16string_view family{u"Sans"};
    double size{12};
    bool bold{false};
    bool italic{false};
};

/// A dash pattern: lengths of dash, gap, dash, ... repeated along the stroke,
/// starting `phase` into the pattern. No lengths: a solid stroke.
struct igDashArray {
    std::vector<double> lengths;
    double phase{0};
};

/// Colour stops along a gradient, offsets 0..1 in the order added. The start and
/// end points are the caller's record of the gradient's geometry; the drawing
/// calls take the points they are to use. A radial gradient runs from its start
/// point (the centre) out to a circle through its end point.
struct igGradient {
    struct Stop {
        igColor color;
        double offset{0};
    };
    Quarn::CoordPoint start;
    Quarn::CoordPoint end;
    bool radial{false};
    std::vector<Stop> stops;

    void AddColorStop(const igColor& color, double offset) { stops.push_back({color, offset}); }
};

/// The drawing interface views draw through. Coordinates are in the current
/// user space: the view's own coordinates while its DrawView runs.
///
/// Drawing state that SaveState and RestoreState keep: the transform, the clip,
/// colours, stroke width, dash, gradient and alpha. The current path is not part
/// of it; BeginPath starts a new one, and filling, stroking or clipping with it
/// uses it up.
class IGraphics {
public:
    /// A picture cut in nine for a box's borders: the slice rectangle is the
    /// picture's middle piece, the width rectangle the border widths as the
    /// inner rectangle of a box of the picture's size, the outset rectangle
    /// how far the borders reach out (left, top, right, bottom as x, y, width,
    /// height). The repeat modes (0 stretch, 1 repeat, 2 round) are kept for
    /// the horizontal and vertical edges; every edge is stretched here.
    struct ImagedBox {
        IImage::Ptr picture;
        Quarn::CoordRect slice;
        Quarn::CoordRect width;
        Quarn::CoordRect outset;
        int32_t firstRepeat{0};
        int32_t secondRepeat{0};

        bool HasPicture() const { return picture && picture->GetWidth() > 0 && picture->GetHeight() > 0; }
    };

    virtual ~IGraphics() = default;

    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void Translate(Quarn::Coord dx, Quarn::Coord dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    /// Makes a point p drawn afterwards land where the current transform puts
    /// matrix(p). A matrix that cannot be inverted changes nothing.
    virtual void ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) = 0;
    /// Intersects the clip with the rectangle.
    virtual void ClipToRect(const Quarn::CoordRect& rect) = 0;

    virtual void SetFillColor(const igColor& color) = 0;
    virtual void SetStrokeColor(const igColor& color) = 0;
    virtual void SetStrokeWidth(double width) = 0;
    virtual void SetLineDash(const igDashArray& dashes) = 0;
    void SetLineDash(std::vector<double> lengths, double phase) {
        SetLineDash(igDashArray{std::move(lengths), phase});
    }
    /// Multiplies everything drawn afterwards (colours, gradients, images), 0..1.
    virtual void SetAlpha(double alpha) = 0;
    /// Starts a layer: what is drawn until EndLayer is composed onto what lies
    /// below as one picture at the opacity (0..1), so that shapes drawn over
    /// each other inside it do not show through one another. It saves the
    /// state as SaveState does, and EndLayer restores it. The base only saves
    /// the state and sets the alpha, which is the same for a layer of one shape.
    virtual void BeginLayer(double opacity);
    virtual void EndLayer();

    virtual void FillRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) = 0;
    /// `origin` is the left end of the text's baseline.
    virtual void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) = 0;
    /// Text in a named font and a colour, as the text engine lays it out;
    /// `origin` is the left end of the baseline. The fill colour is left as it
    /// was. The base draws it with DrawText at the font's size.
    virtual void DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                                const igColor& color);
    /// A line of a paragraph the installed fonts shaped, in the colours of its
    /// spans; `origin` is the left end of the line's baseline. The base draws
    /// the line's characters with DrawStyledText in the paragraph's first style.
    virtual void DrawTextLine(const igTextParagraph& paragraph, size_t line, Quarn::CoordPoint origin);
    /// The whole image, scaled into the rectangle. A null image draws nothing.
    virtual void DrawImage(const IImage* image, const Quarn::CoordRect& rect) = 0;

    // Paths.
    virtual void BeginPath() = 0;
    virtual void MoveToPoint(Quarn::CoordPoint point) = 0;
    virtual void AddLineToPoint(Quarn::CoordPoint point) = 0;
    /// A cubic Bézier curve through two control points.
    virtual void AddCurveToPoint(Quarn::CoordPoint control1, Quarn::CoordPoint control2,
                                 Quarn::CoordPoint end) = 0;
    virtual void ClosePath() = 0;
    /// Adds a closed rounded rectangle; each radius is (horizontal, vertical), and a
    /// corner whose radius has a component of 0 or less is square. Radii are
    /// scaled down together when two would overlap along a side.
    virtual void EmitRoundedRectPath(const Quarn::CoordRect& rect, Quarn::CoordSize topLeft,
                                     Quarn::CoordSize topRight, Quarn::CoordSize bottomRight,
                                     Quarn::CoordSize bottomLeft);
    /// Adds a closed ellipse touching the rectangle's sides.
    virtual void AddEllipseInRect(const Quarn::CoordRect& rect);
    /// Adds a closed rectangle, clockwise from its top left.
    virtual void AddRect(const Quarn::CoordRect& rect);
    /// Adds the outline inside borders of the given widths around a rounded
    /// rectangle: the rectangle inset by the widths, each corner's radii
    /// reduced by the widths of the sides that meet there (as CSS does).
    virtual void EmitRoundedRectPathInsideBorder(const Quarn::CoordRect& rect, Quarn::Coord left,
                                                 Quarn::Coord top, Quarn::Coord right, Quarn::Coord bottom,
                                                 Quarn::CoordSize topLeft, Quarn::CoordSize topRight,
                                                 Quarn::CoordSize bottomRight, Quarn::CoordSize bottomLeft);
    /// The length of the outline EmitRoundedRectPath adds.
    static double RoundedRectPathLength(const Quarn::CoordRect& rect, Quarn::CoordSize topLeft,
                                        Quarn::CoordSize topRight, Quarn::CoordSize bottomRight,
                                        Quarn::CoordSize bottomLeft);
    /// Fills with the fill colour, by the nonzero winding rule.
    virtual void FillPath() = 0;
    /// Fills with the fill colour, by the even-odd rule, so that an outer and an
    /// inner outline fill the ring between them.
    virtual void FillPathEvenOdd() = 0;
    virtual void StrokePath() = 0;
    /// Intersects the clip with the path, by the even-odd rule, so that an outer
    /// and an inner outline leave the ring between them.
    virtual void IntersectClipWithCurrentPath() = 0;
    /// Intersects the clip with the closed polygon. Uses up the current path.
    virtual void IntersectClipPolygon(const std::vector<Quarn::CoordPoint>& points);

    // Gradients.
    /// Makes the gradient, running from `start` to `end` in user space, the
    /// one FillLinearGradientRect paints.
    virtual void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start,
                                   Quarn::CoordPoint end) = 0;
    /// Without a gradient set, nothing is painted.
    virtual void FillLinearGradientRect(const Quarn::CoordRect& rect) = 0;
    /// Makes the gradient, from `start` (the centre) out to the circle through
    /// `end`, the one FillRadialGradientRect paints.
    virtual void SetRadialGradient(const igGradient& gradient, Quarn::CoordPoint start,
                                   Quarn::CoordPoint end) = 0;
    virtual void FillRadialGradientRect(const Quarn::CoordRect& rect) = 0;

    // Pictures.
    /// Covers `area` with tiles of the image: the part `source` of it (which
    /// may reach beyond the image, leaving the rest of a tile clear) is drawn
    /// into `firstTile` and into copies of it stepped by its size in both
    /// directions.
    virtual void DrawTiledImageFromRect(const Quarn::CoordRect& area, const IImage* image,
                                        const Quarn::CoordRect& source,
                                        const Quarn::CoordRect& firstTile) = 0;
    /// Draws the eight border pieces of the picture around the rectangle.
    virtual void DrawImagedBox(const Quarn::CoordRect& rect, const ImagedBox& box);

    /// Smooth edges for what is drawn afterwards.
    virtual void SetAntiAlias(bool /*on*/) {}
    /// Device pixels per unit of user space on each axis now.
    virtual Quarn::CoordSize GetEffectiveScaling() const { return {1, 1}; }
    /// True when the output has no colour: callers draw in black.
    virtual bool IsMonochrome() const { return false; }
    /// True when drawing into a PDF document rather than pixels.
    virtual bool IsPDFGraphics() const { return false; }

    /// True while drawing for a printer, where views leave out screen-only marks.
    virtual bool IsPrintEnvironment() const { return false; }

    /// Draws what `draw` draws, named by `name`: a document writes each named
    /// drawing once and shows it wherever it is drawn again (a field's box on
    /// every row of a printed list). The name stands for everything the
    /// drawing depends on, its size included. False, and nothing drawn, where
    /// the output keeps nothing by name: the caller draws directly.
    virtual bool DrawNamed(std::u16string_view /*name*/, const std::function<void(IGraphics&)>& /*draw*/) {
        return false;
    }
};
