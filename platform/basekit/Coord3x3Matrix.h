#pragma once

#include "basekit/Coord.h"

namespace Quarn {

/// An affine transform: x' = a x + c y + e, y' = b x + d y + f (the third row
/// of the 3 x 3 matrix is always 0 0 1).
struct Coord3x3Matrix {
    double a{1}, b{0}, c{0}, d{1}, e{0}, f{0};

    static Coord3x3Matrix Translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Coord3x3Matrix Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Coord3x3Matrix Rotation(double radians) {
        const double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    /// This transform applied after `inner`: (this x inner)(p) = this(inner(p)).
    Coord3x3Matrix operator*(const Coord3x3Matrix& inner) const {
        return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,     a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    CoordPoint Apply(CoordPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    bool IsInvertible() const { return a * d - b * c != 0; }
    bool operator==(const Coord3x3Matrix&) const = default;
};

} // namespace Quarn
