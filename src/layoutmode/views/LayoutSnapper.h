#pragma once

#include "basekit/Coord.h"

#include <cstdint>

class OVDocWindow;

/// The layout grid of layout mode: major lines every major spacing with its
/// minor steps between them. So far it only places points on the grid; it
/// draws nothing.
class GridView {
public:
    GridView() = default;
    void Init(Quarn::Coord majorSpacing, uint16_t minorSteps) {
        mMajorSpacing = majorSpacing;
        mMinorSteps = minorSteps;
    }
    /// The distance between two neighbouring grid points.
    Quarn::Coord GetMinorStep() const;
    /// The grid point nearest the point.
    Quarn::CoordPoint SnapPoint(Quarn::CoordPoint point) const;

private:
    Quarn::Coord mMajorSpacing{104};
    uint16_t mMinorSteps{8};
};

/// Where dragged and drawn rectangles of a layout-mode window snap. So far
/// only the grid is snapped to; guides and dynamic guides come later.
class LayoutSnapper {
public:
    /// The window's grid flag that turns snapping to the grid on.
    static constexpr uint32_t kGridSnapFlag = 2;
    /// The edge bits of a rectangle: left, right, top, bottom.
    static constexpr uint32_t kLeftEdge = 0x01, kRightEdge = 0x02, kTopEdge = 0x08, kBottomEdge = 0x10;

    explicit LayoutSnapper(const GridView& grid) : mGrid(&grid) {}

    static bool IsGridSnapOn(const OVDocWindow& window);
    /// The correction that puts the edges named by the mask (resizing) or the
    /// whole rectangle (moving) on the grid after the displacement.
    Quarn::CoordPoint SnapToGrid(uint32_t edges, const Quarn::CoordRect& rect, bool resizing,
                                 Quarn::CoordPoint displacement) const;

private:
    const GridView* mGrid;
};
