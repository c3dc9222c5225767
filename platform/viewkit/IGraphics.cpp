/*
 * Composes shapes, clips, layers, bordered boxes and text from the primitive calls a backend
 * supplies, so a backend may override a composite but need not. Outline methods append to the
 * current path without beginning or painting one; callers do both, and can gather several outlines
 * first. The rounded outlines and their length pass corner radii through one fitting step, which
 * keeps what is measured in line with what is drawn. Text runs from a paragraph's line to a styled
 * string to plain DrawText, while igFontModel supplies advances independently of any graphics
 * object.
 */
#include "viewkit/IGraphics.h"

#include "basekit/unistring.h"
#include "viewkit/TextShaping.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using Quarn::CoordPoint;
using Quarn::CoordSize;

namespace {

// The control-point distance, as a fraction of the radius, at which a cubic
// Bézier curve comes closest to a quarter ellipse.
constexpr double kQuarterArc = 0.5522847498;

// Zeroes both components when either is 0 or less, so later code can tell a square corner by its
// width alone.
CoordSize Usable(CoordSize r) {
    return r.width > 0 && r.height > 0 ? r : CoordSize{};
}

// The radii as drawn, top-left first: square corners dropped, and as CSS does,
// one factor for all corners, the smallest a side needs.
std::array<CoordSize, 4> FitRadii(const Quarn::CoordRect& rect, CoordSize topLeft, CoordSize topRight,
                                  CoordSize bottomRight, CoordSize bottomLeft) {
    std::array<CoordSize, 4> radii{Usable(topLeft), Usable(topRight), Usable(bottomRight),
                                   Usable(bottomLeft)};
    auto& [tl, tr, br, bl] = radii;
    double f = 1;
    // For a side of 100 with radii 80 and 120, f becomes 0.5 and the corners take 40 and 60. A
    // negative side counts as 0, which keeps the factor from turning radii negative.
    const auto fit = [&f](double side, double a, double b) {
        if (a + b > side && a + b > 0) f = std::min(f, std::max(0.0, side) / (a + b));
    };
    fit(rect.width, tl.width, tr.width);
    fit(rect.width, bl.width, br.width);
    fit(rect.height, tl.height, bl.height);
    fit(rect.height, tr.height, br.height);
    // Scaling both components by the same factor keeps each corner's proportions.
    for (CoordSize& r : radii)
        r = {r.width * f, r.height * f};
    return radii;
}

// Ramanujan's approximation of an ellipse's perimeter from its half axes.
double EllipsePerimeter(double a, double b) {
    return std::numbers::pi * std::fabs(3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
}

} // namespace

void IGraphics::EmitRoundedRectPath(const Quarn::CoordRect& rect, CoordSize topLeft, CoordSize topRight,
                                    CoordSize bottomRight, CoordSize bottomLeft) {
    const auto [tl, tr, br, bl] = FitRadii(rect, topLeft, topRight, bottomRight, bottomLeft);

    // The outline starts where the top-left curve will end, then takes the top, right, bottom and
    // left sides in turn. Control points sit 1 - k of the radius from the corner: for a radius of
    // 10, about 4.48 from it.
    const double l = rect.x, t = rect.y, r = rect.Right(), b = rect.Bottom();
    const double k = kQuarterArc;
    MoveToPoint({l + tl.width, t});
    AddLineToPoint({r - tr.width, t});
    // Without a radius the line above already ends at the corner itself, so no curve is needed.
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

double IGraphics::RoundedRectPathLength(const Quarn::CoordRect& rect, CoordSize topLeft, CoordSize topRight,
                                        CoordSize bottomRight, CoordSize bottomLeft) {
    const auto [tl, tr, br, bl] = FitRadii(rect, topLeft, topRight, bottomRight, bottomLeft);
    // Straight parts first, then a quarter ellipse for each corner. A 100 by 50 rectangle with
    // radii of 10 gives 160 + 60 + 62.8, about 282.8.
    double length = (rect.width - tl.width - tr.width) + (rect.width - bl.width - br.width) +
                    (rect.height - tl.height - bl.height) + (rect.height - tr.height - br.height);
    for (const CoordSize& r : {tl, tr, br, bl})
        length += EllipsePerimeter(r.width, r.height) / 4;
    return length;
}

void IGraphics::AddEllipseInRect(const Quarn::CoordRect& rect) {
    // Two half-side radii add up to exactly the side, so fitting leaves them unscaled and the
    // straight edges shrink to nothing.
    const double rx = rect.width / 2, ry = rect.height / 2;
    EmitRoundedRectPath(rect, {rx, ry}, {rx, ry}, {rx, ry}, {rx, ry});
}

void IGraphics::BeginLayer(double opacity) {
    // Saving comes before the alpha changes, so EndLayer brings back the earlier alpha. Each
    // BeginLayer needs its EndLayer.
    SaveState();
    SetAlpha(opacity);
}

void IGraphics::EndLayer() {
    RestoreState();
}

void IGraphics::AddRect(const Quarn::CoordRect& rect) {
    MoveToPoint({rect.x, rect.y});
    AddLineToPoint({rect.Right(), rect.y});
    AddLineToPoint({rect.Right(), rect.Bottom()});
    AddLineToPoint({rect.x, rect.Bottom()});
    ClosePath();
}

void IGraphics::EmitRoundedRectPathInsideBorder(const Quarn::CoordRect& rect, Quarn::Coord left,
                                                Quarn::Coord top, Quarn::Coord right, Quarn::Coord bottom,
                                                CoordSize topLeft, CoordSize topRight, CoordSize bottomRight,
                                                CoordSize bottomLeft) {
    // Radii are fitted to the outer rectangle before the borders come off. In a 100 by 40 box with
    // radii of 40, they fit to 20; borders of 10 at the sides and 5 above and below then leave 10
    // by 15. Subtracting first would give 30 by 35, later scaled to about 12.9 by 15, a different
    // curve.
    const auto [tl, tr, br, bl] = FitRadii(rect, topLeft, topRight, bottomRight, bottomLeft);
    const Quarn::CoordRect inner{rect.x + left, rect.y + top, std::max(0.0, rect.width - left - right),
                                 std::max(0.0, rect.height - top - bottom)};
    // A border at least as thick as the radius on one axis makes the inner corner square: 8 by 8
    // less 10 and 2 gives 0 by 6, which the second fitting drops entirely.
    const auto less = [](CoordSize r, double w, double h) -> CoordSize {
        return {std::max(0.0, r.width - w), std::max(0.0, r.height - h)};
    };
    EmitRoundedRectPath(inner, less(tl, left, top), less(tr, right, top), less(br, right, bottom),
                        less(bl, left, bottom));
}

void IGraphics::IntersectClipPolygon(const std::vector<CoordPoint>& points) {
    BeginPath();
    if (points.empty()) {
        // No polygon leaves nothing to draw into.
        AddRect({});
    }
    // Closing the path joins the last point to the first, so callers need not repeat it. Where the
    // polygon overlaps itself, the even-odd clip can leave holes.
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            MoveToPoint(points[i]);
        else
            AddLineToPoint(points[i]);
    }
    ClosePath();
    IntersectClipWithCurrentPath();
}

void IGraphics::DrawImagedBox(const Quarn::CoordRect& rect, const ImagedBox& box) {
    if (!box.HasPicture() || rect.IsEmpty()) return;
    const double pw = box.picture->GetWidth(), ph = box.picture->GetHeight();
    const Quarn::CoordRect outer{rect.x - box.outset.x, rect.y - box.outset.y,
                                 rect.width + box.outset.x + box.outset.width,
                                 rect.height + box.outset.y + box.outset.height};
    // Piece edges: the picture's by the slice, the box's by the widths.
    const double sx[4] = {0, box.slice.x, box.slice.Right(), pw};
    const double sy[4] = {0, box.slice.y, box.slice.Bottom(), ph};
    // The right and bottom borders are what remains beyond the width rectangle. For a picture 30
    // wide with that rectangle at x 10 and 12 wide, left is 10 and right is 30 - 22 = 8; an outer
    // box from 0 to 100 is then cut at 10 and 92.
    const double left = box.width.x, top = box.width.y;
    const double right = pw - box.width.Right(), bottom = ph - box.width.Bottom();
    const double dx[4] = {outer.x, outer.x + left, outer.Right() - right, outer.Right()};
    const double dy[4] = {outer.y, outer.y + top, outer.Bottom() - bottom, outer.Bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue; // the middle piece is not a border
            const Quarn::CoordRect source{sx[column], sy[row], sx[column + 1] - sx[column],
                                          sy[row + 1] - sy[row]};
            const Quarn::CoordRect target{dx[column], dy[row], dx[column + 1] - dx[column],
                                          dy[row + 1] - dy[row]};
            // A border or slice of no size yields an empty piece, which has nothing to show.
            if (source.IsEmpty() || target.IsEmpty()) continue;
            // Passing the target as both area and first tile makes one tile fill it, which
            // stretches the piece.
            DrawTiledImageFromRect(target, box.picture.get(), source, target);
        }
    }
}

void IGraphics::DrawStyledText(const Quarn::unistring& text, Quarn::CoordPoint origin, const igFontSpec& font,
                               const igColor& color) {
    // The saved state protects the caller's fill colour. Of the font, just the size reaches
    // DrawText.
    SaveState();
    SetFillColor(color);
    DrawText(text, origin, font.size);
    RestoreState();
}

void IGraphics::DrawTextLine(const igTextParagraph& paragraph, size_t line, Quarn::CoordPoint origin) {
    if (line >= paragraph.GetLines().size()) return;
    const igTextParagraph::LineInfo& info = paragraph.GetLines()[line];
    const igTextSpan& style = paragraph.GetBaseStyle();
    // The line's start and length index the whole paragraph's UTF-16 text, and a start beyond its
    // end would make substr throw.
    const Quarn::unistring characters(std::u16string_view(paragraph.GetText()).substr(info.start, info.length));
    DrawStyledText(characters, origin, {style.family, style.size, style.bold, style.italic}, style.color);
}

double igFontModel::AdvanceOf(char32_t c) {
    constexpr UCharCategory kZeroWidth[] = {
        U_NON_SPACING_MARK, U_ENCLOSING_MARK, U_COMBINING_SPACING_MARK, U_FORMAT_CHAR, U_CONTROL_CHAR,
    };
    // Category is tested before width because some combining marks, such as U+3099, are also East
    // Asian wide and would otherwise advance by 1.
    const auto category = static_cast<UCharCategory>(u_charType(UChar32(c)));
    for (UCharCategory zero : kZeroWidth)
        if (category == zero) return 0;
    const int width = u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? kWideAdvance : kNarrowAdvance;
}

double igFontModel::Measure(std::u16string_view text) {
    double advance = 0;
    for (size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        // U16_NEXT moves i past one or two units, so a surrogate pair is measured once, and the
        // loop header has no step of its own. An "e", a combining acute and a wide ideograph add
        // up to 0.5 + 0 + 1 = 1.5, or 18 units at size 12.
        U16_NEXT(text.data(), i, text.size(), c);
        advance += AdvanceOf(char32_t(c));
    }
    return advance;
}
