#pragma once

#include "basekit/Coord.h"

#include <cstdint>

// Lengths as the rulers, the inspector and the setup dialogs show them, the largest
// layout coordinate, and the grid a placed point snaps to: one home for the dialogs and
// for layout mode's commands and inspector above them.

namespace Quarn {
class OVWindowModel;
}

/// Ruler units of a window: 0 inches, 1 centimetres, 2 points; any other unit leaves
/// the length as it is.
inline constexpr int32_t kInchesRulerUnit = 0, kCentimetresRulerUnit = 1, kPointsRulerUnit = 2;
double ConvertPointsToRulerUnits(double points, int32_t rulerUnits);
double ConvertRulerUnitsToPoints(double length, int32_t rulerUnits);

/// The largest layout coordinate, in points.
inline constexpr double kMaxLayoutExtent = 31999;

/// Caps a length given in ruler units at the largest layout coordinate in those units.
void ClampToMaxLayoutExtent(int32_t rulerUnits, double& length);

/// Snaps each axis of the offset from the origin to the point to the nearest multiple
/// of the spacing, halves rounding away from the origin; a spacing below 2 leaves the
/// point. The offset is measured whole, however far, and the result kept within the
/// layout's extent.
void SnapOffsetToGrid(Quarn::CoordPoint origin, int32_t spacing, Quarn::CoordPoint& point);

/// Snaps the point to the window's major grid when the window snaps to the grid and Alt
/// is not held.
void SnapPointToGrid(const Quarn::OVWindowModel& window, Quarn::CoordPoint origin, Quarn::CoordPoint& point);
