#pragma once

#include "basekit/Coord.h"

class OVDocWindow;
namespace Quarn {
class LayoutObject;
}

// The geometry of the selection that the edits of layout mode share.

/// The union of the selected objects' bounds; the empty rectangle at 0, 0 when nothing
/// counts. Unless `allObjects`, only objects whose locked state is `locked` count;
/// without `includePopovers`, popovers and the objects inside them are left out.
Quarn::CoordRect GetSelectionBounds(OVDocWindow& window, bool allObjects, bool locked, bool includePopovers);

/// Moves every selected object that is not locked by dx, dy, with its contents; an
/// object inside a moved container moves once, with it.
void OffsetSelection(OVDocWindow& window, Quarn::Coord dx, Quarn::Coord dy);

/// Places the rectangle of objects arriving on the layout: centred on `point`, at
/// `point`, or where it is (then also asking room for its bottom). When it needs the
/// layout to grow, the user is asked (3415): agreed, the body grows (or, for a
/// rectangle below the body, the part under its top-left corner, else the last part);
/// declined, the answer is false and the rectangle is placed within the layout as it
/// is. With `keepInside` it is moved up and left onto the layout; it never starts above
/// or left of it, and its origin ends in whole points. False for a layout without
/// parts (the rectangle left alone) and for one larger than any layout (3411).
bool FitNewObjectRect(OVDocWindow& window, Quarn::CoordRect& rect, Quarn::CoordPoint point,
                      bool centreOnPoint, bool atPoint, bool keepInside);

/// Where pasted objects whose bounds are `rect` go: the offsets the window's paste
/// series gives them. False, with no offsets, for a layout without parts and for
/// objects larger than any layout (3411).
bool PlacePastedRect(OVDocWindow& window, const Quarn::CoordRect& rect, Quarn::Coord& dx, Quarn::Coord& dy);

/// The last selected object and the middle of its bounds in whole points; the object
/// is scrolled into view when neither its top-left nor its bottom-right corner is
/// shown. False, with no object and the point 0, 0, when nothing is selected.
bool LocateLastSelectedObject(OVDocWindow& window, Quarn::LayoutObject*& object, Quarn::CoordPoint& point);

/// Whether the rectangle lies on the layout; when not, with `moveObjects`, it is fitted
/// back (FitNewObjectRect, where it is, kept inside) and the selection moved with it.
/// False when it stays off the layout (the enlargement declined, or not asked to move).
bool ClampRectToLayoutBounds(OVDocWindow& window, Quarn::CoordRect& rect, bool moveObjects);

/// The last step of a layout-mode edit: the inspector learns what the selection now
/// covers and, with `keepInLayout`, the selection is brought back onto the layout and
/// scrolled into view when none of it is shown. False only when it left the layout and
/// the user declined to enlarge it (the caller then drops its change).
bool RevealLayoutSelection(OVDocWindow& window, bool refreshViews, bool keepInLayout);
