#pragma once

#include "basekit/Coord.h"

class OVDocWindow;

// The geometry of the selection that the edits of layout mode share.

/// The union of the selected objects' bounds; the empty rectangle at 0, 0 when nothing
/// counts. Unless `allObjects`, only objects whose locked state is `locked` count;
/// without `includePopovers`, popovers and the objects inside them are left out.
Quarn::CoordRect GetSelectionBounds(OVDocWindow& window, bool allObjects, bool locked, bool includePopovers);

/// Moves every selected object that is not locked by dx, dy, with its contents; an
/// object inside a moved container moves once, with it.
void OffsetSelection(OVDocWindow& window, Quarn::Coord dx, Quarn::Coord dy);
