#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <optional>
#include <vector>

class OVDocWindow;
namespace Quarn {
class LayoutObject;
class LayoutObjectStore;
class OVLayout;
} // namespace Quarn

// Duplicating, copying and pasting layout objects. A copy takes each selected
// object with everything that lies in it (a panel brings its whole control);
// popovers and popover buttons stay behind, since a copy of one half of that
// pair would point at the other half of the original. The copies are made
// through the file's temporary store, which reads and writes every attribute
// an object keeps.

/// The objects a copy of the window's selection takes, in layout order.
std::vector<const Quarn::LayoutObject*> CollectObjectsToCopy(const Quarn::OVLayout& layout);
/// The union of the bounds of the objects that lie in none of the others.
Quarn::CoordRect BoundsOfOutermost(const std::vector<const Quarn::LayoutObject*>& objects);

/// The object's name when no other object of the store has it; else the name
/// with the next free number after it ("Title 2", "Title 3"...; a name that
/// ends in a number counts on from it).
Quarn::unistring UniqueObjectName(const Quarn::LayoutObjectStore& store, const Quarn::LayoutObject& object);

/// Duplicates the selection beside it (see PastePlacement); the duplicates
/// become the selection, unlocked, their names their own and a field's copy
/// showing its label's copy. A single field's copy asks which field it shows
/// (Specify Field): cancelled, nothing is duplicated. False when nothing was
/// duplicated.
bool DuplicateSelectedObjects(OVDocWindow& window);
/// Puts the selected objects on the clipboard as layout XML, which any
/// layout of any file, in this run or a later one, can paste. False when
/// nothing was copied.
bool CopySelectedObjects(OVDocWindow& window);
/// The selected objects as CopySelectedObjects copies them, as layout XML;
/// false when nothing is selected that copies.
bool WriteSelectedObjectsXML(OVDocWindow& window, std::vector<uint8_t>& data);
/// Whether the clipboard holds layout objects.
bool HasCopiedObjects();
/// Adds the clipboard's layout objects to the window's layout where the
/// paste series puts them, unlocked; they become the selection. Objects that
/// do not read are refused whole. False when nothing was pasted.
bool DropLayoutObjects(OVDocWindow& window);
/// Layout objects of the XML (as copied) added to the layout, their bounds'
/// top left at `topLeft`, or placed as a paste when none; they become the
/// selection. False when none were added.
bool AddLayoutObjectsFromXML(OVDocWindow& window, const std::vector<uint8_t>& data,
                             std::optional<Quarn::CoordPoint> topLeft);
/// Edit/Paste in layout mode: the clipboard's layout objects
/// (DropLayoutObjects), else its text as a new text object, else its
/// picture as a new picture object.
bool PasteCopiedObjects(OVDocWindow& window);
