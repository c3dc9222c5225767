#include "layout/render/svg/SVGPathSeg.h"
#include "layout/render/svg/SVGValues.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <numbers>
#include <string_view>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

CoordPoint Add(CoordPoint a, CoordPoint b) {
    return {a.x + b.x, a.y + b.y};
}

// The first control point of a smooth curve: the previous curve's last one
// mirrored about the current point when that curve was of the same kind, else
// the current point itself.
CoordPoint Reflect(const SVGPaintState& state, SVGPaintState::Curve kind) {
    return state.previousCurve == kind ? CoordPoint{2 * state.current.x - state.lastControl.x,
                                                    2 * state.current.y - state.lastControl.y}
                                       : state.current;
}

CoordRect BoxOf(CoordPoint a, CoordPoint b) {
    return {std::min<double>(a.x, b.x), std::min<double>(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void EmitCubic(IGraphics& graphics, SVGPaintState& state, CoordPoint c1, CoordPoint c2, CoordPoint end) {
    state.GrowBounds(SVGCubicBounds(state.current, c1, c2, end));
    graphics.AddCurveToPoint(c1, c2, end);
    state.lastControl = c2;
    state.current = end;
    state.previousCurve = SVGPaintState::kCubicCurve;
}

// A quadratic curve is the cubic whose control points lie two thirds of the
// way from each end to its one control point.
void EmitQuadratic(IGraphics& graphics, SVGPaintState& state, CoordPoint q, CoordPoint end) {
    const CoordPoint from = state.current;
    const CoordPoint c1{from.x + 2.0 / 3 * (q.x - from.x), from.y + 2.0 / 3 * (q.y - from.y)};
    const CoordPoint c2{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)};
    state.GrowBounds(SVGCubicBounds(from, c1, c2, end));
    graphics.AddCurveToPoint(c1, c2, end);
    state.lastControl = q;
    state.current = end;
    state.previousCurve = SVGPaintState::kQuadraticCurve;
}

/// The roots in [0, 1] of the derivative of one coordinate of a cubic.
void AddExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto keep = [&](double t) {
        if (t >= 0 && t <= 1) ts.push_back(t);
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) keep(-c / b);
        return;
    }
    const double d = b * b - 4 * a * c;
    if (d < 0) return;
    const double root = std::sqrt(d);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
}

} // namespace

void SVGPaintState::GrowBounds(CoordRect box) {
    if (box.width < 0) box = {box.x + box.width, box.y, -box.width, box.height};
    if (box.height < 0) box = {box.x, box.y + box.height, box.width, -box.height};
    if (boundsEmpty) {
        bounds = box;
        boundsEmpty = false;
        return;
    }
    const double l = std::min<double>(bounds.x, box.x), t = std::min<double>(bounds.y, box.y);
    const double r = std::max<double>(bounds.Right(), box.Right()), b = std::max<double>(bounds.Bottom(), box.Bottom());
    bounds = {l, t, r - l, b - t};
}

CoordRect SVGCubicBounds(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3) {
    std::vector<double> ts;
    AddExtremes(p0.x, p1.x, p2.x, p3.x, ts);
    AddExtremes(p0.y, p1.y, p2.y, p3.y, ts);
    double l = std::min<double>(p0.x, p3.x), r = std::max<double>(p0.x, p3.x);
    double t = std::min<double>(p0.y, p3.y), b = std::max<double>(p0.y, p3.y);
    for (double s : ts) {
        const double u = 1 - s;
        const double x = u * u * u * p0.x + 3 * u * u * s * p1.x + 3 * u * s * s * p2.x + s * s * s * p3.x;
        const double y = u * u * u * p0.y + 3 * u * u * s * p1.y + 3 * u * s * s * p2.y + s * s * s * p3.y;
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
    return {l, t, r - l, b - t};
}

void SVGPathSegClosePath::Emit(IGraphics& graphics, SVGPaintState& state) const {
    graphics.ClosePath();
    // What follows a close starts from where the closed subpath began.
    state.current = state.subpathStart;
    state.previousCurve = SVGPaintState::kNoCurve;
}

void SVGPathSegMoveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    state.current = IsRelative() ? Add(state.current, point) : point;
    state.subpathStart = state.current;
    graphics.MoveToPoint(state.current);
    state.previousCurve = SVGPaintState::kNoCurve;
}

void SVGPathSegLineTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint end = IsRelative() ? Add(state.current, point) : point;
    state.GrowBounds(BoxOf(state.current, end));
    state.current = end;
    graphics.AddLineToPoint(end);
    state.previousCurve = SVGPaintState::kNoCurve;
}

void SVGPathSegAxleLineTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    CoordPoint end = state.current;
    const bool horizontal = kind == kHorizontalAbs || kind == kHorizontalRel;
    Quarn::Coord& moved = horizontal ? end.x : end.y;
    moved = IsRelative() ? moved + coordinate : coordinate;
    state.GrowBounds(BoxOf(state.current, end));
    state.current = end;
    graphics.AddLineToPoint(end);
    state.previousCurve = SVGPaintState::kNoCurve;
}

void SVGPathSegCubicCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitCubic(graphics, state, Add(base, control1), Add(base, control2), Add(base, end));
}

void SVGPathSegSmoothCubicCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitCubic(graphics, state, Reflect(state, SVGPaintState::kCubicCurve), Add(base, control2), Add(base, end));
}

void SVGPathSegQuadraticCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitQuadratic(graphics, state, Add(base, control), Add(base, end));
}

void SVGPathSegSmoothQuadraticCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitQuadratic(graphics, state, Reflect(state, SVGPaintState::kQuadraticCurve), Add(base, end));
}

void SVGPathSegEllipticArcTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    state.previousCurve = SVGPaintState::kNoCurve;
    const CoordPoint from = state.current;
    const CoordPoint to = IsRelative() ? Add(from, end) : end;
    if (to == from) return;
    auto straight = [&] {
        state.GrowBounds(BoxOf(from, to));
        graphics.AddLineToPoint(to);
        state.current = to;
    };
    // A radius of 0 makes the arc a straight line. So does a radius that no
    // number holds, and one more than 10^10 times half the distance between
    // the ends: the small arc then parts from its chord by less than 10^-10 of
    // it, and the large one would run 10^10 such lengths away, beyond what any
    // drawing surface holds. Every step stays in doubles, and a result that is
    // not finite never reaches a conversion or the drawing.
    double rx = std::fabs(double(radii.width)), ry = std::fabs(double(radii.height));
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return straight();
    constexpr double pi = std::numbers::pi;
    const double phi = std::isfinite(rotation) ? std::fmod(rotation, 360.0) * pi / 180 : 0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (double(from.x) - double(to.x)) / 2, dy = (double(from.y) - double(to.y)) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    // The ends in the space where the ellipse is the unit circle: no square of
    // a radius is ever formed, so huge and tiny radii neither overflow nor vanish.
    double ux = x1 / rx, uy = y1 / ry;
    const double reach = std::hypot(ux, uy);
    if (!std::isfinite(reach) || reach < 1e-10) return straight();
    // Radii too small to join the ends are scaled up until they just do.
    if (reach > 1) rx *= reach, ry *= reach, ux /= reach, uy /= reach;
    if (!std::isfinite(rx) || !std::isfinite(ry)) return straight();
    const double lambda = ux * ux + uy * uy;
    double factor = lambda < 1 ? std::sqrt((1 - lambda) / lambda) : 0;
    if (largeArc == sweep) factor = -factor;
    // The centre, in the unit circle's space and then in the path's.
    const double cux = factor * uy, cuy = -factor * ux;
    const double cx = cosPhi * cux * rx - sinPhi * cuy * ry + (double(from.x) + double(to.x)) / 2;
    const double cy = sinPhi * cux * rx + cosPhi * cuy * ry + (double(from.y) + double(to.y)) / 2;
    auto angle = [](double ax, double ay, double bx, double by) {
        return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    };
    const double theta1 = angle(1, 0, ux - cux, uy - cuy);
    double delta = angle(ux - cux, uy - cuy, -ux - cux, -uy - cuy);
    if (!sweep && delta > 0) delta -= 2 * pi;
    else if (sweep && delta < 0) delta += 2 * pi;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(delta))
        return straight();
    // At most four quarter turns, each one cubic.
    const int pieces = std::clamp(int(std::ceil(std::fabs(delta) / (pi / 2) - 1e-9)), 1, 4);
    const double h = delta / pieces;
    const double k = 4.0 / 3 * std::tan(h / 4);
    auto map = [&](double px, double py) {
        return CoordPoint{cosPhi * px * rx - sinPhi * py * ry + cx, sinPhi * px * rx + cosPhi * py * ry + cy};
    };
    struct Piece {
        CoordPoint c1, c2, end;
    };
    Piece made[4];
    double a = theta1;
    for (int i = 0; i < pieces; ++i, a += h) {
        made[i] = {map(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a)),
                   map(std::cos(a + h) + k * std::sin(a + h), std::sin(a + h) - k * std::cos(a + h)),
                   i == pieces - 1 ? to : map(std::cos(a + h), std::sin(a + h))};
        for (CoordPoint p : {made[i].c1, made[i].c2, made[i].end})
            if (!std::isfinite(double(p.x)) || !std::isfinite(double(p.y))) return straight();
    }
    CoordPoint current = from;
    for (int i = 0; i < pieces; ++i) {
        state.GrowBounds(SVGCubicBounds(current, made[i].c1, made[i].c2, made[i].end));
        graphics.AddCurveToPoint(made[i].c1, made[i].c2, made[i].end);
        current = made[i].end;
    }
    state.current = to;
}

SVGPath::SVGPath(int32_t kind) : SVGShape(kind) {}
SVGPath::~SVGPath() = default;

bool SVGPath::Append(std::unique_ptr<SVGPathSeg> segment, SVGDocument& document) {
    if (!document.TakeSegment()) return false;
    mSegments.push_back(std::move(segment));
    return true;
}

bool SVGPath::AppendPoints(const std::string& data, SVGDocument& document) {
    const std::vector<double> numbers = FindSVGNumbers(data);
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const CoordPoint point{numbers[i], numbers[i + 1]};
        std::unique_ptr<SVGPathSeg> segment;
        if (i == 0) segment = std::make_unique<SVGPathSegMoveTo>(true, point);
        else segment = std::make_unique<SVGPathSegLineTo>(true, point);
        if (!Append(std::move(segment), document)) return false;
    }
    if (GetKind() == kPolygon && numbers.size() >= 2)
        return Append(std::make_unique<SVGPathSegClosePath>(), document);
    return true;
}

namespace {

bool IsPathSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Path data read by the grammar of SVG 1.1 and 2: a number may start with a
/// sign or a point and ends where the next one starts (so "1-2.5.5" is three
/// numbers), arc flags are one digit each and need no separator after them,
/// and a comma may stand between any two arguments.
class PathDataReader {
public:
    explicit PathDataReader(const std::string& data) : mAt(data.data()), mEnd(data.data() + data.size()) {}

    void SkipSpace() {
        while (mAt < mEnd && IsPathSpace(*mAt)) ++mAt;
    }
    void SkipSeparator() {
        SkipSpace();
        if (mAt < mEnd && *mAt == ',') {
            ++mAt;
            SkipSpace();
        }
    }
    bool AtEnd() {
        SkipSpace();
        return mAt >= mEnd;
    }
    char Peek() const { return mAt < mEnd ? *mAt : '\0'; }
    void Advance() { ++mAt; }
    bool StartsNumber() const {
        return mAt < mEnd && (IsDigit(*mAt) || *mAt == '+' || *mAt == '-' || *mAt == '.');
    }

    bool Number(double& number) {
        const char* at = mAt;
        if (at < mEnd && (*at == '+' || *at == '-')) ++at;
        const char* digits = at;
        while (at < mEnd && IsDigit(*at)) ++at;
        bool any = at > digits;
        if (at < mEnd && *at == '.') {
            const char* fraction = at + 1;
            while (fraction < mEnd && IsDigit(*fraction)) ++fraction;
            if (fraction > at + 1 || any) {
                any = true;
                at = fraction;
            }
        }
        if (!any) return false;
        if (at < mEnd && (*at == 'e' || *at == 'E')) {
            const char* exponent = at + 1;
            if (exponent < mEnd && (*exponent == '+' || *exponent == '-')) ++exponent;
            const char* exponentDigits = exponent;
            while (exponent < mEnd && IsDigit(*exponent)) ++exponent;
            if (exponent > exponentDigits) at = exponent;
        }
        // Only the characters the grammar allows reach the conversion, which
        // gives an infinity for a number beyond a double, as the drawing expects.
        number = std::strtod(std::string(mAt, at).c_str(), nullptr);
        mAt = at;
        return true;
    }

    bool Flag(bool& flag) {
        if (mAt >= mEnd || (*mAt != '0' && *mAt != '1')) return false;
        flag = *mAt == '1';
        ++mAt;
        return true;
    }

private:
    const char* mAt;
    const char* mEnd;
};

/// How many numbers each command takes in one group of arguments.
size_t ArgumentCount(char lower) {
    switch (lower) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 's': case 'q': return 4;
    case 'c': return 6;
    case 'a': return 7;
    default: return 0;
    }
}

} // namespace

bool SVGPath::AppendPathData(const std::string& data, SVGDocument& document) {
    // An error ends the data: what was read before it is drawn, as SVG asks.
    static constexpr std::string_view kCommands = "MmZzLlHhVvCcSsQqTtAa";
    PathDataReader reader(data);
    bool first = true;
    while (!reader.AtEnd()) {
        const char letter = reader.Peek();
        if (kCommands.find(letter) == std::string_view::npos) return true;
        const char lower = char(std::tolower(static_cast<unsigned char>(letter)));
        // Path data begins with a move.
        if (first && lower != 'm') return true;
        first = false;
        reader.Advance();
        const bool absolute = std::isupper(static_cast<unsigned char>(letter)) != 0;
        if (lower == 'z') {
            if (!Append(std::make_unique<SVGPathSegClosePath>(), document)) return false;
            continue;
        }
        const size_t count = ArgumentCount(lower);
        for (int group = 0;; ++group) {
            // A command repeats while numbers follow; the first group is required.
            if (group > 0) {
                reader.SkipSeparator();
                if (!reader.StartsNumber()) break;
            } else {
                reader.SkipSpace();
            }
            double n[7] = {};
            bool flags[2] = {};
            for (size_t i = 0; i < count; ++i) {
                if (i > 0) reader.SkipSeparator();
                const bool read = lower == 'a' && (i == 3 || i == 4) ? reader.Flag(flags[i - 3]) : reader.Number(n[i]);
                if (!read) return true;
            }
            const CoordPoint p0{n[0], n[1]}, p2{n[2], n[3]}, p4{n[4], n[5]};
            std::unique_ptr<SVGPathSeg> segment;
            switch (lower) {
            case 'm':
                // Pairs after the first are lines.
                if (group == 0) segment = std::make_unique<SVGPathSegMoveTo>(absolute, p0);
                else segment = std::make_unique<SVGPathSegLineTo>(absolute, p0);
                break;
            case 'l': segment = std::make_unique<SVGPathSegLineTo>(absolute, p0); break;
            case 'h': segment = std::make_unique<SVGPathSegAxleLineTo>(absolute, true, n[0]); break;
            case 'v': segment = std::make_unique<SVGPathSegAxleLineTo>(absolute, false, n[0]); break;
            case 'c': segment = std::make_unique<SVGPathSegCubicCurveTo>(absolute, p0, p2, p4); break;
            case 's': segment = std::make_unique<SVGPathSegSmoothCubicCurveTo>(absolute, p0, p2); break;
            case 'q': segment = std::make_unique<SVGPathSegQuadraticCurveTo>(absolute, p0, p2); break;
            case 't': segment = std::make_unique<SVGPathSegSmoothQuadraticCurveTo>(absolute, p0); break;
            default:
                segment = std::make_unique<SVGPathSegEllipticArcTo>(absolute, Quarn::CoordSize{n[0], n[1]}, n[2],
                                                                    flags[0], flags[1], CoordPoint{n[5], n[6]});
                break;
            }
            if (!Append(std::move(segment), document)) return false;
        }
    }
    return true;
}

void SVGPath::EmitSegments(IGraphics& graphics, SVGPaintState& state) const {
    for (const auto& segment : mSegments) segment->Emit(graphics, state);
}
