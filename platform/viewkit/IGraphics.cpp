#include "viewkit/IGraphics.h"

#include <algorithm>

using Quarn::CoordPoint;
using Quarn::CoordSize;

namespace {

// The control-point distance, as a fraction of the radius, at which a cubic
// Bézier curve comes closest to a quarter ellipse.
constexpr double kQuarterArc = 0.5522847498;

CoordSize Usable(CoordSize r) {
    return r.width > 0 && r.height > 0 ? r : CoordSize{};
}

} // namespace

void IGraphics::EmitRoundedRectPath(const Quarn::CoordRect& rect, CoordSize topLeft, CoordSize topRight,
                                    CoordSize bottomRight, CoordSize bottomLeft) {
    CoordSize tl = Usable(topLeft), tr = Usable(topRight), br = Usable(bottomRight), bl = Usable(bottomLeft);
    // As CSS does: one factor for all corners, the smallest a side needs.
    double f = 1;
    const auto fit = [&f](double side, double a, double b) {
        if (a + b > side && a + b > 0) f = std::min(f, side / (a + b));
    };
    fit(rect.width, tl.width, tr.width);
    fit(rect.width, bl.width, br.width);
    fit(rect.height, tl.height, bl.height);
    fit(rect.height, tr.height, br.height);
    for (CoordSize* r : {&tl, &tr, &br, &bl})
        *r = {r->width * f, r->height * f};

    const double l = rect.x, t = rect.y, r = rect.Right(), b = rect.Bottom();
    const double k = kQuarterArc;
    MoveToPoint({l + tl.width, t});
    AddLineToPoint({r - tr.width, t});
    if (tr.width > 0)
        AddCurveToPoint({r - tr.width * (1 - k), t}, {r, t + tr.height * (1 - k)}, {r, t + tr.height});
    AddLineToPoint({r, b - br.height});
    if (br.width > 0)
        AddCurveToPoint({r, b - br.height * (1 - k)}, {r - br.width * (1 - k), b}, {r - br.width, b});
    AddLineToPoint({l + bl.width, b});
    if (bl.width > 0)
        AddCurveToPoint({l + bl.width * (1 - k), b}, {l, b - bl.height * (1 - k)}, {l, b - bl.height});
    AddLineToPoint({l, t + tl.height});
    if (tl.width > 0)
        AddCurveToPoint({l, t + tl.height * (1 - k)}, {l + tl.width * (1 - k), t}, {l + tl.width, t});
    ClosePath();
}
