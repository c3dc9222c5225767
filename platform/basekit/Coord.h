#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
    CoordRect Union(const CoordRect& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        const double l = std::min<double>(x, o.x), t = std::min<double>(y, o.y);
        return {l, t, std::max<double>(Right(), o.Right()) - l, std::max<double>(Bottom(), o.Bottom()) - t};
    }
    bool operator==(const CoordRect& o) const { return Origin() == o.Origin() && Size() == o.Size(); }

    static const CoordRect kZero;
};
inline constexpr CoordRect CoordRect::kZero{};

} // namespace Quarn
