#include "layoutmode/views/LayoutSnapper.h"

#include "docwindow/OVDocWindow.h"

#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

Coord GridView::GetMinorStep() const {
    const double spacing = std::max<double>(mMajorSpacing, 1);
    return spacing / std::max<uint16_t>(mMinorSteps, 1);
}

CoordPoint GridView::SnapPoint(CoordPoint point) const {
    const double step = GetMinorStep();
    return {std::round(double(point.x) / step) * step, std::round(double(point.y) / step) * step};
}

bool LayoutSnapper::IsGridSnapOn(const OVDocWindow& window) {
    return window.HasGridFlag(kGridSnapFlag);
}

CoordPoint LayoutSnapper::SnapToGrid(uint32_t edges, const CoordRect& rect, bool resizing,
                                     CoordPoint displacement) const {
    if (!resizing) {
        const CoordPoint origin{rect.x + displacement.x, rect.y + displacement.y};
        const CoordPoint snapped = mGrid->SnapPoint(origin);
        return {snapped.x - rect.x, snapped.y - rect.y};
    }
    const bool horizontal = (edges & (kLeftEdge | kRightEdge)) != 0;
    const bool vertical = (edges & (kTopEdge | kBottomEdge)) != 0;
    const CoordPoint edge{(edges & kLeftEdge) ? rect.x : rect.Right(),
                          (edges & kTopEdge) ? rect.y : rect.Bottom()};
    const CoordPoint snapped = mGrid->SnapPoint({edge.x + displacement.x, edge.y + displacement.y});
    return {horizontal ? Coord(snapped.x - edge.x) : Coord{0},
            vertical ? Coord(snapped.y - edge.y) : Coord{0}};
}
