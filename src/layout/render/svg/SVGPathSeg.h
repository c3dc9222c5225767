/*
 * Models an SVG path as a run of segment objects, one subclass per drawing command, each holding
 * its operands just as its constructor received them. Constructors fold the absolute or relative
 * form into the base class's kind, so no subclass needs a flag of its own. Emit is const and
 * carries the running position in the SVGPaintState passed to it. Segments therefore know nothing
 * of each other, and a path has to be emitted in order with one state.
 */
#pragma once

#include "layout/render/svg/SVGDocument.h"

/// One segment of a path: it adds itself to the graphics' current path and
/// keeps the current point, the last control point and the bounds.
class SVGPathSeg {
public:
    // After kClose the kinds come in pairs, the absolute form even and the relative form one
    // higher. IsRelative rests on this, so a new command needs such a pair.
    enum Kind : int32_t {
        kClose = 1,
        kMoveAbs = 2,
        kMoveRel = 3,
        kLineAbs = 4,
        kLineRel = 5,
        kHorizontalAbs = 6,
        kHorizontalRel = 7,
        kVerticalAbs = 8,
        kVerticalRel = 9,
        kCubicAbs = 10,
        kCubicRel = 11,
        kSmoothCubicAbs = 12,
        kSmoothCubicRel = 13,
        kQuadraticAbs = 14,
        kQuadraticRel = 15,
        kSmoothQuadraticAbs = 16,
        kSmoothQuadraticRel = 17,
        kArcAbs = 18,
        kArcRel = 19,
    };
    explicit SVGPathSeg(int32_t kind) : kind(kind) {}
    virtual ~SVGPathSeg() = default;
    virtual void Emit(IGraphics& graphics, SVGPaintState& state) const = 0;
    // kLineRel (5) is odd and gives true, kLineAbs (4) gives false. kClose (1) is odd too but has
    // no relative form, hence the separate test.
    bool IsRelative() const { return kind != kClose && (kind % 2) == 1; }

    // Being const, it also rules out assigning one segment to another; replace the object instead.
    const int32_t kind;
};

class SVGPathSegClosePath : public SVGPathSeg {
public:
    SVGPathSegClosePath() : SVGPathSeg(kClose) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
};

class SVGPathSegMoveTo : public SVGPathSeg {
public:
    SVGPathSegMoveTo(bool absolute, Quarn::CoordPoint point)
        : SVGPathSeg(absolute ? kMoveAbs : kMoveRel), point(point) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    Quarn::CoordPoint point;
};

class SVGPathSegLineTo : public SVGPathSeg {
public:
    SVGPathSegLineTo(bool absolute, Quarn::CoordPoint point)
        : SVGPathSeg(absolute ? kLineAbs : kLineRel), point(point) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    Quarn::CoordPoint point;
};

// Only one coordinate is stored; the other stays that of the current point. The kind is the sole
// record of the axis: relative and horizontal gives kHorizontalRel.
class SVGPathSegAxleLineTo : public SVGPathSeg {
public:
    SVGPathSegAxleLineTo(bool absolute, bool horizontal, double coordinate)
        : SVGPathSeg(horizontal ? (absolute ? kHorizontalAbs : kHorizontalRel)
                                : (absolute ? kVerticalAbs : kVerticalRel)),
          coordinate(coordinate) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    double coordinate;
};

class SVGPathSegCubicCurveTo : public SVGPathSeg {
public:
    SVGPathSegCubicCurveTo(bool absolute, Quarn::CoordPoint c1, Quarn::CoordPoint c2, Quarn::CoordPoint end)
        : SVGPathSeg(absolute ? kCubicAbs : kCubicRel), control1(c1), control2(c2), end(end) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    // In the relative form SVG measures all three from the segment's start, not from one another.
    Quarn::CoordPoint control1, control2, end;
};

// Has no first control point: SVG mirrors the previous cubic's second control about the current
// point. With the current point at (10,10) and that control at (8,7), it is (12,13).
class SVGPathSegSmoothCubicCurveTo : public SVGPathSeg {
public:
    SVGPathSegSmoothCubicCurveTo(bool absolute, Quarn::CoordPoint c2, Quarn::CoordPoint end)
        : SVGPathSeg(absolute ? kSmoothCubicAbs : kSmoothCubicRel), control2(c2), end(end) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    Quarn::CoordPoint control2, end;
};

class SVGPathSegQuadraticCurveTo : public SVGPathSeg {
public:
    SVGPathSegQuadraticCurveTo(bool absolute, Quarn::CoordPoint control, Quarn::CoordPoint end)
        : SVGPathSeg(absolute ? kQuadraticAbs : kQuadraticRel), control(control), end(end) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    Quarn::CoordPoint control, end;
};

// The control point is wholly derived, so in a chain of these each depends on the one before.
class SVGPathSegSmoothQuadraticCurveTo : public SVGPathSeg {
public:
    SVGPathSegSmoothQuadraticCurveTo(bool absolute, Quarn::CoordPoint end)
        : SVGPathSeg(absolute ? kSmoothQuadraticAbs : kSmoothQuadraticRel), end(end) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    Quarn::CoordPoint end;
};

class SVGPathSegEllipticArcTo : public SVGPathSeg {
public:
    SVGPathSegEllipticArcTo(bool absolute, Quarn::CoordSize radii, double rotation, bool largeArc, bool sweep,
                            Quarn::CoordPoint end)
        : SVGPathSeg(absolute ? kArcAbs : kArcRel), radii(radii), rotation(rotation), largeArc(largeArc),
          sweep(sweep), end(end) {}
    void Emit(IGraphics& graphics, SVGPaintState& state) const override;
    // Only the end point is an offset in the relative form; radii and rotation mean the same in
    // both.
    Quarn::CoordSize radii;
    double rotation;
    // Up to four arcs of the given radii can join two points; these two flags choose one.
    bool largeArc, sweep;
    Quarn::CoordPoint end;
};

/// The box a cubic curve covers: its end points and its extremes.
Quarn::CoordRect SVGCubicBounds(Quarn::CoordPoint p0, Quarn::CoordPoint p1, Quarn::CoordPoint p2,
                                Quarn::CoordPoint p3);
