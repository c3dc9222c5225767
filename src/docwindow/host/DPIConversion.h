#pragma once

#include "basekit/Coord.h"
#include "win/WinUser.h"

/// Conversions between screen pixels and the 96-per-inch units in which the
/// engine keeps window rectangles and views measure.
Quarn::CoordRect PixelsToUnits(const RECT& pixels);
RECT UnitsToPixels(const Quarn::CoordRect& units);
