#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace Quarn {

/// A layout coordinate in view units (96 per inch).
class Coord {
public:
    constexpr Coord() = default;
    constexpr Coord(double v) : mValue(v) {}
    constexpr operator double() const { return mValue; }
    constexpr double Value() const { return mValue; }

    int32_t AsInt() const { return static_cast<int32_t>(mValue); }
    int16_t AsShort() const { return static_cast<int16_t>(mValue); }
    int32_t RoundToInt() const { return static_cast<int32_t>(std::lround(mValue)); }

    Coord& operator+=(Coord o) {
        mValue += o.mValue;
        return *this;
    }
    Coord& operator-=(Coord o) {
        mValue -= o.mValue;
        return *this;
    }

    static const Coord kZero;
    static const Coord kOne;
    static const Coord kMaximum;

private:
    double mValue{0};
};

inline constexpr Coord Coord::kZero{0.0};
inline constexpr Coord Coord::kOne{1.0};
inline constexpr Coord Coord::kMaximum{1.0e9};

struct CoordPoint {
    Coord x;
    Coord y;
    bool operator==(const CoordPoint& o) const {
        return x.Value() == o.x.Value() && y.Value() == o.y.Value();
    }
};

struct CoordSize {
    Coord width;
    Coord height;
    bool operator==(const CoordSize& o) const {
        return width.Value() == o.width.Value() && height.Value() == o.height.Value();
    }
    bool IsWithinToleranceOf(const CoordSize& o, double tolerance) const {
        return std::fabs(width - o.width) <= tolerance && std::fabs(height - o.height) <= tolerance;
    }
    static const CoordSize kZero;
};
inline constexpr CoordSize CoordSize::kZero{};

/// Origin and size; right = x + width, bottom = y + height.
struct CoordRect {
    Coord x;
    Coord y;
    Coord width;
    Coord height;

    Coord Left() const { return x; }
    Coord Top() const { return y; }
    Coord Right() const { return x + width; }
    Coord Bottom() const { return y + height; }
    CoordPoint Origin() const { return {x, y}; }
    CoordSize Size() const { return {width, height}; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Moving an edge keeps the opposite edge where it was.
    void SetLeft(Coord l) {
        width = Right() - l;
        x = l;
    }
    void SetTop(Coord t) {
        height = Bottom() - t;
        y = t;
    }

    bool Contains(CoordPoint p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
    bool DoesIntersect(const CoordRect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    CoordRect Inset(Coord dx, Coord dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    CoordRect Outset(Coord dx, Coord dy) const { return Inset(-dx, -dy); }
    /// The area both rectangles cover; empty when they do not meet.
    CoordRect Intersection(const CoordRect& o) const {
        const double l = std::max<double>(x, o.x), t = std::max<double>(y, o.y);
        const double r = std::min<double>(Right(), o.Right()), b = std::min<double>(Bottom(), o.Bottom());
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    /// A rectangle never set (every member zero, as made by default) or one with a
    /// negative extent has no place to add to a union. A line's bounds, with no
    /// width or no height but a place, are not null.
    bool IsNull() const { return width < 0 || height < 0 || (x == 0 && y == 0 && width == 0 && height == 0); }
    /// The smallest rectangle holding both; a null rectangle adds nothing, while
    /// one without area (a line) still widens the union to its place.
    CoordRect Union(const CoordRect& o) const {
        if (IsNull()) return o;
        if (o.IsNull()) return *this;
        const double l = std::min<double>(x, o.x), t = std::min<double>(y, o.y);
        return {l, t, std::max<double>(Right(), o.Right()) - l, std::max<double>(Bottom(), o.Bottom()) - t};
    }
    bool operator==(const CoordRect& o) const { return Origin() == o.Origin() && Size() == o.Size(); }

    /// The bounds of the rectangle turned about its centre by `degrees`: a quarter or
    /// three-quarter turn swaps its width and height about the same centre, a half or
    /// whole turn leaves it; other angles give the box around the turned corners.
    CoordRect GetRotatedBounds(double degrees) const {
        const double cx = double(x) + double(width) / 2, cy = double(y) + double(height) / 2;
        double w = width, h = height;
        const double turns = degrees / 90;
        if (std::isfinite(turns) && turns == std::round(turns)) {
            // Whole quarter turns are exact: no rounding creeps into the edges.
            if (std::fmod(std::abs(turns), 2) == 1) std::swap(w, h);
            if (w == double(width)) return *this;
        } else {
            const double radians = degrees * 3.14159265358979323846 / 180;
            const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
            w = double(width) * c + double(height) * s;
            h = double(width) * s + double(height) * c;
        }
        return {cx - w / 2, cy - h / 2, w, h};
    }

    static const CoordRect kZero;
};
inline constexpr CoordRect CoordRect::kZero{};

} // namespace Quarn
