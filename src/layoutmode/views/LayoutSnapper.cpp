/*
 * Turns the displacement of a dragged or resized rectangle into one that lands on a grid line, a
 * guide, a part boundary or a line shared with other objects, and then produces the marks that
 * show what was met. SnapRect tries the grid first, then dynamic guides, then fixed guides and
 * parts. Dynamic guides and marks read the same tables, which CollectDynamicGuideTargets must have
 * filled beforehand. Most helpers offer candidates to a shared best value, where the smallest
 * displacement wins and a tie keeps the earlier offer, so the order of the calls matters.
 */
#include "layoutmode/views/LayoutSnapper.h"

#include "constants/SharedConstants.h"
#include "constants/ColourPalette.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>
#include <span>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

// The grid ---------------------------------------------------------------------------------

namespace {

/// The nearest grid lines strictly before and strictly after a position.
void LinesAround(double p, double step, double& lower, double& upper) {
    // With a step of 10, position 13 gives 10 and 20. Position 20 is a line itself, so the bounds
    // are moved a full step away to 10 and 30.
    lower = std::floor(p / step) * step;
    if (lower == p) lower = p - step;
    upper = std::ceil(p / step) * step;
    if (upper == p) upper = p + step;
}

// The position must already include the displacement; `d` is used only for its sign. With a step
// of 10, position 13 is 3 from one line and 7 from the other and becomes 10.
double SnapAxis(double p, double d, double step) {
    double lower, upper;
    LinesAround(p, step, lower, upper);
    const double below = p - lower, above = upper - p;
    if (below < above) return lower;
    if (above < below) return upper;
    // Both a step away: the point lies on a line. Halfway: the way it goes decides.
    if (below == step) return p;
    return d >= 0 ? lower : upper;
}

} // namespace

// Anything below 1 counts as 1, which keeps a zero or negative spacing out of the divisions that
// use it.
Coord GridView::GetSpacing() const {
    return mMajorSpacing < 1 ? Coord{1} : mMajorSpacing;
}

// A spacing of 72 with 8 steps gives a minor step of 9. Snapping works on these minor steps, not
// on the major spacing alone.
Coord GridView::GetMinorStep() const {
    return double(GetSpacing()) / GetSteps();
}

// Returns the snapped position, not a displacement; SnapToGrid subtracts the starting edge itself.
CoordPoint GridView::SnapPoint(CoordPoint point, CoordPoint d) const {
    const double step = GetMinorStep();
    return {SnapAxis(point.x + d.x, d.x, step), SnapAxis(point.y + d.y, d.y, step)};
}

CoordRect GridView::SnapRect(const CoordRect& rect, CoordPoint d) const {
    const double m = GetMinorStep();
    // Cuts the displacement towards zero to whole steps, the same way in both directions: with a
    // step of 10, 23 becomes 20 and -23 becomes -20.
    const auto whole = [m](double v) { return v < 0 ? -m * std::floor(-v / m) : m * std::floor(v / m); };
    CoordRect moved{rect.x + whole(d.x), rect.y + whole(d.y), rect.width, rect.height};
    // Finds the shift that brings either edge to its next line in the direction of the move,
    // whichever edge needs less. Going back both distances are negative, so the larger one is the
    // shorter; without motion there is no shift.
    const auto adjust = [m](double d, double lo, double hi) {
        double loBefore, loAfter, hiBefore, hiAfter;
        LinesAround(lo, m, loBefore, loAfter);
        LinesAround(hi, m, hiBefore, hiAfter);
        if (d < 0) return std::max(loBefore - lo, hiBefore - hi);
        if (d > 0) return std::min(loAfter - lo, hiAfter - hi);
        return 0.0;
    };
    // For example, with a step of 10 a rectangle from 3 to 17 moved by 12 first goes to 13 to 27.
    // Its edges are then 7 and 3 short of the next lines, so it moves 3 more and ends at 16 to 30.
    const double a = adjust(d.x, moved.x, moved.Right());
    const double b = adjust(d.y, moved.y, moved.Bottom());
    // A short move still reaches the next line when that is no farther than the move.
    if (std::abs(double(d.x)) > m / 2 || std::abs(double(d.x)) >= std::abs(a)) moved.x += a;
    if (std::abs(double(d.y)) > m / 2 || std::abs(double(d.y)) >= std::abs(b)) moved.y += b;
    return moved;
}

// The printable area limits only the width; the height is the parent's in both cases. A negative
// printable width becomes 0.
Quarn::CoordSize GridView::CalcGridSize(const OVDocWindow& window) const {
    const IView* parent = GetParent();
    const Quarn::CoordSize parentSize = parent ? parent->GetBounds().Size() : Quarn::CoordSize{};
    if (!window.HasFlag(0x100)) return parentSize;
    // Laid out for the page: the grid spans what the printer prints.
    CoordRect area;
    window.GetPrintableArea(area);
    return {std::max<double>(area.width, 0), parentSize.height};
}

void GridView::UpdateFromWindow(const OVDocWindow& window) {
    mMajorSpacing = window.GetMajorGridSpacing();
    if (mMinorSteps != window.GetMinorGridSteps()) mMinorSteps = window.GetMinorGridSteps();
    const Quarn::CoordSize size = CalcGridSize(window);
    SetFrame({0, 0, size.width, size.height});
    SetVisible(window.HasGridFlag(1));
    // Asked for in any case, because the spacing or the steps may have changed while the frame
    // stayed the same.
    NeedsDisplay();
}

void GridView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    const CoordRect r = dirty.Intersection(GetBounds());
    if (r.IsEmpty()) return;
    const Quarn::CoordSize scale = GetScaleToTopLevel();
    // The width is divided by the scale so that lines keep their thickness when zoomed: at a scale
    // of 2 the stroke is 0.5. A scale that is not positive counts as 1.
    graphics.SetStrokeWidth(1 / (scale.width > 0 ? double(scale.width) : 1.0));
    const double spacing = GetSpacing(), m = GetMinorStep();
    const int steps = GetSteps();
    // Indices of the major lines around the dirty area. With a spacing of 72, an area from 130 to
    // 300 gives 1 and 5, that is, the lines at 72 and 360, so no cell that is partly dirty is left
    // out.
    const long x0 = long(std::floor(r.x / spacing)), x1 = long(std::ceil(r.Right() / spacing));
    const long y0 = long(std::floor(r.y / spacing)), y1 = long(std::ceil(r.Bottom() / spacing));
    graphics.SetStrokeColor(kGridMinorLineColor);
    // The inner loop starts at 1 because step 0 of each cell is the major line drawn further down.
    for (long i = y0; i < y1; ++i)
        for (int k = 1; k < steps; ++k)
            graphics.StrokeLine({r.x, i * spacing + k * m}, {r.Right(), i * spacing + k * m});
    for (long j = x0; j < x1; ++j)
        for (int k = 1; k < steps; ++k)
            graphics.StrokeLine({j * spacing + k * m, r.y}, {j * spacing + k * m, r.Bottom()});
    // The major lines lie on top.
    graphics.SetStrokeColor(kGridMajorLineColor);
    // The end is included here, unlike for the minor lines: n cells are closed by n + 1 major
    // lines.
    for (long i = y0; i <= y1; ++i)
        graphics.StrokeLine({r.x, i * spacing}, {r.Right(), i * spacing});
    for (long j = x0; j <= x1; ++j)
        graphics.StrokeLine({j * spacing, r.y}, {j * spacing, r.Bottom()});
}

// The snapper ------------------------------------------------------------------------------

LayoutSnapper::LayoutSnapper(const GridView& grid) : mGrid(&grid) {
    // The distance grows with the screen, so that it feels the same on every one.
    const int width = GetSystemMetrics(SM_CXFULLSCREEN), height = GetSystemMetrics(SM_CYFULLSCREEN);
    // The smaller screen side counts, and adding 0.5 before the cut to int rounds to the nearest:
    // a side of 1040 gives 5.2, then 5.7, then 5. The lower limit below still applies.
    const float scaled = float(std::min(width, height)) / 200.0f + 0.5f;
    mTolerance = std::max(int(SharedConstants::kMinSnapDistance), int(scaled));
}

bool LayoutSnapper::IsGridSnapOn(const OVDocWindow& window) {
    return window.HasGridFlag(kGridSnapFlag);
}

bool LayoutSnapper::AreDynamicGuidesOn(const OVDocWindow* window) {
    return window && window->HasGuideFlag(kDynamicGuidesFlag);
}

bool LayoutSnapper::IsAnySnappingOn(const OVDocWindow* window) const {
    return window && (window->HasGuideFlag(kDynamicGuidesFlag) || window->HasGuideFlag(kGuideSnapFlag) ||
                      IsGridSnapOn(*window));
}

// Returns the displacement to use in place of the one asked for, not a position. Without a window,
// or when nothing is near enough, the displacement comes back unchanged.
CoordPoint LayoutSnapper::SnapRect(SelectionViewManager& manager, uint32_t mask, const CoordRect& rect,
                                   Coord baseline, CoordPoint displacement, bool resizing) const {
    const OVDocWindow* window = manager.GetWindow();
    if (!window) return displacement;
    // The first kind that snaps decides the whole result.
    if (IsGridSnapOn(*window)) {
        // Grid snapping ends the search even if it changes nothing, so guides have no effect while
        // it is on.
        const CoordPoint correction = SnapToGrid(mask, rect, resizing, displacement);
        return correction;
    }
    CoordPoint out = displacement;
    if (window->HasGuideFlag(kDynamicGuidesFlag) &&
        SnapToDynamicGuides(mask, rect, baseline, displacement, resizing, out))
        return out;
    // Restores the wanted displacement before the next kind of snapping writes to it.
    out = displacement;
    if (window->HasGuideFlag(kGuideSnapFlag)) (void)SnapToGuidesAndParts(*window, mask, rect, displacement, resizing, out);
    return out;
}

CoordPoint LayoutSnapper::SnapToGrid(uint32_t edges, const CoordRect& rect, bool resizing,
                                     CoordPoint displacement) const {
    if (!resizing) {
        // A move ignores the edge mask: the whole rectangle is snapped by whichever of its edges
        // is nearer to a line.
        const CoordRect moved = mGrid->SnapRect(rect, displacement);
        return {moved.x - rect.x, moved.y - rect.y};
    }
    const bool horizontal = (edges & (kLeftEdge | kRightEdge)) != 0;
    const bool vertical = (edges & (kTopEdge | kBottomEdge)) != 0;
    // If both sides of an axis are in the mask, the left or the top one is taken. An axis with
    // neither side yields 0 at the end, whatever the displacement was.
    const CoordPoint edge{(edges & kLeftEdge) ? rect.x : rect.Right(), (edges & kTopEdge) ? rect.y : rect.Bottom()};
    const CoordPoint snapped = mGrid->SnapPoint(edge, displacement);
    return {horizontal ? Coord(snapped.x - edge.x) : Coord{0}, vertical ? Coord(snapped.y - edge.y) : Coord{0}};
}

namespace {

/// The values of a sorted list strictly between two bounds.
std::span<const double> Between(const std::vector<double>& list, double from, double to) {
    // The list must be sorted. Searching for the upper bound from `first` onwards gives an empty
    // span, not a reversed one, when the limits cross.
    const auto first = std::upper_bound(list.begin(), list.end(), from);
    const auto last = std::lower_bound(first, list.end(), to);
    return {first, last};
}

/// One candidate replaces the best only when there is none yet or it is strictly nearer.
void Offer(double candidate, double& best, bool& have) {
    // Distance is measured from zero, so the smallest total displacement wins, not the candidate
    // closest to the pointer.
    if (!have || std::abs(candidate) < std::abs(best)) {
        best = candidate;
        have = true;
    }
}

// An axis without motion is taken out, so that a purely horizontal drag cannot jump vertically.
// Centres are dropped while resizing.
uint32_t ReducedMask(uint32_t mask, CoordPoint d, bool resizing) {
    if (d.x == 0) mask &= ~LayoutSnapper::kHorizontalEdges;
    if (d.y == 0) mask &= ~LayoutSnapper::kVerticalEdges;
    if (resizing) mask &= ~(LayoutSnapper::kCentreX | LayoutSnapper::kCentreY);
    return mask;
}

} // namespace

// Gathers guide positions and the bottoms of the parts, then treats each axis separately. `out` is
// written only for an axis that snapped, so the caller's displacement stays in the other.
bool LayoutSnapper::SnapToGuidesAndParts(const OVDocWindow& window, uint32_t mask, const CoordRect& rect,
                                         CoordPoint d, bool resizing, CoordPoint& out) const {
    std::vector<double> xs, ys;
    mGuides.CollectGuidePositions(xs, ys);
    if (const Quarn::OVLayout* layout = window.GetLayout()) {
        const Quarn::LayoutPartList& parts = layout->GetPartList();
        for (size_t i = 0; i < parts.GetCount(); ++i)
            if (const Quarn::LayoutPart* part = parts.GetPart(int32_t(i))) ys.push_back(part->GetBottom());
    }
    // The loops below visit every position, so sorting only settles ties: of two equally near
    // candidates the lower position is offered first and stays.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    mask = ReducedMask(mask, d, resizing);
    const auto snapAxis = [&](const std::vector<double>& list, uint32_t bits, double lo, double hi, double dd,
                              double& result) {
        bool have = false;
        double best = 0;
        if (resizing) {
            // The target is compared with the edge after the move, but the offer is measured from
            // where the edge began. With a tolerance of 5, an edge at 100 moved by 7 and a guide
            // at 110 are 3 apart, and the result is 10.
            const double edge = (bits & (kLeftEdge | kTopEdge)) ? lo : hi;
            for (double t : list)
                if (std::abs(t - (edge + dd)) < mTolerance) Offer(t - edge, best, have);
        } else {
            // In a move, distances are measured from the rectangle before the displacement; `dd`
            // gives the direction and decides whether a held position lets go.
            const double mid = (lo + hi) / 2, tol = mTolerance;
            for (double t : list) {
                if (std::abs(lo - t) < kStickDistance || std::abs(hi - t) < kStickDistance ||
                    std::abs(mid - t) < kStickDistance) {
                    // Sitting on the position: it holds until one step is large enough.
                    if (std::abs(dd) < tol) Offer(0, best, have);
                } else if (t < lo) {
                    if (dd < 0 && lo - t < tol) Offer(-(lo - t), best, have);
                } else if (t > hi) {
                    // A right edge at 107 and a guide at 110 give 3 for a forward move if the
                    // tolerance is 5. Motion away from the guide does not attract the rectangle.
                    if (dd >= 0 && t - hi < tol) Offer(t - hi, best, have);
                } else if (dd >= 0) {
                    // The position lies inside the rectangle. Going forward, the centre can reach
                    // it if it lies beyond the centre, otherwise the near edge can: for 0 to 100,
                    // a guide at 53 gives 3 by the centre and one at 4 gives 4 by the near edge.
                    const double c = t > mid ? t - mid : t - lo;
                    if (c < tol) Offer(c, best, have);
                } else {
                    // The mirror case going back: for 0 to 100, a guide at 47 gives -3 by the
                    // centre, and one at 97 gives -3 by the far edge.
                    const double c = t < mid ? mid - t : hi - t;
                    if (c < tol) Offer(-c, best, have);
                }
            }
        }
        if (have) result = best;
        return have;
    };
    bool snapped = false;
    if (mask & kHorizontalEdges) {
        double x = out.x;
        if (snapAxis(xs, mask & kHorizontalEdges, rect.x, rect.Right(), d.x, x)) {
            out.x = x;
            snapped = true;
        }
    }
    if (mask & kVerticalEdges) {
        double y = out.y;
        if (snapAxis(ys, mask & kVerticalEdges, rect.y, rect.Bottom(), d.y, y)) {
            out.y = y;
            snapped = true;
        }
    }
    return snapped;
}

// Dynamic guides ---------------------------------------------------------------------------

uint32_t LayoutSnapper::GetCountingEdges(const Quarn::LayoutObject& object) {
    // Any type other than text gets the same mask that CollectDynamicGuideTargets assumes for an
    // object without an entry. For text, the borders and the alignment decide.
    if (object.GetType() != Quarn::LayoutObject::kTextObject) return 0x3F;
    using Quarn::OVStyle;
    // Looks only at the object's own style in its normal state. A property that is absent or does
    // not hold an integer gives the fallback.
    const auto value = [&](OVStyle::Property property, int32_t fallback) {
        const OVStyle::Value* found = object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property);
        const int32_t* number = found ? std::get_if<int32_t>(found) : nullptr;
        return number ? *number : fallback;
    };
    // Styles 0 to 2 draw no line a reader would line things up with.
    const auto bordered = [&](OVStyle::Property property) {
        const int32_t style = value(property, 0);
        return style != 0 && style != 1 && style != 2;
    };
    uint32_t edges = 0;
    if (bordered(OVStyle::kBorderLeftStyle)) edges |= kLeftEdge;
    if (bordered(OVStyle::kBorderRightStyle)) edges |= kRightEdge;
    if (bordered(OVStyle::kBorderTopStyle)) edges |= kTopEdge;
    if (bordered(OVStyle::kBorderBottomStyle)) edges |= kBottomEdge;
    // A size counts only between two drawn sides, whatever the text keeps to.
    if ((edges & (kLeftEdge | kRightEdge)) != (kLeftEdge | kRightEdge)) edges |= kWidthDoesNotCount;
    if ((edges & (kTopEdge | kBottomEdge)) != (kTopEdge | kBottomEdge)) edges |= kHeightDoesNotCount;
    // This has to follow the size tests. A left-aligned text with only a right border ends up with
    // both side bits set, but its width must still not count, and that was decided from the
    // borders alone.
    const int32_t align = value(OVStyle::kTextAlign, OVStyle::kAlignLeft);
    if (align == OVStyle::kAlignLeft) edges |= kLeftEdge;
    if (align == OVStyle::kAlignCenter) edges |= kCentreX;
    if (align == OVStyle::kAlignRight) edges |= kRightEdge;
    const int32_t vertical = value(OVStyle::kVerticalAlign, 0);
    if (vertical == 0) edges |= kTopEdge;
    if (vertical == 1) edges |= kCentreY;
    if (vertical == 2) edges |= kBottomEdge;
    return edges;
}

// The vertical ranges may merely touch. The strict form also demands a real horizontal gap: 0 to
// 10 and 10 to 20 touch, so they are not a strict row, and spacing is never measured between
// touching or overlapping objects.
bool IsInSameRow(const CoordRect& a, const CoordRect& b, bool strict) {
    const bool meet = a.y <= b.Bottom() && b.y <= a.Bottom();
    const bool across = a.x <= b.Right() && b.x <= a.Right();
    return meet && (!strict || !across);
}

bool IsInSameColumn(const CoordRect& a, const CoordRect& b, bool strict) {
    const bool meet = a.x <= b.Right() && b.x <= a.Right();
    const bool down = a.y <= b.Bottom() && b.y <= a.Bottom();
    return meet && (!strict || !down);
}

// Rebuilds all tables from nothing. Each maps a position or size to indices into mTargets, so the
// indices hold only until the next call. The entries of the three object lists belong together by
// index; missing edges count as the full default mask, missing baselines as none.
void LayoutSnapper::CollectDynamicGuideTargets(const std::vector<CoordRect>& objects,
                                               const std::vector<uint32_t>& countingEdges,
                                               const std::vector<CoordRect>& parts,
                                               const std::vector<std::optional<Coord>>& baselines) {
    mTargets.clear();
    for (Table& table : mEdges)
        table.clear();
    for (std::vector<double>& list : mEdgeLists)
        list.clear();
    mWidths.clear();
    mHeights.clear();
    // Files the position under the target added last, so the target must be pushed before this is
    // called.
    const auto enter = [&](size_t kind, bool counts, double position) {
        if (!counts) return;
        mEdges[kind][position].push_back(mTargets.size() - 1);
        mEdgeLists[kind].push_back(position);
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        const CoordRect& r = objects[i];
        const uint32_t edges = i < countingEdges.size() ? countingEdges[i] : 0x3F;
        mTargets.push_back(r);
        const size_t index = mTargets.size() - 1;
        // All the given sides must be set and the excluding bit clear; a width therefore needs
        // both its left and its right side.
        const auto counts = [&](uint32_t sides, uint32_t unless) {
            return (edges & sides) == sides && !(edges & unless);
        };
        if (counts(kLeftEdge | kRightEdge, kWidthDoesNotCount)) mWidths[r.width].push_back(index);
        if (counts(kTopEdge | kBottomEdge, kHeightDoesNotCount)) mHeights[r.height].push_back(index);
        enter(0, edges & kLeftEdge, r.x);
        enter(1, edges & kCentreX, r.x + r.width / 2);
        enter(2, edges & kRightEdge, r.Right());
        enter(3, edges & kTopEdge, r.y);
        enter(4, edges & kCentreY, r.y + r.height / 2);
        enter(5, edges & kBottomEdge, r.Bottom());
        if (i < baselines.size() && baselines[i]) enter(6, true, *baselines[i]);
    }
    // A part lines objects up only by its middle.
    for (const CoordRect& r : parts) {
        mTargets.push_back(r);
        enter(1, true, r.x + r.width / 2);
        enter(4, true, r.y + r.height / 2);
    }
    // Between needs sorted lists, and objects sharing an edge have entered it more than once.
    // Afterwards each list holds exactly the keys of its table, so looking up a listed position
    // with at() cannot fail.
    for (std::vector<double>& list : mEdgeLists) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
}

// Looks for keys around the moved value but offers the distance from the unmoved one. With a value
// of 100, a move of 7 and a tolerance of 5, keys between 102 and 112 qualify, and a key of 110
// offers 10. The return value says that a key was in reach, even if an earlier offer stays the
// best.
bool LayoutSnapper::SnapValueToKind(size_t kind, double value, double d, double& best, bool& have) const {
    bool any = false;
    const double aim = value + d, tol = mTolerance;
    for (double key : Between(mEdgeLists[kind], aim - tol, aim + tol)) {
        Offer(key - value, best, have);
        any = true;
    }
    return any;
}

bool LayoutSnapper::SnapSizeToTargets(const Table& sizes, double size, double d, double& best, bool& have) const {
    bool any = false;
    // The size is compared by its amount, since dragging an edge past the opposite one makes it
    // negative. Size 50 changed by 27 is 77 and meets a target of 80 with 30; changed by -127 it
    // is -77 and meets the same target with -130.
    const double c = std::abs(size + d);
    for (const auto& [key, targets] : sizes) {
        if (std::abs(key - c) >= mTolerance) continue;
        // A size turned over measures the target's size the other way.
        Offer(size + d >= 0 ? key - size : d - (key - c), best, have);
        any = true;
    }
    return any;
}

// Looks for one target on each side of the moved rectangle and gives the near edge that makes both
// gaps equal. `nearEdge` is a position, not a shift, and is left alone when the answer is false.
bool LayoutSnapper::FindCentredSpacing(bool horizontal, const CoordRect& moved, double& nearEdge) const {
    const double lo = horizontal ? moved.x : moved.y, hi = horizontal ? moved.Right() : moved.Bottom();
    const size_t farKind = horizontal ? 2 : 5, nearKind = horizontal ? 0 : 3;
    const auto together = [&](const CoordRect& a, const CoordRect& b) {
        return horizontal ? IsInSameRow(a, b, true) : IsInSameColumn(a, b, true);
    };
    // Centring shifts the rectangle by half the difference between the gaps, so a difference of up
    // to twice the tolerance still means a shift within it.
    const double tol2 = 2 * double(mTolerance);
    // The table's keys are the sorted list: walking it spares a look-up a position.
    const Table& farEdges = mEdges[farKind];
    // Positions are walked upwards and the first pair that fits ends the search, so the lowest
    // left or upper neighbour with a partner wins.
    for (auto entry = farEdges.begin(); entry != farEdges.end() && entry->first <= lo; ++entry) {
        const double g1 = lo - entry->first;
        const CoordRect* before = nullptr;
        for (size_t t : entry->second)
            if (!before && together(mTargets[t], moved)) before = &mTargets[t];
        if (!before) continue;
        const CoordRect* after = nullptr;
        for (double x : Between(mEdgeLists[nearKind], hi + g1 - tol2, hi + g1 + tol2)) {
            for (size_t t : mEdges[nearKind].at(x))
                if (together(mTargets[t], moved)) {
                    after = &mTargets[t];
                    break;
                }
        }
        if (!after) continue;
        const double beforeFar = horizontal ? before->Right() : before->Bottom();
        const double g2 = (horizontal ? after->x : after->y) - hi;
        // If the left neighbour ends at 0, the rectangle covers 43 to 63 and the right neighbour
        // begins at 100, the gaps are 43 and 37. The near edge becomes 40, which leaves 40 on both
        // sides.
        nearEdge = beforeFar + (g1 + g2) / 2;
        return true;
    }
    return false;
}

// Finds a neighbour B and a target C beyond it, and shifts the rectangle so that its gap to B
// equals the gap from B to C. The result is relative to the already moved rectangle.
bool LayoutSnapper::FindSpacingRun(bool horizontal, bool farSide, const CoordRect& moved, double& edge) const {
    const auto together = [&](const CoordRect& a, const CoordRect& b) {
        return horizontal ? IsInSameRow(a, b, true) : IsInSameColumn(a, b, true);
    };
    const auto nearOf = [&](const CoordRect& r) { return double(horizontal ? r.x : r.y); };
    const auto farOf = [&](const CoordRect& r) { return double(horizontal ? r.Right() : r.Bottom()); };
    const size_t nearKind = horizontal ? 0 : 3, farKind = horizontal ? 2 : 5;
    const double tol = mTolerance;
    bool have = false;
    double best = 0;
    if (farSide) {
        const double e = farOf(moved);
        for (auto entry = mEdges[nearKind].lower_bound(e); entry != mEdges[nearKind].end(); ++entry) {
            for (size_t b : entry->second) {
                const CoordRect& B = mTargets[b];
                if (!together(B, moved)) continue;
                const double g1 = nearOf(B) - e;
                // C should begin about as far behind B as B lies from the rectangle. If the
                // rectangle ends at 47 and B covers 70 to 90, the gap is 23, and with a tolerance
                // of 5 C may begin between 108 and 118.
                const double from = farOf(B) + g1 - tol, to = std::max(farOf(B) + g1 + tol, farOf(B));
                bool gapFound = false;
                double gap = 0;
                for (double x : Between(mEdgeLists[nearKind], from, to)) {
                    for (size_t c : mEdges[nearKind].at(x))
                        if (together(mTargets[c], B)) {
                            const double g = nearOf(mTargets[c]) - farOf(B);
                            // Of several fitting targets the one nearest to B sets the gap.
                            if (!gapFound || g < gap) gap = g;
                            gapFound = true;
                            break;
                        }
                }
                // With C beginning at 110 the gap behind B is 20. The rectangle should then end at
                // 50, so an end at 47 gives a shift of 3.
                if (gapFound) Offer(nearOf(B) - gap - e, best, have);
            }
        }
    } else {
        const double e = nearOf(moved);
        const Table& farEdges = mEdges[farKind];
        for (auto entry = farEdges.begin(); entry != farEdges.end() && entry->first <= e; ++entry) {
            for (size_t b : entry->second) {
                const CoordRect& B = mTargets[b];
                if (!together(B, moved)) continue;
                const double g1 = e - farOf(B);
                // If B is closer than the tolerance, the window would run past B's near edge: for
                // B at 40, a gap of 2 and a tolerance of 5 the end would be 43. The minimum holds
                // it at 40.
                const double from = nearOf(B) - g1 - tol, to = std::min(nearOf(B), nearOf(B) - g1 + tol);
                bool gapFound = false;
                double gap = 0;
                for (double x : Between(mEdgeLists[farKind], from, to)) {
                    for (size_t c : mEdges[farKind].at(x))
                        if (together(mTargets[c], B)) {
                            const double g = nearOf(B) - farOf(mTargets[c]);
                            if (!gapFound || g < gap) gap = g;
                            gapFound = true;
                            break;
                        }
                }
                // The mirror case: with C ending at 20, B from 40 to 60 and the rectangle
                // beginning at 83, the gap is 20 and the shift -3, to 80.
                if (gapFound) Offer(farOf(B) + gap - e, best, have);
            }
        }
    }
    if (have) edge = best;
    return have;
}

bool LayoutSnapper::SnapSpacing(bool horizontal, const CoordRect& rect, double d, double& best, bool& have) const {
    CoordRect moved = rect;
    (horizontal ? moved.x : moved.y) += d;
    const double nearBefore = horizontal ? rect.x : rect.y;
    bool any = false;
    double nearEdge;
    if (FindCentredSpacing(horizontal, moved, nearEdge)) {
        // The centred result is a position, so the starting edge is subtracted to get a
        // displacement from the origin of the drag.
        Offer(nearEdge - nearBefore, best, have);
        any = true;
    }
    // A run on either side: the far side first, the near one only when strictly nearer.
    const double movedBy = d;
    // A run is measured from the moved rectangle, so the displacement is added back: a move of 12
    // with a run of -3 offers 9.
    double run;
    if (FindSpacingRun(horizontal, true, moved, run)) {
        Offer(run + movedBy, best, have);
        any = true;
    }
    if (FindSpacingRun(horizontal, false, moved, run)) {
        Offer(run + movedBy, best, have);
        any = true;
    }
    return any;
}

// Collects the best displacement for each axis from sizes, lines and spacings. `out` changes only
// on an axis where something was found, and the answer is true if either axis snapped.
bool LayoutSnapper::SnapToDynamicGuides(uint32_t passedMask, const CoordRect& rect, Coord baseline, CoordPoint d,
                                        bool resizing, CoordPoint& out) const {
    const uint32_t mask = ReducedMask(passedMask, d, resizing);
    double bestX = 0, bestY = 0;
    bool haveX = false, haveY = false;
    if (resizing && (mask & kHorizontalEdges)) {
        // Dragging the left edge by -27 makes the object 27 wider, so the sign is turned for the
        // size search and turned back afterwards. A width of 50 that meets a target of 80 gives
        // 30, and thus -30 for the edge.
        const bool leftEdge = (passedMask & kLeftEdge) != 0;
        double best = 0;
        bool have = false;
        if (SnapSizeToTargets(mWidths, rect.width, leftEdge ? -double(d.x) : double(d.x), best, have))
            Offer(leftEdge ? -best : best, bestX, haveX);
    }
    if (resizing && (mask & kVerticalEdges)) {
        const bool topEdge = (passedMask & kTopEdge) != 0;
        double best = 0;
        bool have = false;
        if (SnapSizeToTargets(mHeights, rect.height, topEdge ? -double(d.y) : double(d.y), best, have))
            Offer(topEdge ? -best : best, bestY, haveY);
    }
    if (mask & kCentreX) (void)SnapValueToKind(1, rect.x + rect.width / 2, d.x, bestX, haveX);
    // Each own side is tested against both the left and the right sides of the targets, so objects
    // can line up edge to edge as well as side by side.
    if (mask & kLeftEdge) {
        (void)SnapValueToKind(0, rect.x, d.x, bestX, haveX);
        (void)SnapValueToKind(2, rect.x, d.x, bestX, haveX);
    }
    if (mask & kRightEdge) {
        (void)SnapValueToKind(0, rect.Right(), d.x, bestX, haveX);
        (void)SnapValueToKind(2, rect.Right(), d.x, bestX, haveX);
    }
    bool baselineTaken = false;
    if (mask & kBaseline) {
        // A separate best value keeps the height match found above from competing; on success it
        // is overwritten.
        double best = 0;
        bool have = false;
        // The baseline wins its axis outright.
        if (SnapValueToKind(6, baseline, d.y, best, have)) {
            bestY = best;
            haveY = baselineTaken = true;
        }
    }
    if (!baselineTaken) {
        if (mask & kCentreY) (void)SnapValueToKind(4, rect.y + rect.height / 2, d.y, bestY, haveY);
        if (mask & kTopEdge) {
            (void)SnapValueToKind(3, rect.y, d.y, bestY, haveY);
            (void)SnapValueToKind(5, rect.y, d.y, bestY, haveY);
        }
        if (mask & kBottomEdge) {
            (void)SnapValueToKind(3, rect.Bottom(), d.y, bestY, haveY);
            (void)SnapValueToKind(5, rect.Bottom(), d.y, bestY, haveY);
        }
    }
    // Equal gaps are sought only for moves. A baseline that was met also keeps vertical spacing
    // from pulling the object off it.
    if (!resizing) {
        if (mask & kHorizontalEdges) (void)SnapSpacing(true, rect, d.x, bestX, haveX);
        if ((mask & kVerticalEdges) && !baselineTaken) (void)SnapSpacing(false, rect, d.y, bestY, haveY);
    }
    if (haveX) out.x = bestX;
    if (haveY) out.y = bestY;
    return haveX || haveY;
}

// The marks of a drag ------------------------------------------------------------------------

namespace {

/// Snapping has already made the gaps and sizes equal: they match exactly,
/// give or take the rounding of a sum.
constexpr double kExact = 0.01;
// Gap and size marks stand this far outside the objects, and alignment lines run this far beyond
// them at both ends.
constexpr double kMarkOffset = 10;

double NearOf(const CoordRect& r, bool horizontal) {
    return horizontal ? double(r.x) : double(r.y);
}

double FarOf(const CoordRect& r, bool horizontal) {
    return horizontal ? double(r.Right()) : double(r.Bottom());
}

bool Together(const CoordRect& a, const CoordRect& b, bool horizontal) {
    return horizontal ? IsInSameRow(a, b, true) : IsInSameColumn(a, b, true);
}

} // namespace

// Here `a` must come before `b` along the axis. The first two points span the gap at `m` plus the
// offset, the other two are the object corners it refers to: a right side at 20, a left side at 40
// and `m` of 50 give a mark from (20, 60) to (40, 60).
GuideMark LayoutSnapper::MakeSpacingMark(const CoordRect& a, const CoordRect& b, double m, bool horizontal) {
    GuideMark mark;
    if (horizontal) {
        mark.kind = 4;
        mark.p1 = {a.Right(), m + kMarkOffset};
        mark.p2 = {b.x, m + kMarkOffset};
        mark.p3 = {a.Right(), a.Bottom()};
        mark.p4 = {b.x, b.Bottom()};
    } else {
        mark.kind = 5;
        mark.p1 = {m + kMarkOffset, a.Bottom()};
        mark.p2 = {m + kMarkOffset, b.y};
        mark.p3 = {a.Right(), a.Bottom()};
        mark.p4 = {b.Right(), b.y};
    }
    return mark;
}

namespace {

void AddSpacingPair(std::vector<GuideMark>& marks, const CoordRect& a, const CoordRect& b, const CoordRect& c,
                    bool horizontal) {
    // Both marks at one height (or one x): beyond the farthest of the three.
    const auto beyond = [horizontal](const CoordRect& r) { return horizontal ? double(r.Bottom()) : double(r.Right()); };
    // The three rectangles are passed in their order along the axis, since each mark runs from the
    // far side of one to the near side of the next.
    const double m = std::max({beyond(a), beyond(b), beyond(c)});
    marks.push_back(LayoutSnapper::MakeSpacingMark(a, b, m, horizontal));
    marks.push_back(LayoutSnapper::MakeSpacingMark(b, c, m, horizontal));
}

} // namespace

bool LayoutSnapper::AddCentredSpacingMarks(std::vector<GuideMark>& marks, const CoordRect& rect, size_t farKind,
                                           size_t nearKind, bool horizontal) const {
    const double lo = NearOf(rect, horizontal), hi = FarOf(rect, horizontal);
    for (auto entry = mEdges[farKind].begin(); entry != mEdges[farKind].end() && entry->first <= lo; ++entry) {
        if (entry->first >= double(Coord::kMaximum)) continue;
        // The gap before the rectangle fixes where the next object must begin. With a neighbour
        // ending at 0 and the rectangle from 40 to 60, that is 100, give or take kExact.
        const double g = lo - entry->first;
        const CoordRect* before = nullptr;
        for (size_t t : entry->second)
            if (!before && Together(mTargets[t], rect, horizontal)) before = &mTargets[t];
        if (!before) continue;
        const CoordRect* after = nullptr;
        for (auto near = mEdges[nearKind].lower_bound(hi + g - kExact);
             !after && near != mEdges[nearKind].end() && near->first <= hi + g + kExact; ++near)
            for (size_t t : near->second)
                if (!after && Together(mTargets[t], rect, horizontal)) after = &mTargets[t];
        if (!after) continue;
        AddSpacingPair(marks, *before, rect, *after, horizontal);
        return true;
    }
    return false;
}

// Adds at most one pair of marks. A run after the rectangle is preferred; one before it is looked
// for only when none was found.
bool LayoutSnapper::AddSpacingRunMarks(std::vector<GuideMark>& marks, const CoordRect& rect, bool horizontal) const {
    const size_t nearKind = horizontal ? 0 : 3, farKind = horizontal ? 2 : 5;
    // A run after the rectangle: it, G, then C, the gaps equal.
    const double far = FarOf(rect, horizontal);
    for (auto entry = mEdges[nearKind].lower_bound(far); entry != mEdges[nearKind].end(); ++entry) {
        for (size_t g : entry->second) {
            const CoordRect& G = mTargets[g];
            if (!Together(G, rect, horizontal)) continue;
            const double gap = NearOf(G, horizontal) - far;
            // If the rectangle ends at 50 and G covers 70 to 90, the gap is 20 and C must begin at
            // 110.
            const double aim = FarOf(G, horizontal) + gap;
            for (auto c = mEdges[nearKind].lower_bound(aim - kExact);
                 c != mEdges[nearKind].end() && c->first <= aim + kExact; ++c)
                for (size_t t : c->second)
                    if (Together(mTargets[t], G, horizontal)) {
                        AddSpacingPair(marks, rect, G, mTargets[t], horizontal);
                        return true;
                    }
        }
    }
    // A run before it: C, G, then the rectangle.
    const double near = NearOf(rect, horizontal);
    for (auto entry = mEdges[farKind].begin(); entry != mEdges[farKind].end() && entry->first <= near; ++entry) {
        for (size_t g : entry->second) {
            const CoordRect& G = mTargets[g];
            if (!Together(G, rect, horizontal)) continue;
            const double gap = near - FarOf(G, horizontal);
            const double aim = NearOf(G, horizontal) - gap;
            for (auto c = mEdges[farKind].lower_bound(aim - kExact); c != mEdges[farKind].end() && c->first <= aim + kExact;
                 ++c)
                for (size_t t : c->second)
                    if (Together(mTargets[t], G, horizontal)) {
                        AddSpacingPair(marks, mTargets[t], G, rect, horizontal);
                        return true;
                    }
        }
    }
    return false;
}

// Adds one line through all targets that share the position, long enough to span them and the
// rectangle itself. Nothing is added when no target matches or the kind is out of range.
bool LayoutSnapper::AddAlignmentMark(std::vector<GuideMark>& marks, size_t kind, double position, double lo,
                                     double hi, bool vertical, bool loose) const {
    if (kind >= kKinds) return false;
    const double tolerance = loose ? double(kStickDistance) : kExact;
    GuideMark mark;
    // Taken before the loop, which widens `lo` and `hi` to take in the targets.
    const double ownCentre = (lo + hi) / 2;
    bool any = false;
    const Table& table = mEdges[kind];
    for (auto entry = table.lower_bound(position - tolerance);
         entry != table.end() && entry->first < position + tolerance; ++entry) {
        if (std::abs(entry->first - position) >= tolerance) continue;
        any = true;
        for (size_t t : entry->second) {
            const CoordRect& r = mTargets[t];
            const double from = vertical ? double(r.y) : double(r.x);
            const double to = vertical ? double(r.Bottom()) : double(r.Right());
            // An own range of 0 to 20 and a target from 50 to 80 give a line from -10 to 90, with
            // ticks at 10 and 65 once sorted.
            lo = std::min(lo, from);
            hi = std::max(hi, to);
            mark.ticks.push_back((from + to) / 2);
        }
    }
    if (!any) return false;
    mark.ticks.push_back(ownCentre);
    if (mark.ticks.size() >= 2) std::sort(mark.ticks.begin(), mark.ticks.end());
    if (vertical) {
        mark.kind = 1;
        mark.p1 = {position, lo - kMarkOffset};
        mark.p2 = {position, hi + kMarkOffset};
    } else {
        mark.kind = 0;
        mark.p1 = {lo - kMarkOffset, position};
        mark.p2 = {hi + kMarkOffset, position};
    }
    marks.push_back(std::move(mark));
    return true;
}

// Marks each target of the same size, then the rectangle itself, but the latter only if a match
// was found. `added` is only ever set to true, so the caller has to start it at false.
void LayoutSnapper::AddSizeMarks(std::vector<GuideMark>& marks, const Table& sizes, const CoordRect& rect, bool width,
                                 bool& added) const {
    const double size = width ? double(rect.width) : double(rect.height);
    const auto mark = [&](const CoordRect& r) {
        GuideMark m;
        m.kind = width ? 2 : 3;
        if (width) {
            m.p1 = {r.x, r.Bottom() + kMarkOffset};
            m.p2 = {r.Right(), r.Bottom() + kMarkOffset};
        } else {
            m.p1 = {r.Right() + kMarkOffset, r.y};
            m.p2 = {r.Right() + kMarkOffset, r.Bottom()};
        }
        marks.push_back(m);
    };
    for (auto entry = sizes.lower_bound(size - kExact); entry != sizes.end() && entry->first <= size + kExact; ++entry) {
        if (entry->second.empty()) continue;
        for (size_t t : entry->second)
            mark(mTargets[t]);
        added = true;
    }
    if (added) mark(rect);
}

// Expects the rectangle as it lies after snapping. Stronger relations suppress weaker ones: sizes
// and centres hide side lines of their axis, and a height match also hides the baseline.
void LayoutSnapper::CollectGuideMarks(std::vector<GuideMark>& marks, uint32_t mask, bool resizing, const CoordRect& b,
                                      std::optional<Coord> baseline, bool loose) const {
    if (!resizing) {
        // The two axes are independent. On each, a run is sought only if the rectangle is not
        // centred between two neighbours.
        if (!AddCentredSpacingMarks(marks, b, 2, 0, true)) (void)AddSpacingRunMarks(marks, b, true);
        if (!AddCentredSpacingMarks(marks, b, 5, 3, false)) (void)AddSpacingRunMarks(marks, b, false);
    }
    bool widthMarks = false, heightMarks = false;
    if (resizing && (mask & kHorizontalEdges)) AddSizeMarks(marks, mWidths, b, true, widthMarks);
    if (resizing && (mask & kVerticalEdges)) AddSizeMarks(marks, mHeights, b, false, heightMarks);
    bool baselineLine = false;
    if (!heightMarks && (mask & kBaseline) && baseline)
        baselineLine = AddAlignmentMark(marks, 6, *baseline, b.x, b.Right(), false, loose);
    bool verticalCentre = false, horizontalCentre = false;
    if (!resizing) {
        verticalCentre = AddAlignmentMark(marks, 1, b.x + b.width / 2, b.y, b.Bottom(), true, loose);
        if (!baselineLine)
            horizontalCentre = AddAlignmentMark(marks, 4, b.y + b.height / 2, b.x, b.Right(), false, loose);
    }
    // Side lines come last. While resizing they appear only if a side of this axis is being
    // dragged.
    if (!verticalCentre && !widthMarks && (!resizing || (mask & (kLeftEdge | kRightEdge)))) {
        // Both own sides are tried against the left and the right sides of the targets, so up to
        // four lines may result.
        for (const auto& [kind, at] : {std::pair{size_t(0), double(b.x)}, std::pair{size_t(0), double(b.Right())},
                                       std::pair{size_t(2), double(b.x)}, std::pair{size_t(2), double(b.Right())}})
            (void)AddAlignmentMark(marks, kind, at, b.y, b.Bottom(), true, loose);
    }
    if (!horizontalCentre && !heightMarks && !baselineLine && (!resizing || (mask & (kTopEdge | kBottomEdge)))) {
        for (const auto& [kind, at] : {std::pair{size_t(3), double(b.y)}, std::pair{size_t(3), double(b.Bottom())},
                                       std::pair{size_t(5), double(b.y)}, std::pair{size_t(5), double(b.Bottom())}})
            (void)AddAlignmentMark(marks, kind, at, b.x, b.Right(), false, loose);
    }
}
