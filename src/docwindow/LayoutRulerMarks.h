#pragma once

#include "basekit/Coord.h"

class OVDocWindow;

/// While objects are moved or resized in layout mode, the rulers mark where
/// the moving rectangle lies: from its left over its width on the horizontal
/// ruler, from its top over its height on the vertical one. Only an active
/// application's window in layout mode with its rulers shown marks anything;
/// otherwise the rulers stay as they are.
void ShowLayoutRulerMarks(OVDocWindow& window, const Quarn::CoordRect& rect);
void HideLayoutRulerMarks(OVDocWindow& window);
