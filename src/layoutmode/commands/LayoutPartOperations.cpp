#include "layoutmode/commands/LayoutPartOperations.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

using Quarn::Coord;

namespace {

// A part collapsed away stays in the list until it is purged.
constexpr uint16_t kCollapsedPartOption = 0x20;
constexpr double kLowestLayoutBottom = 32000;
// Objects are moved as far down as a point reaches.
constexpr double kLowestObjectTop = 32767;

} // namespace

int32_t FindLastLivePartIndex(const Quarn::OVLayout& layout) {
    const Quarn::LayoutPartList& parts = layout.GetPartList();
    for (int32_t i = int32_t(parts.GetCount()) - 1; i >= 0; --i)
        if (!parts.GetPart(i)->HasOptions(kCollapsedPartOption)) return i;
    return -1;
}

Coord FindLowestObjectBottomAbove(const Quarn::OVLayout& layout, Coord y) {
    double lowest = 0;
    for (const auto& object : layout.GetObjectStore()) {
        const Quarn::CoordRect bounds = object->GetBounds();
        if (bounds.y < y) lowest = std::max(lowest, double(bounds.Bottom()));
    }
    return lowest;
}

Coord LimitPartResize(const Quarn::OVLayout& layout, int32_t index, Coord amount) {
    const Quarn::LayoutPartList& parts = layout.GetPartList();
    const Quarn::LayoutPart* part = parts.GetPart(index);
    const int32_t last = FindLastLivePartIndex(layout);
    if (!part || last < 0) return 0;
    const double height = part->GetHeight(), top = part->GetTop();
    double a = amount;
    if (a < 0) {
        // A part keeps a point of its own.
        if (-a >= height) a = -(height - 1);
        if (index == last) {
            // The last part never shrinks over its own objects.
            const double lowest = FindLowestObjectBottomAbove(layout, part->GetBottom());
            if (lowest != 0 && lowest > top) a = -std::min(std::max(0.0, height - (lowest - top)), -a);
        }
    } else {
        a = std::min(a, std::max(0.0, kLowestLayoutBottom - double(parts.GetPart(last)->GetBottom())));
    }
    return a;
}

void ResizeLayoutPart(Quarn::OVLayout& layout, int32_t index, Coord amount, bool moveObjectsBelow) {
    Quarn::LayoutPartList& parts = layout.GetPartList();
    const Quarn::LayoutPart* part = parts.GetPart(index);
    if (!part) return;
    if (moveObjectsBelow) {
        const Coord bottom = part->GetBottom();
        for (const auto& object : layout.GetObjectStore()) {
            Quarn::CoordRect bounds = object->GetBounds();
            if (bounds.y < bottom || bounds.y > kLowestObjectTop) continue;
            bounds.y += amount;
            object->SetBounds(bounds);
        }
    }
    parts.SetPartHeight(index, std::max(0.0, double(part->GetHeight()) + double(amount)));
}

bool ResizeLayoutPartByDelta(OVDocWindow& window, Quarn::OVLayout& layout, int32_t index, Coord amount,
                             bool undoable) {
    if (!layout.GetPartList().IsValidIndex(index)) return false;
    if (!undoable) {
        ResizeLayoutPart(layout, index, amount, false);
        return amount != 0;
    }
    const Coord limited = LimitPartResize(layout, index, std::round(double(amount)));
    if (limited == 0) return false;
    if (window.GetLayoutUndoManager().IsSnapshotEnabled() &&
        PushLayoutUndoSnapshot(window, Quarn::kUndoResize).IsError())
        return false;
    ResizeLayoutPart(layout, index, limited, true);
    layout.SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
}

void DeleteObjectsInPart(Quarn::OVLayout& layout, int32_t index) {
    if (!layout.GetPartList().IsValidIndex(index)) return;
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    std::vector<Quarn::LayoutObject*> doomed;
    std::unordered_set<const Quarn::LayoutObject*> seen;
    const auto addWithContents = [&store, &doomed, &seen](auto& self, Quarn::LayoutObject* object) -> void {
        if (!seen.insert(object).second) return;
        doomed.push_back(object);
        for (Quarn::LayoutObject* child : store.GetChildren(object->GetKey())) self(self, child);
    };
    for (const auto& object : store)
        if (layout.FindPart(*object) == index) addWithContents(addWithContents, object.get());
    if (doomed.empty()) return;
    std::vector<Quarn::KTSerialKey<9>> keys;
    keys.reserve(doomed.size());
    for (const Quarn::LayoutObject* object : doomed) keys.push_back(object->GetKey());
    for (const auto& key : keys) store.Remove(key);
    layout.SetDirty(true);
}
