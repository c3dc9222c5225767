#pragma once

#include "basekit/Coord.h"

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

/// The drawing interface views draw through. Coordinates are in the current
/// user space: the view's own coordinates while its DrawView runs.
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

    virtual void FillRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeRect(const Quarn::CoordRect& rect) = 0;
    virtual void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) = 0;
    /// `origin` is the left end of the text's baseline.
    virtual void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) = 0;
    virtual void DrawImage(const IImage* image, const Quarn::CoordRect& rect) = 0;

    /// True while drawing for a printer, where views leave out screen-only marks.
    virtual bool IsPrintEnvironment() const { return false; }
};
