#include "ui/dialogs/LayoutUnits.h"

#include "ovengine/OVWindowModel.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerCentimetre = 72.0 / 2.54;
constexpr uint32_t kSnapToGridFlag = 2;

/// One axis of a grid snap. The offset is taken whole: cut to 16 bits, an offset past
/// 32767 would wrap and snap to the far side of the origin.
double SnapAxisOffset(double origin, int64_t spacing, double value) {
    // Beyond twice the extent every offset ends at the same edge; the bound keeps the
    // conversion to a whole number defined.
    const double kFarthest = 2 * kMaxLayoutExtent;
    const double distance = value - origin;
    if (std::isnan(distance)) return value;
    const auto offset = static_cast<int64_t>(std::clamp(distance, -kFarthest, kFarthest));
    const int64_t magnitude = (std::llabs(offset) + spacing / 2) / spacing * spacing;
    const double snapped = origin + double(offset < 0 ? -magnitude : magnitude);
    return std::clamp(snapped, -kMaxLayoutExtent, kMaxLayoutExtent);
}
} // namespace

double ConvertPointsToRulerUnits(double points, int32_t rulerUnits) {
    switch (rulerUnits) {
    case 0:
        return points / kPointsPerInch;
    case 1:
        return points / kPointsPerCentimetre;
    default:
        return points;
    }
}

double ConvertRulerUnitsToPoints(double length, int32_t rulerUnits) {
    switch (rulerUnits) {
    case 0:
        return length * kPointsPerInch;
    case 1:
        return length * kPointsPerCentimetre;
    default:
        return length;
    }
}

void ClampToMaxLayoutExtent(int32_t rulerUnits, double& length) {
    if (rulerUnits < 0 || rulerUnits > 2) return;
    length = std::min(length, ConvertPointsToRulerUnits(kMaxLayoutExtent, rulerUnits));
}

void SnapOffsetToGrid(Quarn::CoordPoint origin, int32_t spacing, Quarn::CoordPoint& point) {
    if (spacing < 2) return;
    point = {SnapAxisOffset(origin.x, spacing, point.x), SnapAxisOffset(origin.y, spacing, point.y)};
}

void SnapPointToGrid(const Quarn::OVWindowModel& window, Quarn::CoordPoint origin, Quarn::CoordPoint& point) {
    if (!window.HasGridFlag(kSnapToGridFlag) || GetKeyState(VK_MENU) < 0) return;
    SnapOffsetToGrid(origin, window.GetMajorGridSpacing().AsInt(), point);
}
