#pragma once

#include "basekit/Coord.h"

#include <vector>

class IImage;
namespace Quarn {
class unistring;
}

/// A colour as RGBA in 0..1.
struct igColor {
    float red{0};
    float green{0};
    float blue{0};
    float alpha{1};

    bool operator==(const igColor&) const = default;

    /// The desktop never runs in high contrast here.
    static bool IsHighContrastMode() { return false; }
};

/// A dash pattern: lengths of dash, gap, dash, ... repeated along the stroke,
/// starting `phase` into the pattern. No lengths: a solid stroke.
struct igDashArray {
    std::vector<double> lengths;
    double phase{0};
};

/// Colour stops along a gradient, offsets 0..1 in the order added. The start and
/// end points are the caller's record of the gradient's geometry; the drawing
/// calls take the points they are to use.
struct igGradient {
    struct Stop {
        igColor color;
        double offset{0};
    };
    Quarn::CoordPoint start;
    Quarn::CoordPoint end;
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
    virtual ~IGraphics() = default;

    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void Translate(Quarn::Coord dx, Quarn::Coord dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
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

    virtual void FillRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) = 0;
    /// `origin` is the left end of the text's baseline.
    virtual void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) = 0;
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
    /// Fills with the fill colour, by the nonzero winding rule.
    virtual void FillPath() = 0;
    virtual void StrokePath() = 0;
    /// Intersects the clip with the path, by the even-odd rule, so that an outer
    /// and an inner outline leave the ring between them.
    virtual void IntersectClipWithCurrentPath() = 0;

    // Gradients.
    /// Makes the gradient, running from `start` to `end` in user space, the
    /// one FillLinearGradientRect paints.
    virtual void SetLinearGradient(const igGradient& gradient, Quarn::CoordPoint start,
                                   Quarn::CoordPoint end) = 0;
    /// Without a gradient set, nothing is painted.
    virtual void FillLinearGradientRect(const Quarn::CoordRect& rect) = 0;

    /// True while drawing for a printer, where views leave out screen-only marks.
    virtual bool IsPrintEnvironment() const { return false; }
};
