/*
 * Copies layout objects within a layout or by way of the clipboard. CollectObjectsToCopy widens
 * the selection to whole containers; duplicating then clones those objects directly, while copying
 * writes them as XML that a paste reads back. Both ways end in AddCopies, which adds the clones to
 * the store and turns the old numbers in their parent and label links into the new keys. Clones
 * and XML pass through the file's temporary store, under two different node keys of the layout.
 */
#include "layoutmode/commands/LayoutObjectCopying.h"

#include "dbcore/KTPosition.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/ClipboardObjects.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "layoutmode/commands/SpecifyFieldCommand.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutObjectsXML.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XScrap.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::KTPosition;
using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

namespace {

/// A copy with the key its original had, so that parents among the copies
/// can be found again.
struct Copy {
    std::unique_ptr<LayoutObject> object;
    // For a duplicate this is the source object's key, for pasted XML its place in the document
    // counted from 1. The copies' parent and label keys must use the same numbering, or AddCopies
    // cannot match them.
    uint64_t originalKey{0};
};

bool IsPopoverPart(const LayoutObject& object) {
    return object.GetType() == LayoutObject::kPopoverObject ||
           object.GetType() == LayoutObject::kPopoverButtonObject;
}

/// The store's objects by the serial of their parent, back to front: found
/// once for a whole selection rather than a walk of the store per object.
using ChildrenByParent = std::unordered_map<uint64_t, std::vector<const LayoutObject*>>;

// Objects without a parent are left out. The pointers are borrowed from the store, so the map is
// good only while those objects stay in it.
ChildrenByParent ChildrenOf(const LayoutObjectStore& store) {
    ChildrenByParent children;
    for (const auto& object : store)
        if (!(object->GetParentKey() == LayoutObject::kNoObjectKey))
            children[object->GetParentKey().GetValue()].push_back(object.get());
    return children;
}

// A key in the set means that the object's contents have been or are being walked. Stopping there
// avoids a second walk when a container and its child are both selected, and ends a loop of
// parents. Popovers and their buttons are left out with all they hold.
void CollectWithContents(const ChildrenByParent& children, const LayoutObject& object, std::set<uint64_t>& keys) {
    if (IsPopoverPart(object) || !keys.insert(object.GetKey().GetValue()).second) return;
    const auto found = children.find(object.GetKey().GetValue());
    if (found == children.end()) return;
    for (const LayoutObject* child : found->second)
        CollectWithContents(children, *child, keys);
}

/// A copy of the object made by writing it into the file's temporary store
/// and reading it back; none when the store cannot take it.
std::unique_ptr<LayoutObject> CloneObject(OVDocWindow& window, const LayoutObject& object) {
    const Quarn::OVLayout* layout = window.GetLayout();
    KTPosition root = window.GetFileUser().GetTempFilePos();
    if (!layout || !root.IsAnchored()) return nullptr;
    // LayoutXMLScratch uses the next number up, so a clone and the XML do not overwrite each
    // other's node.
    const Quarn::KTKey<255> key = LMU_Command::SnapshotNodeKey(layout->GetKey(), std::numeric_limits<int32_t>::min());
    // Data left at this node by an earlier run must not mix with what is written now.
    if (root.NodeExists(key)) root.Delete(key);
    std::unique_ptr<LayoutObject> copy;
    KTPosition node;
    if (!node.PutAnchor(root, key).IsError() && !object.Write(node).IsError()) {
        KTPosition reading;
        copy = Quarn::LayoutObjectFactory::Create(object.GetType());
        if (copy && (reading.SetAnchor(root, key).IsError() || copy->Read(reading).IsError())) copy.reset();
    }
    root.Delete(key);
    return copy;
}

/// Adds copies of the objects to the layout, moved by the offset and
/// selected alone. Objects among the copies keep their parents among them;
/// the outermost ones keep theirs when asked and the layout holds them, and
/// lie in the layout itself otherwise.
std::vector<LayoutObject*> AddCopies(OVDocWindow& window, const std::vector<Copy>& sources, CoordPoint offset,
                                     bool keepOuterParents) {
    Quarn::OVLayout* layout = window.GetLayout();
    std::vector<LayoutObject*> added;
    if (!layout || sources.empty()) return added;
    std::vector<std::unique_ptr<LayoutObject>> copies;
    // The clones are all made before the selection or the store is touched, so if one fails the
    // layout stays as it was and the result is empty.
    for (const Copy& source : sources) {
        copies.push_back(CloneObject(window, *source.object));
        if (!copies.back()) return added;
    }
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->ClearSelection();
    for (const auto& object : layout->GetObjectStore())
        object->Select(false);
    LayoutObjectStore& store = layout->GetObjectStore();
    std::map<uint64_t, Quarn::KTSerialKey<9>> newKeys;
    for (size_t i = 0; i < copies.size(); ++i) {
        const Quarn::KTSerialKey<9> parent = copies[i]->GetParentKey();
        LayoutObject& object = store.Add(std::move(copies[i]));
        newKeys[sources[i].originalKey] = object.GetKey();
        // The map holds only copies already added, so a parent must stand before its children in
        // sources. If originals 5 and 6, with 6 inside 5, are added as 40 and 41, then 41 gets
        // parent 40.
        if (auto found = newKeys.find(parent.GetValue()); parent.GetValue() && found != newKeys.end())
            object.SetParentKey(found->second);
        else if (!keepOuterParents || !store.Get(parent))
            object.SetParentKey(LayoutObject::kNoObjectKey);
        const CoordRect bounds = object.GetBounds();
        // Contents move by the same offset as their container, so they keep their place within it.
        object.SetBounds({double(bounds.x) + double(offset.x), double(bounds.y) + double(offset.y), bounds.width,
                          bounds.height});
        object.Select(true);
        added.push_back(&object);
    }
    // Needs a second pass: a label may come after its field, and its new key is known only once it
    // has been added. Names also wait, so that they are checked against the other copies.
    for (LayoutObject* object : added) {
        // A field copied with its label shows the label's copy; a name is
        // one object's only.
        if (const auto found = newKeys.find(object->GetLabelKey().GetValue());
            object->GetLabelKey().GetValue() && found != newKeys.end())
            object->SetLabelKey(found->second);
        if (!object->GetObjectName().empty()) object->SetObjectName(UniqueObjectName(store, *object));
    }
    RequestLayoutViewUpdate(window);
    return added;
}

} // namespace

// Keeps the name if no other object has it; otherwise counts up until one is free. A taken "Box"
// becomes "Box 2", since the count starts at 1 and is raised before use, and a taken "Box 3"
// becomes "Box 4".
Quarn::unistring UniqueObjectName(const LayoutObjectStore& store, const LayoutObject& object) {
    const Quarn::unistring& name = object.GetObjectName();
    const auto taken = [&](const Quarn::unistring& candidate) {
        for (const auto& other : store)
            if (other.get() != &object && other->GetObjectName() == candidate) return true;
        return false;
    };
    if (!taken(name)) return name;
    // The name's own number, when it ends in one, counts on.
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
    Quarn::unistring stem = name;
    uint64_t number = 1;
    // The number must follow a space, so "Box3" goes on as "Box3 2". The limit of nine digits
    // keeps stoull from overflowing; a longer number stays part of the stem. Leading zeros are
    // lost: "Box 007" goes on as "Box 8".
    if (digits < name.size() && digits > 0 && name[digits - 1] == u' ' && name.size() - digits < 10) {
        stem = name.substr(0, digits - 1);
        number = std::stoull(Quarn::unistring(name.substr(digits)).ToUTF8());
    }
    for (;;) {
        const Quarn::unistring candidate = stem + u" " + Quarn::unistring::FromNumber((long long)++number);
        if (!taken(candidate)) return candidate;
    }
}

namespace {

// All or nothing: one failed clone gives an empty list, which DuplicateSelectedObjects takes as
// failure. AddCopies clones these again and leaves them as they are.
std::vector<Copy> CopiesOf(OVDocWindow& window, const std::vector<const LayoutObject*>& objects) {
    std::vector<Copy> copies;
    for (const LayoutObject* object : objects) {
        std::unique_ptr<LayoutObject> copy = CloneObject(window, *object);
        if (!copy) return {};
        copy->Select(false);
        copies.push_back({std::move(copy), object->GetKey().GetValue()});
    }
    return copies;
}

/// An object's place among the others: its key, its parent's and its bounds.
struct Footprint {
    uint64_t key;
    uint64_t parent;
    CoordRect bounds;
};

/// The union of the bounds of the objects whose parent is none of the others.
CoordRect OutermostBounds(const std::vector<Footprint>& footprints) {
    // The keys are gathered first, so a child is recognised even when it comes before its parent.
    // Boxes at (10, 10), 100 by 50, and (150, 5), 20 by 20, give (10, 5), 160 by 55; a child
    // reaching out of its container adds nothing. An empty list gives a rectangle of zeros.
    std::set<uint64_t> keys;
    for (const Footprint& f : footprints)
        keys.insert(f.key);
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Footprint& f : footprints) {
        if (keys.count(f.parent)) continue;
        const double x = f.bounds.x, y = f.bounds.y, r = x + double(f.bounds.width), b = y + double(f.bounds.height);
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, y) : y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    return {left, top, right - left, bottom - top};
}

CoordRect BoundsOfCopies(const std::vector<Copy>& copies) {
    std::vector<Footprint> footprints;
    // Uses originalKey rather than the copy's own key, because that is the number the parent keys
    // refer to.
    for (const Copy& copy : copies)
        footprints.push_back({copy.originalKey, copy.object->GetParentKey().GetValue(), copy.object->GetBounds()});
    return OutermostBounds(footprints);
}

} // namespace

// A selected tab or slide panel stands for its parent, so the whole control is taken with its
// other panels. The second walk puts the result in store order, whatever the order of selection,
// and lists an object once.
std::vector<const LayoutObject*> CollectObjectsToCopy(const Quarn::OVLayout& layout) {
    const LayoutObjectStore& store = layout.GetObjectStore();
    const ChildrenByParent children = ChildrenOf(store);
    std::set<uint64_t> keys;
    for (const auto& object : store) {
        if (!object->IsSelected()) continue;
        const LayoutObject* parent = store.Get(object->GetParentKey());
        const bool panel = object->GetType() == LayoutObject::kTabPanelObject ||
                           object->GetType() == LayoutObject::kSlidePanelObject;
        CollectWithContents(children, panel && parent ? *parent : *object, keys);
    }
    std::vector<const LayoutObject*> objects;
    for (const auto& object : store)
        if (keys.count(object->GetKey().GetValue())) objects.push_back(object.get());
    return objects;
}

CoordRect BoundsOfOutermost(const std::vector<const LayoutObject*>& objects) {
    std::vector<Footprint> footprints;
    for (const LayoutObject* object : objects)
        footprints.push_back({object->GetKey().GetValue(), object->GetParentKey().GetValue(), object->GetBounds()});
    return OutermostBounds(footprints);
}

bool DuplicateSelectedObjects(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    // The objects and their bounds are read while the originals are still selected; AddCopies
    // moves the selection to the copies.
    const std::vector<const LayoutObject*> objects = CollectObjectsToCopy(*layout);
    if (objects.empty()) return false;
    const CoordRect bounds = BoundsOfOutermost(objects);
    SelectionViewManager* selection = window.GetSelectionViewManager();
    const CoordPoint offset =
        selection ? selection->GetPastePlacement().ComputeDuplicateOffset(bounds) : CoordPoint{9, 9};
    const std::vector<Copy> copies = CopiesOf(window, objects);
    const std::vector<LayoutObject*> added = copies.empty() ? std::vector<LayoutObject*>{}
                                                            : AddCopies(window, copies, offset, true);
    if (added.empty()) return false;
    // Copies are the user's to move: a locked source gives an unlocked copy.
    for (LayoutObject* copy : added) copy->SetFlag(LayoutObject::kLockedFlag, false);
    // Recorded only once the copies exist, so a failed duplicate does not change the placement.
    if (selection) selection->GetPastePlacement().SetDuplicateRect(bounds);
    // A single field copied asks which field the copy shows; cancelled, the
    // copy goes again.
    if (added.size() == 1 && added.front()->GetType() == LayoutObject::kFieldObject) {
        // A field copied together with its label makes two objects and is not asked about. The
        // removal goes by this key.
        const Quarn::KTSerialKey<9> key = added.front()->GetKey();
        if (!SpecifyFieldForNewObject(window, *layout, *added.front())) {
            (void)layout->GetObjectStore().Remove(key);
            RequestLayoutViewUpdate(window);
            return false;
        }
        RequestLayoutViewUpdate(window);
    }
    return true;
}

namespace {

/// Runs the layout XML through the file's temporary store, at a node of the
/// layout's own that no other copy uses.
bool LayoutXMLScratch(OVDocWindow& window, KTPosition& root, Quarn::KTKey<255>& key) {
    const Quarn::OVLayout* layout = window.GetLayout();
    root = window.GetFileUser().GetTempFilePos();
    if (!layout || !root.IsAnchored()) return false;
    // Only names the node; writing or reading the XML is left to the caller.
    key = LMU_Command::SnapshotNodeKey(layout->GetKey(), std::numeric_limits<int32_t>::min() + 1);
    return true;
}

} // namespace

// On failure data is empty, whatever it held before. An empty selection counts as failure, as does
// one of nothing but popovers or their buttons.
bool WriteSelectedObjectsXML(OVDocWindow& window, std::vector<uint8_t>& data) {
    data.clear();
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    const std::vector<const LayoutObject*> objects = CollectObjectsToCopy(*layout);
    KTPosition root;
    Quarn::KTKey<255> key;
    std::string xml;
    if (objects.empty() || !LayoutXMLScratch(window, root, key) ||
        Quarn::WriteLayoutObjectsXML(window.GetFileUser(), root, key, objects, xml).IsError())
        return false;
    data.assign(xml.begin(), xml.end());
    return true;
}

bool CopySelectedObjects(OVDocWindow& window) {
    std::vector<uint8_t> xml;
    // The XML is made before the clipboard is cleared, so a failed copy leaves the clipboard's old
    // contents in place.
    if (!WriteSelectedObjectsXML(window, xml)) return false;
    XScrap::ClearScrap();
    XScrap::PutScrap(XScrap::kType_XMLO2, std::move(xml));
    return true;
}

bool HasCopiedObjects() {
    const std::vector<Quarn::QuadChar> types = XScrap::GetScrapTypes();
    return std::find(types.begin(), types.end(), XScrap::kType_XMLO2) != types.end();
}

bool DropLayoutObjects(OVDocWindow& window) {
    std::vector<uint8_t> data;
    if (!XScrap::GetScrap(XScrap::kType_XMLO2, data)) return false;
    // Without a given corner, the position is worked out from the selection and the layout's
    // parts.
    return AddLayoutObjectsFromXML(window, data, std::nullopt);
}

bool AddLayoutObjectsFromXML(OVDocWindow& window, const std::vector<uint8_t>& data,
                             std::optional<CoordPoint> topLeft) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen() || data.empty()) return false;
    KTPosition root;
    Quarn::KTKey<255> key;
    std::vector<Quarn::ReadLayoutObject> read;
    std::string message;
    if (!LayoutXMLScratch(window, root, key) ||
        Quarn::ReadLayoutObjectsXML(window.GetFileUser(), root, key, reinterpret_cast<const char*>(data.data()),
                                    data.size(), read, message)
            .IsError())
        return false;
    // The objects name one another by their place in the document; AddCopies
    // finds parents and labels among the copies by those numbers.
    std::vector<Copy> copies;
    // Places count from 0, but key value 0 stands for no object, so they are numbered from 1. The
    // first object becomes 1, and one with parentIndex 0 gets parent key 1. The links are set
    // before the move, which hands the object over to copies.
    for (size_t i = 0; i < read.size(); ++i) {
        LayoutObject& object = *read[i].object;
        object.SetParentKey(read[i].parentIndex < 0 ? LayoutObject::kNoObjectKey
                                                    : Quarn::KTSerialKey<9>(uint64_t(read[i].parentIndex + 1)));
        object.SetLabelKey(read[i].labelIndex < 0 ? LayoutObject::kNoObjectKey
                                                  : Quarn::KTSerialKey<9>(uint64_t(read[i].labelIndex + 1)));
        copies.push_back({std::move(read[i].object), uint64_t(i + 1)});
    }
    const CoordRect bounds = BoundsOfCopies(copies);
    CoordPoint offset{0, 0};
    if (topLeft) {
        // Brings the outermost objects' top left corner to the given point: bounds at (10, 20) and
        // a target of (50, 80) give an offset of (40, 60).
        offset = {double(topLeft->x) - double(bounds.x), double(topLeft->y) - double(bounds.y)};
    } else {
        // Must come before AddCopies, which changes the selection, and before PlacePastedRect.
        // With nothing selected an empty rectangle replaces the earlier one.
        if (SelectionViewManager* selection = window.GetSelectionViewManager()) {
            std::vector<const LayoutObject*> selected;
            for (const auto& object : layout->GetObjectStore())
                if (object->IsSelected()) selected.push_back(object.get());
            selection->GetPastePlacement().SetSelectionReferenceRect(selected.empty() ? CoordRect{}
                                                                                      : BoundsOfOutermost(selected));
        }
        // Objects no layout could hold, or a layout with no part to hold them, take nothing.
        Quarn::Coord dx = 0, dy = 0;
        if (!PlacePastedRect(window, bounds, dx, dy)) return false;
        offset = {dx, dy};
    }
    // Outer parents are not kept: the numbers belong to the document, and an unrelated object of
    // this layout may have the same key.
    const std::vector<LayoutObject*> added = AddCopies(window, copies, offset, false);
    // Pasted objects are the user's to move, whatever they were where they came from.
    for (LayoutObject* object : added) object->SetFlag(LayoutObject::kLockedFlag, false);
    return !added.empty();
}

// Layout objects come before text, and text before a picture. The first kind found decides, so if
// pasting it fails the others are not tried.
bool PasteCopiedObjects(OVDocWindow& window) {
    if (HasCopiedObjects()) return DropLayoutObjects(window);
    if (HasClipboardTextForObject()) return PasteTextAsObject(window);
    return HasClipboardPictureForObject() && PastePictureAsObject(window);
}
