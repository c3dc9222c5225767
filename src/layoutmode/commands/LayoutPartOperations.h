#pragma once

#include "basekit/Coord.h"

#include "dbcore/DBError.h"

#include <cstdint>

class OVDocWindow;
namespace Quarn {
class OVLayout;
}

// Changes of the parts of the layout shown in layout mode, kept within the
// limits that keep a layout sound: no part lower than 1 point, the last
// part never over its own objects, nothing below 32000 points.

/// The index of the last part that was not collapsed away; -1 for none.
int32_t FindLastLivePartIndex(const Quarn::OVLayout& layout);
/// The lowest bottom edge among the objects whose top lies above `y`; 0 for none.
Quarn::Coord FindLowestObjectBottomAbove(const Quarn::OVLayout& layout, Quarn::Coord y);
/// The amount part `index` may change by when `amount` is asked for.
Quarn::Coord LimitPartResize(const Quarn::OVLayout& layout, int32_t index, Quarn::Coord amount);
/// Part `index` grows by `amount` (shrinks when negative); with
/// `moveObjectsBelow` the objects from its bottom down move along first.
void ResizeLayoutPart(Quarn::OVLayout& layout, int32_t index, Quarn::Coord amount, bool moveObjectsBelow);
/// Undoable: the part's bottom moves by the limited amount as one step,
/// the objects below with it. Not undoable: an immediate resize that moves
/// no objects, for edits that keep their own step. False when nothing changed.
bool ResizeLayoutPartByDelta(OVDocWindow& window, Quarn::OVLayout& layout, int32_t index, Quarn::Coord amount,
                             bool undoable);
/// Removes the objects that lie in part `index`, with everything inside them. The caller
/// keeps the undo step.
void DeleteObjectsInPart(Quarn::OVLayout& layout, int32_t index);

/// Moves part `index` to the place `target` of the part list with its objects: they keep
/// their place in the part, and the objects of the parts it passes move up or down by its
/// height. Sub-summaries take the kind their side of the body gives them (leading above
/// it, trailing below). Refused, nothing moved: 3751 when two sub-summaries of one kind
/// would then break on the same field; 1 (nothing to say) for a move the part list does
/// not allow.
Quarn::DBError MoveLayoutPartTo(Quarn::OVLayout& layout, int32_t index, int32_t target);
