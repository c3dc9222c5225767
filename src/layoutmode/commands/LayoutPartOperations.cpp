/*
 * Resizes, empties and reorders the parts of a layout while keeping the objects on it in step.
 * Objects store their place in layout coordinates, not relative to a part, so a changed edge means
 * shifting objects by hand, and old edges have to be read before the part list changes. An
 * undoable resize runs from ResizeLayoutPartByDelta through LimitPartResize to ResizeLayoutPart,
 * with the undo snapshot taken before the first change. A move is worked out on a copy of the part
 * list, which replaces the real one last.
 */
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

// Searches from the end, so collapsed parts at the tail are passed over. An empty list starts at
// -1 and skips the loop.
int32_t FindLastLivePartIndex(const Quarn::OVLayout& layout) {
    const Quarn::LayoutPartList& parts = layout.GetPartList();
    for (int32_t i = int32_t(parts.GetCount()) - 1; i >= 0; --i)
        if (!parts.GetPart(i)->HasOptions(kCollapsedPartOption)) return i;
    return -1;
}

// The test on the top is strict: an object starting exactly at `y` does not count, while one that
// straddles `y` counts with its whole height, so the result can lie below `y`.
Coord FindLowestObjectBottomAbove(const Quarn::OVLayout& layout, Coord y) {
    double lowest = 0;
    for (const auto& object : layout.GetObjectStore()) {
        const Quarn::CoordRect bounds = object->GetBounds();
        if (bounds.y < y) lowest = std::max(lowest, double(bounds.Bottom()));
    }
    return lowest;
}

// The result has the sign of `amount` or is 0, for a part more than a point high. With height 100,
// a request for -150 becomes -99.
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
            // With top 200, height 100 and the lowest object ending at 260, 40 points are free, so
            // -60 becomes -40. An object reaching past the part's bottom leaves no room and gives
            // 0.
            if (lowest != 0 && lowest > top) a = -std::min(std::max(0.0, height - (lowest - top)), -a);
        }
    } else {
        // Growing a part pushes down those after it, so the room is measured at the last live
        // part, whichever part grows. If that ends at 31950, a request for 80 gives 50.
        a = std::min(a, std::max(0.0, kLowestLayoutBottom - double(parts.GetPart(last)->GetBottom())));
    }
    return a;
}

// Limits are the caller's business when objects move too: they shift by the full amount, while the
// height stops at 0.
void ResizeLayoutPart(Quarn::OVLayout& layout, int32_t index, Coord amount, bool moveObjectsBelow) {
    Quarn::LayoutPartList& parts = layout.GetPartList();
    const Quarn::LayoutPart* part = parts.GetPart(index);
    if (!part) return;
    if (moveObjectsBelow) {
        // Taken before the height changes, since it decides which objects move. An object whose
        // top is exactly on this edge moves; one that begins higher and hangs over it stays.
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
    // This path applies the amount as given, without rounding or limit, and neither marks the
    // layout dirty nor asks for a view update; the caller does that, as FitNewObjectRect does.
    if (!undoable) {
        ResizeLayoutPart(layout, index, amount, false);
        return amount != 0;
    }
    // Rounding comes before the test for 0, so a request of 0.4 ends here without leaving an empty
    // undo step.
    const Coord limited = LimitPartResize(layout, index, std::round(double(amount)));
    if (limited == 0) return false;
    // The snapshot must hold the layout as it was, so it precedes the resize. If it fails, the
    // layout is left untouched.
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
    // A child can be reached twice, through its container and by lying in the part itself; `seen`
    // keeps it to one entry and also ends the recursion if an object comes round again. Children
    // are taken along even where they lie in another part.
    const auto addWithContents = [&store, &doomed, &seen](auto& self, Quarn::LayoutObject* object) -> void {
        if (!seen.insert(object).second) return;
        doomed.push_back(object);
        for (Quarn::LayoutObject* child : store.GetChildren(object->GetKey())) self(self, child);
    };
    for (const auto& object : store)
        if (layout.FindPart(*object) == index) addWithContents(addWithContents, object.get());
    if (doomed.empty()) return;
    // Collecting is finished before removal starts, as removing would disturb the walk over the
    // store. Keys are copied out so that no object pointer is read once removals have begun.
    std::vector<Quarn::KTSerialKey<9>> keys;
    keys.reserve(doomed.size());
    for (const Quarn::LayoutObject* object : doomed) keys.push_back(object->GetKey());
    for (const auto& key : keys) store.Remove(key);
    layout.SetDirty(true);
}

namespace {

bool IsSubSummary(const Quarn::LayoutPart& part) {
    return part.GetType() == Quarn::LayoutPart::kLeadingSubSummaryPart ||
           part.GetType() == Quarn::LayoutPart::kTrailingSubSummaryPart;
}

/// Where leading sub-summaries end and trailing ones begin, read before a move: the body,
/// or without one, the last of the leading sub-summaries when there are trailing ones too;
/// -1 when no sub-summary can change its kind.
int32_t SubSummaryPivot(const Quarn::LayoutPartList& parts) {
    const int32_t body = parts.FindPart(Quarn::LayoutPart::kBodyPart);
    if (body >= 0) return body;
    const int32_t firstLeading = parts.FindPart(Quarn::LayoutPart::kLeadingSubSummaryPart);
    if (firstLeading < 0 || parts.FindPart(Quarn::LayoutPart::kTrailingSubSummaryPart) < 0) return -1;
    // Counts the leading sub-summaries after the first, which gives the last one's index when they
    // are adjacent: leading ones at 1, 2 and 3 give 1 + 2 = 3.
    int32_t further = 0;
    for (int32_t at = firstLeading + 1; at < int32_t(parts.GetCount()); ++at)
        further += parts.GetPart(at)->GetType() == Quarn::LayoutPart::kLeadingSubSummaryPart ? 1 : 0;
    return firstLeading + further;
}

/// Gives each sub-summary the kind of its side of the pivot; false when two of one kind
/// then break on the same field.
bool FixSubSummaryKinds(Quarn::LayoutPartList& parts, int32_t pivot) {
    if (pivot < 0) return true;
    // The move may have shifted the body itself, so its new index replaces the earlier one.
    // Without a body the old pivot stays, and a leading sub-summary moved past it becomes a
    // trailing one.
    const int32_t body = parts.FindPart(Quarn::LayoutPart::kBodyPart);
    if (body >= 0) pivot = body;
    const int32_t count = int32_t(parts.GetCount());
    for (int32_t at = 0; at < count; ++at) {
        Quarn::LayoutPart& part = *parts.GetPart(at);
        if (!IsSubSummary(part)) continue;
        part.SetType(at <= pivot ? Quarn::LayoutPart::kLeadingSubSummaryPart
                                 : Quarn::LayoutPart::kTrailingSubSummaryPart);
    }
    // Compared after every kind is set, because a clash can come from the change of kind: the same
    // field may serve one leading and one trailing sub-summary, but not two on the same side.
    for (int32_t at = 0; at < count; ++at)
        for (int32_t other = at + 1; other < count; ++other) {
            const Quarn::LayoutPart &a = *parts.GetPart(at), &b = *parts.GetPart(other);
            // A sub-summary that names no field yet clashes with none.
            if (IsSubSummary(a) && a.GetType() == b.GetType() && !(a.GetBreakField() == Quarn::DBFieldSpec()) &&
                a.GetBreakField() == b.GetBreakField())
                return false;
        }
    return true;
}

} // namespace

Quarn::DBError MoveLayoutPartTo(Quarn::OVLayout& layout, int32_t index, int32_t target) {
    constexpr int32_t kNothingMoved = 1, kSameBreakField = 3751;
    Quarn::LayoutPartList& parts = layout.GetPartList();
    if (!parts.IsValidIndex(index) || !parts.IsValidIndex(target) || index == target)
        return Quarn::DBError(kNothingMoved);
    // Tried on a copy first: a refused move changes nothing.
    Quarn::LayoutPartList moved = parts;
    // Read from the unmoved list, since without a body the border can be told only from the kinds
    // as they stood.
    const int32_t pivot = SubSummaryPivot(parts);
    if (!moved.MovePart(index, target)) return Quarn::DBError(kNothingMoved);
    if (!FixSubSummaryKinds(moved, pivot)) return Quarn::DBError(kSameBreakField);

    const Quarn::LayoutPart& part = *parts.GetPart(index);
    const double top = part.GetTop(), bottom = part.GetBottom(), height = part.GetHeight();
    // The parts passed over, and how far the moved part's own objects and theirs go.
    double passedFrom, passedTo, ownBy, passedBy;
    // Take parts A 0–50, B 50–150 and C 150–180. Moving A to index 2 gives ownBy 130 and passedBy
    // -50: an object at 10 in A goes to 140, one at 60 in B to 10. Moving C to index 0 instead
    // gives -150 and 30.
    if (target > index) {
        passedFrom = parts.GetPart(index + 1)->GetTop();
        passedTo = parts.GetPart(target)->GetBottom();
        ownBy = passedTo - bottom;
        passedBy = -height;
    } else {
        passedFrom = parts.GetPart(target)->GetTop();
        passedTo = top;
        ownBy = passedFrom - top;
        passedBy = height;
    }
    // Each object by the part its top lay in before the move.
    for (const auto& object : layout.GetObjectStore()) {
        // Both ranges include their upper edge and exclude their lower one, so an object on a
        // border goes with the part below it and none is shifted twice.
        Quarn::CoordRect bounds = object->GetBounds();
        const double y = bounds.y;
        if (y >= top && y < bottom)
            bounds.y = y + ownBy;
        else if (y >= passedFrom && y < passedTo)
            bounds.y = y + passedBy;
        else
            continue;
        object->SetBounds(bounds);
    }
    // `parts` refers to the layout's own list, so this puts the new order in force. It comes last
    // because `part` and the edges above were read from the old list.
    parts = std::move(moved);
    layout.SetDirty(true);
    return {};
}
