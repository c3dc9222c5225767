#include "layout/render/svg/SVGPathSeg.h"
#include "layout/render/svg/SVGValues.h"

#include <boost/regex.hpp>

#include <cmath>
#include <cstdlib>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

CoordPoint Add(CoordPoint a, CoordPoint b) {
    return {a.x + b.x, a.y + b.y};
}

CoordPoint Reflect(const SVGPaintState& state) {
    return state.previousWasCurve ? CoordPoint{2 * state.current.x - state.lastControl.x,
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
    state.previousWasCurve = true;
}

void EmitQuadratic(IGraphics& graphics, SVGPaintState& state, CoordPoint q, CoordPoint end) {
    state.GrowBounds(SVGCubicBounds(state.current, q, q, end));
    graphics.AddCurveToPoint(q, q, end);
    state.lastControl = q;
    state.current = end;
    state.previousWasCurve = true;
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
    state.previousWasCurve = false;
}

void SVGPathSegMoveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    state.current = IsRelative() ? Add(state.current, point) : point;
    graphics.MoveToPoint(state.current);
    state.previousWasCurve = false;
}

void SVGPathSegLineTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint end = IsRelative() ? Add(state.current, point) : point;
    state.GrowBounds(BoxOf(state.current, end));
    state.current = end;
    graphics.AddLineToPoint(end);
    state.previousWasCurve = false;
}

void SVGPathSegAxleLineTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    CoordPoint end = state.current;
    const bool horizontal = kind == kHorizontalAbs || kind == kHorizontalRel;
    Quarn::Coord& moved = horizontal ? end.x : end.y;
    moved = IsRelative() ? moved + coordinate : coordinate;
    state.GrowBounds(BoxOf(state.current, end));
    state.current = end;
    graphics.AddLineToPoint(end);
    state.previousWasCurve = false;
}

void SVGPathSegCubicCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitCubic(graphics, state, Add(base, control1), Add(base, control2), Add(base, end));
}

void SVGPathSegSmoothCubicCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitCubic(graphics, state, Reflect(state), Add(base, control2), Add(base, end));
}

void SVGPathSegQuadraticCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitQuadratic(graphics, state, Add(base, control), Add(base, end));
}

void SVGPathSegSmoothQuadraticCurveTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    const CoordPoint base = IsRelative() ? state.current : CoordPoint{};
    EmitQuadratic(graphics, state, Reflect(state), Add(base, end));
}

void SVGPathSegEllipticArcTo::Emit(IGraphics& graphics, SVGPaintState& state) const {
    state.previousWasCurve = false;
    const CoordPoint from = state.current;
    const CoordPoint to = IsRelative() ? Add(from, end) : end;
    if (to == from) return;
    double rx = std::fabs(radii.width), ry = std::fabs(radii.height);
    if (rx == 0 || ry == 0) {
        state.GrowBounds(BoxOf(from, to));
        graphics.AddLineToPoint(to);
        state.current = to;
        return;
    }
    const float pi = 3.1415927f;
    const float phi = float(rotation) * pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double factor = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
    if (largeArc == sweep) factor = -factor;
    const double cxp = factor * rx * y1 / ry, cyp = -factor * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x + to.x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y + to.y) / 2;
    auto angle = [&](double ux, double uy, double vx, double vy) {
        const double dot = ux * vx + uy * vy, len = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
        float a = float(std::acos(std::clamp(dot / len, -1.0, 1.0))) * 180 / pi;
        if (ux * vy - uy * vx < 0) a = -a;
        return a;
    };
    float theta1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    float delta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    if (!sweep && delta > 0) delta -= 360;
    else if (sweep && delta < 0) delta += 360;
    theta1 = std::fmod(theta1, 360.0f);
    delta = std::fmod(delta, 360.0f);
    const int pieces = int(std::ceil(std::fabs(delta) / 90));
    if (pieces > 0) {
        const double h = double(delta) / pieces * pi / 180;
        const double k = 4.0 / 3 * std::sin(h / 2) / (1 + std::cos(h / 2));
        auto map = [&](double ux, double uy) {
            const double px = ux * rx, py = uy * ry;
            return CoordPoint{cosPhi * px - sinPhi * py + cx, sinPhi * px + cosPhi * py + cy};
        };
        double a = double(theta1) * pi / 180;
        CoordPoint current = from;
        for (int i = 0; i < pieces; ++i) {
            const CoordPoint c1 = map(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a));
            const CoordPoint c2 = map(std::cos(a + h) + k * std::sin(a + h), std::sin(a + h) - k * std::cos(a + h));
            CoordPoint piece = map(std::cos(a + h), std::sin(a + h));
            if (i == pieces - 1) piece = to;
            state.GrowBounds(SVGCubicBounds(current, c1, c2, piece));
            graphics.AddCurveToPoint(c1, c2, piece);
            current = piece;
            a += h;
        }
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

bool SVGPath::AppendPathData(const std::string& data, SVGDocument& document) {
    static const boost::regex commandPattern(R"([MmZzLlCcSsHhVvAaQqTt][0-9\.,\s\-Ee]*)");
    static const boost::regex tokenPattern(R"(([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)|([A-Za-z]))");
    for (boost::sregex_iterator it(data.begin(), data.end(), commandPattern), end; it != end; ++it) {
        const std::string command = it->str();
        std::vector<double> n;
        char letter = 0;
        for (boost::sregex_iterator t(command.begin(), command.end(), tokenPattern), tend; t != tend; ++t) {
            if (!letter) letter = t->str()[0];
            else n.push_back(std::atof(t->str().c_str()));
        }
        const bool absolute = std::isupper(static_cast<unsigned char>(letter)) != 0;
        const char lower = char(std::tolower(static_cast<unsigned char>(letter)));
        auto point = [&](size_t i) { return CoordPoint{n[i], n[i + 1]}; };
        if (lower == 'z') {
            if (!Append(std::make_unique<SVGPathSegClosePath>(), document)) return false;
            continue;
        }
        const size_t group = lower == 'm' || lower == 'l' || lower == 't' ? 2
                             : lower == 'h' || lower == 'v'               ? 1
                             : lower == 'c'                               ? 6
                             : lower == 's' || lower == 'q'               ? 4
                                                                          : 7;
        for (size_t i = 0; i + group <= n.size(); i += group) {
            std::unique_ptr<SVGPathSeg> segment;
            switch (lower) {
            case 'm': segment = std::make_unique<SVGPathSegMoveTo>(absolute, point(i)); break;
            case 'l': segment = std::make_unique<SVGPathSegLineTo>(absolute, point(i)); break;
            case 'h': segment = std::make_unique<SVGPathSegAxleLineTo>(absolute, true, n[i]); break;
            case 'v': segment = std::make_unique<SVGPathSegAxleLineTo>(absolute, false, n[i]); break;
            case 'c':
                segment = std::make_unique<SVGPathSegCubicCurveTo>(absolute, point(i), point(i + 2), point(i + 4));
                break;
            case 's': segment = std::make_unique<SVGPathSegSmoothCubicCurveTo>(absolute, point(i), point(i + 2)); break;
            case 'q': segment = std::make_unique<SVGPathSegQuadraticCurveTo>(absolute, point(i), point(i + 2)); break;
            case 't': segment = std::make_unique<SVGPathSegSmoothQuadraticCurveTo>(absolute, point(i)); break;
            default:
                segment = std::make_unique<SVGPathSegEllipticArcTo>(absolute, Quarn::CoordSize{n[i], n[i + 1]}, n[i + 2],
                                                                    n[i + 3] != 0, n[i + 4] != 0, point(i + 5));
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
