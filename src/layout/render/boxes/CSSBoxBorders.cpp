// The border pass of CSSBoxRenderer and the dash layouts of dotted and dashed lines.
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleImagedBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

// Dash units in line widths: a dot is as long as the line is wide, a dash three times.
int32_t DashUnit(int32_t style) {
    if (style == OVStyle::kBorderDotted) return 1;
    // Zero stands for an unbroken line; SetPathDash and ComputeBorderDashLayout then return
    // without touching the dash setting.
    return style == OVStyle::kBorderDashed ? 3 : 0;
}

bool SameColor(const igColor& a, const igColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

// Fits dashes to a whole path by widening the gaps alone. Dashed, width 2, length 100: a = 6, n =
// 8.33, f = 8, so gap = 6 + 0.33 * 12 / 8 = 6.5, and eight periods of 12.5 make 100 with no cut
// dash where a closed path meets itself.
void SetPathDash(IGraphics& graphics, int32_t style, float lineWidth, double pathLength) {
    const int32_t unit = DashUnit(style);
    if (unit == 0) return;
    const double a = unit * double(lineWidth);
    if (a <= 0) return;
    const double n = std::max(1.0, pathLength / (2 * a));
    const double f = std::floor(n);
    // Below two whole periods the dash setting stays as the caller left it.
    if (f < 2) return;
    // Whole dash-and-gap periods fill the path: the gaps take up what is left.
    const double gap = a + (n - f) * 2 * a / f;
    graphics.SetLineDash({a, gap}, 0);
}

// Draws one horizontal or vertical edge in its own saved state. The point from must lie left of or
// above to, because the dash arithmetic uses the difference as a length. With doubled, the stroke
// is twice as wide and centred on the line, for a caller that passes the outer edge and clips away
// the outer half.
void StrokeStyledLine(IGraphics& graphics, int32_t style, const igColor& color, CoordPoint from,
                      CoordPoint to, bool doubled, float lineWidth) {
    if (style == OVStyle::kBorderNone || lineWidth == 0) return;
    const double w = lineWidth;
    const int32_t whole = Quarn::Coord(w).AsInt();
    const int32_t b = style == OVStyle::kBorderDotted   ? whole
                      : style == OVStyle::kBorderDashed ? 3 * whole
                                                        : 0;
    graphics.SaveState();
    graphics.SetStrokeWidth(doubled ? 2 * w : w);
    graphics.SetStrokeColor(color);
    if (b != 0) {
        // Square ends so that the first and last dots sit on the corners.
        graphics.SetFillColor(color);
        graphics.FillRect({from.x - w, from.y - w, 2 * w, 2 * w});
        graphics.FillRect({to.x - w, to.y - w, 2 * w, 2 * w});
        const int32_t length =
            from.x == to.x ? Quarn::Coord(to.y - from.y).AsInt() : Quarn::Coord(to.x - from.x).AsInt();
        // Dash and gap are both b long, n counts the whole stretches of b, and r is the rest. The
        // phase can start the pattern inside a dash so that both ends match, give or take integer
        // rounding. With b = 6, length 20 gives r = 2, n = 3, phase 5 and one unit of dash at each
        // end; length 26 gives n = 4, phase 2 and four units at each end.
        const int32_t r = length % b;
        const int32_t n = (length - r) / b;
        int32_t phase = 0;
        if (b != 1) {
            if (r == 0)
                phase = n % 2 == 0 ? b / 2 : 0;
            else
                phase = n % 2 != 0 ? b - r + r / 2 : (b - r) / 2;
        }
        graphics.SetLineDash({double(b), double(b)}, phase);
    }
    graphics.BeginPath();
    graphics.MoveToPoint(from);
    graphics.AddLineToPoint(to);
    graphics.StrokePath();
    graphics.RestoreState();
}

// With fit, dash and gap shrink or grow together until the edge holds a half-integral number of
// periods, so at phase 0 it starts and ends on a full dash. Dotted, width 2, edge 21: n = 5 and a
// = 21 / 5.5 / 2 = 1.91. The floor of 1.5 periods keeps two dashes on a short edge: dashed, width
// 2, edge 9 gives a = 3.
void ComputeBorderDashLayout(IGraphics& graphics, int32_t style, float lineWidth, double edgeLength,
                             double phase, bool fit) {
    const int32_t unit = DashUnit(style);
    if (unit == 0) return;
    double a = unit * double(lineWidth);
    if (fit && a > 0) {
        const double n = std::floor(edgeLength / (2 * a));
        a = edgeLength / std::max(n + 0.5, 1.5) / 2;
    }
    graphics.SetLineDash({a, a}, phase);
}

// A border image replaces the lines altogether. Otherwise the sides are compared first, to see
// whether one StrokeBorder call can draw them together; if not, each visible side is stroked under
// a clip of its own.
void CSSBoxRenderer::PaintBorders() {
    const StyleImagedBox& box = *GetStyleBox();
    if (box.borders.HasBorderImage()) {
        graphics->DrawImagedBox(GetRect(), box.borders.borderImage);
        return;
    }
    BorderSide sides[4];
    const BorderSide* first = nullptr;
    bool allEqual = true, allSolid = true;
    float largest = 0;
    for (int32_t i = 0; i < 4; ++i) {
        sides[i] = GetSideBorder(i);
        largest = std::max(largest, float(sides[i].width.Value()));
        // Invisible sides take no part in the comparison, so equal top and bottom lines with no
        // left or right still count as allEqual.
        if (sides[i].style == OVStyle::kBorderNone || sides[i].width == 0) continue;
        if (!first) first = &sides[i];
        allEqual = allEqual && sides[i].width.Value() == first->width.Value() &&
                   SameColor(sides[i].color, first->color) && sides[i].style == first->style;
        allSolid = allSolid && sides[i].style == OVStyle::kBorderSolid;
    }
    if (!first) return;
    const bool rounded = HasRoundedBorderCorner();
    // Square solid sides may differ in width and colour here, because the straight branch of
    // StrokeBorder reads each side's own values. Rounded corners or clipSides lead to a ring in a
    // single colour, so unequal sides must then go through the loop.
    if (allEqual || (allSolid && !rounded && !clipSides)) {
        StrokeBorder(*first, largest, false);
        return;
    }
    for (int32_t i = 0; i < 4; ++i) {
        const BorderSide& side = sides[i];
        if (side.style == OVStyle::kBorderNone || side.width == 0) continue;
        graphics->SaveState();
        // A repetition border has square corners at both ends. The sides next to it are straight
        // as well once the opposite side is hidden, since the radius getters then return zero for
        // all their corners.
        const bool straight = !rounded ||
                              (bottomIsRepetitionBorder && (i == 2 || ((i == 1 || i == 3) && hideTop))) ||
                              (rightIsRepetitionBorder && (i == 1 || ((i == 0 || i == 2) && hideLeft)));
        // Neighbours are the next and previous side clockwise. With a neighbour present, the
        // corner is shared along a diagonal; with none on either side, the lone side keeps its
        // whole rounded ends.
        if (straight)
            ClipToStraightSide(i);
        else if (sides[(i + 1) % 4].style == OVStyle::kBorderNone &&
                 sides[(i + 3) % 4].style == OVStyle::kBorderNone)
            ClipToLoneSide(i);
        else
            ClipToSideRange(i, i);
        // StrokeBorder works on the full outline, so it is the clip set above that limits the
        // result to side i.
        StrokeBorder(side, float(side.width.Value()), false);
        graphics->RestoreState();
    }
}

// Outer and inner outline go into one path, and the even-odd rule fills just the area between
// them. Passing false keeps the true inner edge even for a uniform border, where the fill variant
// could return the outer outline again and leave nothing to paint.
void CSSBoxRenderer::FillRing(const igColor& color) {
    graphics->BeginPath();
    EmitOuterPath();
    EmitInnerPath(false);
    graphics->ClosePath();
    graphics->SetFillColor(color);
    graphics->FillPathEvenOdd();
}

void CSSBoxRenderer::StrokeBorder(const BorderSide& side, float lineWidth, bool wholePath) {
    const igColor color = IsMonochrome() ? igColor::kBlack : GetBorderColor(side);
    const CoordRect rect = GetRect();
    if (side.color.alpha <= 0 || rect.IsEmpty()) return;
    switch (side.style) {
    case OVStyle::kBorderDotted:
    case OVStyle::kBorderDashed: {
        graphics->SaveState();
        graphics->BeginPath();
        EmitOuterPath();
        EmitInnerPath(false);
        graphics->IntersectClipWithCurrentPath();
        graphics->SetStrokeColor(color);
        if (HasRoundedBorderCorner()) {
            // Twice the width centred on the outer outline: the clip keeps the inner half.
            float strokeWidth = lineWidth * 2.0f * 1.1f;
            // The factor 1.1 gives the stroke some excess for the clip to trim: width 4 strokes
            // 8.8, of which 4.4 falls inside. The hairline inset moves the inner edge of the ring
            // inwards, so the stroke grows with it.
            if (strokeWidth != 0) {
                const Quarn::CoordSize h = GetHairlineInset();
                strokeWidth += float(std::max(h.width, h.height));
            }
            graphics->SetStrokeWidth(strokeWidth);
            double length = 0;
            if (GetStyleBox()->shape == StyleImagedBox::kEllipseShape) {
                const double a = rect.width / 2, b = rect.height / 2;
                // Ramanujan's approximation of an ellipse's perimeter. For a circle with a = b =
                // 10 it gives pi * (60 - 40) = 62.8, the exact value.
                length = std::numbers::pi * std::fabs(3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
            } else {
                length = float(IGraphics::RoundedRectPathLength(rect, TopLeftRadius(), TopRightRadius(),
                                                                BottomRightRadius(), BottomLeftRadius()));
            }
            SetPathDash(*graphics, side.style, lineWidth, length);
            // A new path is needed because the clip path above also held the inner outline, which
            // must not be stroked.
            graphics->BeginPath();
            EmitOuterPath();
            graphics->ClosePath();
            graphics->StrokePath();
        } else {
            const CoordPoint tl{rect.x, rect.y}, tr{rect.Right(), rect.y};
            const CoordPoint br{rect.Right(), rect.Bottom()}, bl{rect.x, rect.Bottom()};
            StrokeStyledLine(*graphics, side.style, color, tl, tr, true, lineWidth);
            StrokeStyledLine(*graphics, side.style, color, tr, br, true, lineWidth);
            StrokeStyledLine(*graphics, side.style, color, bl, br, true, lineWidth);
            StrokeStyledLine(*graphics, side.style, color, tl, bl, true, lineWidth);
        }
        graphics->RestoreState();
        return;
    }
    case OVStyle::kBorderSolid:
    case OVStyle::kBorderDouble:
    case OVStyle::kBorderGroove:
    case OVStyle::kBorderRidge: {
        graphics->SaveState();
        // The ring uses the passed side's colour all round. The other branch ignores the passed
        // side and width and draws all four sides with their own values.
        if (HasRoundedBorderCorner() || (uniformBorder && !noUniformBorder) || wholePath || clipSides) {
            FillRing(color);
        } else {
            const auto lineColor = [&](const BorderSide& s) {
                return IsMonochrome() ? igColor::kBlack : GetBorderColor(s);
            };
            const BorderSide top = GetSideBorder(0), bottom = GetSideBorder(2);
            const double tw = top.width, bw = bottom.width;
            // Strokes are centred on their line, so half the width is added to stay inside the
            // box: a top width of 4 at y = 10 runs along y = 12 and covers 10 to 14.
            StrokeStyledLine(*graphics, top.style, lineColor(top), {rect.x, rect.y + tw / 2},
                             {rect.Right(), rect.y + tw / 2}, false, float(tw));
            StrokeStyledLine(*graphics, bottom.style, lineColor(bottom), {rect.x, rect.Bottom() - bw / 2},
                             {rect.Right(), rect.Bottom() - bw / 2}, false, float(bw));
            // The vertical lines run between the top and bottom ones, which own the corners, so
            // translucent colours do not overlap there. If the horizontal lines use up the height,
            // nothing is left to draw.
            if (rect.height > tw + bw) {
                const BorderSide right = GetSideBorder(1);
                BorderSide left = GetStyleBox()->borders.left;
                if (hideLeft) left = {igColor::kWhite, 0, OVStyle::kBorderNone};
                const double rw = right.width, lw = GetStyleBox()->borders.UsableWidth(left);
                StrokeStyledLine(*graphics, right.style, lineColor(right),
                                 {rect.Right() - rw / 2, rect.y + tw},
                                 {rect.Right() - rw / 2, rect.Bottom() - bw}, false, float(rw));
                StrokeStyledLine(*graphics, left.style, lineColor(left), {rect.x + lw / 2, rect.y + tw},
                                 {rect.x + lw / 2, rect.Bottom() - bw}, false, float(lw));
            }
        }
        graphics->RestoreState();
        return;
    }
    case OVStyle::kBorderInset:
    case OVStyle::kBorderOutset: {
        // Left and top form one half, right and bottom the other; inset darkens the first and
        // outset the second. Each half needs its own saved state, since the second clip would
        // otherwise be intersected with the first.
        const igColor dark = color.Dark();
        const bool inset = side.style == OVStyle::kBorderInset;
        graphics->SaveState();
        ClipToSideRange(3, 0);
        FillRing(inset ? dark : color);
        graphics->RestoreState();
        graphics->SaveState();
        ClipToSideRange(1, 2);
        FillRing(inset ? color : dark);
        graphics->RestoreState();
        return;
    }
    default:
        return;
    }
}

// Clips to the sides from..to, counted clockwise from the top, with diagonal cuts at both ends.
// Side i runs from corner i to corner i + 1. A range that goes all the way round needs no cuts and
// takes the plain rectangle. The clip narrows the current one, so callers save and restore the
// state around it.
void CSSBoxRenderer::AddSideRangeClip(int32_t from, int32_t to, const CoordRect& rect) {
    if (from == (to + 1) % 4) {
        graphics->ClipToRect(rect);
        return;
    }
    // Inner points lie l inside the corners and outer points H outside, equally far in x and y, so
    // each cut is a 45 degree line through the corner itself. A 40 by 20 box at the origin has l =
    // 10, and its top side gets the inner points (30, 10) and (10, 10).
    const double l = std::min<double>(rect.width, rect.height) / 2;
    const double H = 100 * std::max(l, 100.0);
    const CoordPoint outer[4] = {{rect.x - H, rect.y - H},
                                 {rect.Right() + H, rect.y - H},
                                 {rect.Right() + H, rect.Bottom() + H},
                                 {rect.x - H, rect.Bottom() + H}};
    const CoordPoint inner[4] = {{rect.x + l, rect.y + l},
                                 {rect.Right() - l, rect.y + l},
                                 {rect.Right() - l, rect.Bottom() - l},
                                 {rect.x + l, rect.Bottom() - l}};
    // Counts the corners the range touches: 0..0 gives 2, and 3..0 gives 3, namely corners 3, 0
    // and 1. Adding 4 before the second modulo keeps a negative difference in range. The outer
    // points go forwards and the inner ones backwards to close the polygon without crossing.
    const int32_t k = ((to - from + 2) % 4 + 4) % 4;
    std::vector<CoordPoint> polygon;
    polygon.reserve(2 * k);
    for (int32_t i = 0; i < k; ++i)
        polygon.push_back(outer[(from + i) % 4]);
    for (int32_t i = k - 1; i >= 0; --i)
        polygon.push_back(inner[(from + i) % 4]);
    graphics->IntersectClipPolygon(polygon);
}

void CSSBoxRenderer::ClipToSideRange(int32_t from, int32_t to) {
    AddSideRangeClip(from, to, GetRect());
}

// The band reaches half the shorter side to both sides of the edge and beyond its ends, so rounded
// ends are not cut diagonally. For a 40 by 20 box at the origin, side 0 gets x from -10 to 50 and
// y from -10 to 10.
void CSSBoxRenderer::ClipToLoneSide(int32_t side) {
    const CoordRect rect = GetRect();
    const double d = std::min<double>(rect.width, rect.height) / 2;
    const double l = rect.x, t = rect.y, r = rect.Right(), b = rect.Bottom();
    CoordRect band;
    switch (side) {
    case 0:
        band = {l - d, t - d, r - l + 2 * d, 2 * d};
        break;
    case 1:
        band = {r - d, t - d, 2 * d, b - t + 2 * d};
        break;
    case 2:
        band = {l - d, b - d, r - l + 2 * d, 2 * d};
        break;
    default:
        band = {l - d, t - d, 2 * d, b - t + 2 * d};
        break;
    }
    graphics->IntersectClipPolygon(
        {{band.x, band.y}, {band.Right(), band.y}, {band.Right(), band.Bottom()}, {band.x, band.Bottom()}});
}

void CSSBoxRenderer::ClipToStraightSide(int32_t side) {
    CoordRect rect = GetRect();
    // Hidden sides count 0; the repetition border stands in where it is drawn.
    const double top = GetSideBorder(0).width, right = GetSideBorder(1).width;
    const double bottom = GetSideBorder(2).width, left = GetSideBorder(3).width;
    CoordRect band;
    if (side == 1 || side == 3) {
        // The corners belong to one pair of sides, so that no area is painted twice. In a box 50
        // high with top and bottom 4, the left band is 42 high if the horizontal sides own the
        // corners; otherwise it is 50 high and the top and bottom bands are shortened instead.
        if (cornersToHorizontalSides) rect = {rect.x, rect.y + top, rect.width, rect.height - top - bottom};
        band = side == 3 ? CoordRect{rect.x, rect.y, left, rect.height}
                         : CoordRect{rect.Right() - right, rect.y, right, rect.height};
    } else {
        if (!cornersToHorizontalSides) rect = {rect.x + left, rect.y, rect.width - left - right, rect.height};
        band = side == 0 ? CoordRect{rect.x, rect.y, rect.width, top}
                         : CoordRect{rect.x, rect.Bottom() - bottom, rect.width, bottom};
    }
    graphics->ClipToRect(band);
}
