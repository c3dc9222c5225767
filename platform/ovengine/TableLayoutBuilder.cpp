/*
 * Builds and edits the table arrangement of a layout, in which the body's field objects stand side
 * by side as columns and summary parts carry fields beneath or above them. No column list is
 * stored: the order is that of the objects' left edges, so BuildColumnIndexList derives it afresh
 * and a change of order is made by writing new edges through PackColumns. Rebuild makes the
 * arrangement anew from the form's objects; the other methods edit the one the layout has loaded
 * when they are called. Parts are found by position, so objects must be moved or removed in step
 * with them.
 */
#include "ovengine/TableLayoutBuilder.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace Quarn {

namespace {

// Decides which parts AddPart will make, ClearTableLayout empties besides the body, and
// RebuildTableView lines up with the columns.
bool IsSummaryPartType(int32_t type) {
    return type == LayoutPart::kLeadingGrandSummaryPart || type == LayoutPart::kLeadingSubSummaryPart ||
           type == LayoutPart::kTrailingSubSummaryPart || type == LayoutPart::kTrailingGrandSummaryPart;
}

bool IsTopLevel(const LayoutObject& object) {
    return object.GetParentKey() == LayoutObject::kNoObjectKey;
}

/// The field objects of a part, in the order of their left edges (the
/// object order where they are equal).
std::vector<LayoutObject*> FieldsOfPart(const OVLayout& layout, int32_t partIndex) {
    std::vector<LayoutObject*> fields;
    // An object outside the parts has a negative index too; without this test a search for a
    // missing part would gather such fields.
    if (partIndex < 0) return fields;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject && layout.FindPart(*object) == partIndex)
            fields.push_back(object.get());
    // Stable, so fields with equal left edges keep the store's order and the column order does not
    // change from call to call.
    std::stable_sort(fields.begin(), fields.end(), [](const LayoutObject* a, const LayoutObject* b) {
        return a->GetBounds().x < b->GetBounds().x;
    });
    return fields;
}

int32_t FindPart(const OVLayout& layout, int32_t type, const DBFieldSpec& breakField) {
    const LayoutPartList& parts = layout.GetPartList();
    for (int32_t i = 0; i < static_cast<int32_t>(parts.GetCount()); ++i) {
        const LayoutPart* part = parts.GetPart(i);
        if (part->GetType() != type) continue;
        // The break field tells sub-summaries of one type apart. For other types it is ignored, so
        // callers may pass an empty one.
        if (type == LayoutPart::kLeadingSubSummaryPart || type == LayoutPart::kTrailingSubSummaryPart) {
            if (!(part->GetBreakField().GetFieldKey() == breakField.GetFieldKey())) continue;
        }
        return i;
    }
    return -1;
}

/// Moves the top-level objects at or below `from` down by `delta` (up when
/// negative); objects inside others follow theirs.
void ShiftObjectsBelow(OVLayout& layout, Coord from, Coord delta) {
    for (const auto& object : layout.GetObjectStore()) {
        // Only the top edge counts: an object starting exactly at `from` moves, while one that
        // starts above it stays even if it reaches past.
        if (object->GetBounds().y < from) continue;
        CoordRect bounds = object->GetBounds();
        bounds.y += delta;
        object->SetBounds(bounds);
    }
}

/// Sets the columns' left edges one after another from 0 in the order given.
void PackColumns(const std::vector<LayoutObject*>& columns) {
    // Widths of 100, 80 and 60 give left edges 0, 100 and 180. Gaps and overlaps vanish; top,
    // height and width stay as they were.
    Coord left = Coord::kZero;
    for (LayoutObject* column : columns) {
        CoordRect bounds = column->GetBounds();
        bounds.x = left;
        column->SetBounds(bounds);
        left += bounds.width;
    }
}

Coord RightOf(const std::vector<LayoutObject*>& columns) {
    Coord right = Coord::kZero;
    for (const LayoutObject* column : columns) right = std::max(right, column->GetBounds().Right());
    return right;
}

} // namespace

// The body part alone decides: a body without a single column still counts.
bool TableLayoutBuilder::HasTableLayout(const OVLayout& layout) {
    return layout.GetPartList().FindPart(LayoutPart::kBodyPart) >= 0;
}

// Positions in this list are the indexes MoveColumn takes. The pointers belong to the store, so
// the list must not outlive a removal of its objects.
std::vector<LayoutObject*> TableLayoutBuilder::BuildColumnIndexList(const OVLayout& layout) {
    std::vector<LayoutObject*> columns = FieldsOfPart(layout, layout.GetPartList().FindPart(LayoutPart::kBodyPart));
    std::erase_if(columns, [](const LayoutObject* object) { return object->HasFlag(kNoColumnFlag); });
    return columns;
}

LayoutObject* TableLayoutBuilder::AddColumn(OVLayout& layout, const DBFieldSpec& field, Coord width) {
    const int32_t body = layout.GetPartList().FindPart(LayoutPart::kBodyPart);
    if (body < 0) return nullptr;
    // The unknown field stands for the column that makes new fields. It has no object, only a
    // width kept in the layout, so the null result here is no failure.
    if (field.GetFieldKey() == KUnknown) {
        layout.SetCreateNewFieldColumnWidth(width);
        return nullptr;
    }
    const std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    // A field that has a column already gets that one back, with its width unchanged; this lets
    // RebuildTableView pass fields that are shown already.
    for (LayoutObject* column : columns)
        if (column->GetFieldSpec() == field) return column;
    const LayoutPart* part = layout.GetPartList().GetPart(body);
    // The new column goes after the rightmost edge: with columns ending at 240 it starts there, as
    // wide as asked but no narrower than the minimum.
    const CoordRect bounds{RightOf(columns), part->GetTop(), std::max(width, kMinColumnWidth), part->GetHeight()};
    LayoutObject& object = layout.AddFieldObject(field, bounds);
    object.SetFlag(kUserAddedColumnFlag, true);
    return &object;
}

// Only adds and aligns: columns of fields not named in `fields` stay. The body must exist before
// the columns are added, since AddColumn does nothing without one, and the columns must be packed
// before the base width and the summaries are worked out from their edges.
void TableLayoutBuilder::RebuildTableView(OVLayout& layout, const std::vector<DBFieldSpec>& fields) {
    LayoutPartList& parts = layout.GetPartList();
    if (parts.FindPart(LayoutPart::kBodyPart) < 0) parts.AddPart(LayoutPart::kBodyPart, kDefaultPartHeight);
    for (const DBFieldSpec& field : fields) AddColumn(layout, field);
    const int32_t body = parts.FindPart(LayoutPart::kBodyPart);
    const LayoutPart* bodyPart = parts.GetPart(body);
    std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    PackColumns(columns);
    for (LayoutObject* column : columns) {
        CoordRect bounds = column->GetBounds();
        bounds.y = bodyPart->GetTop();
        bounds.height = bodyPart->GetHeight();
        column->SetBounds(bounds);
    }
    // The parts reach across every column and the one that makes a field: a
    // column added or removed widens or narrows the bands under the headers.
    if (!columns.empty()) layout.SetBaseWidth(RightOf(columns) + layout.GetCreateNewFieldColumnWidth());
    // A summary stands under the column of the field beside it in the body;
    // one whose column went follows the last.
    Coord next = RightOf(columns);
    for (int32_t i = 0; i < static_cast<int32_t>(parts.GetCount()); ++i) {
        if (!IsSummaryPartType(parts.GetPart(i)->GetType())) continue;
        for (LayoutObject* object : FieldsOfPart(layout, i)) {
            CoordRect bounds = object->GetBounds();
            // The left edge of the summary decides and a column's right end is excluded: with
            // columns from 0 to 100 and 100 to 180, a summary at 100 takes the second.
            auto under = std::find_if(columns.begin(), columns.end(), [&](const LayoutObject* column) {
                return column->GetBounds().x <= bounds.x && bounds.x < column->GetBounds().Right();
            });
            if (under != columns.end()) {
                bounds.x = (*under)->GetBounds().x;
                bounds.width = (*under)->GetBounds().width;
            } else {
                // Each such summary pushes the next one on: after columns ending at 180, two of
                // widths 60 and 40 stand at 180 and 240. The position runs on from part to part.
                bounds.x = next;
                next += bounds.width;
            }
            object->SetBounds(bounds);
        }
    }
}

// Replaces the table arrangement with one made from the form. The load switch selects which of the
// two the layout's store and part list give, so the form is read and copied first, then the switch
// is turned and the table filled, and at the end the caller's setting is put back.
void TableLayoutBuilder::Rebuild(OVLayout& layout) {
    const bool wasLoaded = layout.IsTableLayoutLoaded();
    layout.SetLoadTableLayout(false);
    const LayoutObjectStore& form = layout.GetObjectStore();
    // A copy, so that resizing or adding the body leaves the form's own parts alone.
    LayoutPartList parts = layout.GetPartList();
    const int32_t body = parts.FindPart(LayoutPart::kBodyPart);
    const Coord formBodyBottom =
        body >= 0 ? Coord(parts.GetPart(body)->GetTop() + parts.GetPart(body)->GetHeight()) : Coord();
    if (body >= 0) parts.SetPartHeight(body, kDefaultPartHeight);
    else parts.AddPart(LayoutPart::kBodyPart, kDefaultPartHeight);
    const int32_t tableBody = parts.FindPart(LayoutPart::kBodyPart);
    const Coord rowTop = parts.GetPart(tableBody)->GetTop();
    // The parts below the body move up by what the body lost.
    const Coord below = rowTop + kDefaultPartHeight - formBodyBottom;

    // Adding a copy to the table's store may give it another key, so the form's keys are kept
    // beside it until the parents can be translated.
    struct Copy {
        std::unique_ptr<LayoutObject> object;
        KTSerialKey<9> formKey;
        KTSerialKey<9> formParent;
    };
    std::vector<Copy> copies;
    Coord left = Coord::kZero;
    for (const auto& object : form) {
        const std::vector<LayoutObject*> ancestors = form.GetAncestors(*object);
        // The outermost ancestor decides the part, which keeps what lies inside a container in the
        // same part as the container.
        const LayoutObject& outermost = ancestors.empty() ? *object : *ancestors.back();
        const int32_t part = layout.FindPart(outermost);
        if (part < 0) continue;
        std::unique_ptr<LayoutObject> copy = LayoutObjectFactory::Create(object->GetType());
        // The object is duplicated through its record bytes; one that cannot be created or read
        // back is left out and the rest goes on.
        if (!copy || copy->SetFromRecordBytes(object->GetRecordBytes()).IsError()) continue;
        // The label key names an object of the form. Only parent keys are translated below, so it
        // is cleared.
        copy->SetLabelKey(LayoutObject::kNoObjectKey);
        copy->Select(false);
        CoordRect bounds = object->GetBounds();
        if (part == body) {
            // A row holds the fields alone, each once: a portal's fields show its rows.
            const bool inPortal = std::any_of(ancestors.begin(), ancestors.end(), [](const LayoutObject* up) {
                return up->GetType() == LayoutObject::kPortalObject;
            });
            if (object->GetType() != LayoutObject::kFieldObject || inPortal) continue;
            // Columns are laid in store order, not by their left edges on the form: widths of 120
            // and 90 give 0 and 120, and `left` ends at 210, which becomes part of the base width.
            bounds = CoordRect{left, rowTop, std::max(bounds.width, kMinColumnWidth), kDefaultPartHeight};
            left += bounds.width;
            // The field leaves whatever contained it on the form, and as a table cell it shows
            // just its first repetition.
            copy->SetParentKey(LayoutObject::kNoObjectKey);
            copy->SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop);
            copy->SetFirstRepetition(1);
            copy->SetRepetitionsShown(1);
            copies.push_back({std::move(copy), object->GetKey(), LayoutObject::kNoObjectKey});
        } else {
            // With a body from 100 to 400 on the form and a default height of, say, 20, `below` is
            // 100 + 20 - 400 = -280, so an object at 410 under the body moves to 130.
            if (parts.GetPart(part)->GetTop() > rowTop) bounds.y += below;
            copies.push_back({std::move(copy), object->GetKey(), object->GetParentKey()});
        }
        copies.back().object->SetBounds(bounds);
    }

    layout.SetLoadTableLayout(true);
    layout.GetPartList() = parts;
    LayoutObjectStore& table = layout.GetObjectStore();
    table.RemoveAll();
    std::unordered_map<uint64_t, KTSerialKey<9>> keys;
    std::vector<LayoutObject*> added;
    for (Copy& copy : copies) {
        LayoutObject& object = table.Add(std::move(copy.object));
        keys[copy.formKey.GetValue()] = object.GetKey();
        added.push_back(&object);
    }
    // A second pass, because a child may come before its parent in the store and the parent's new
    // key must be known. A parent that was not copied leaves its child at the top level.
    for (size_t i = 0; i < copies.size(); ++i) {
        const auto parent = keys.find(copies[i].formParent.GetValue());
        added[i]->SetParentKey(parent != keys.end() ? parent->second : LayoutObject::kNoObjectKey);
    }
    layout.SetBaseWidth(left + layout.GetCreateNewFieldColumnWidth());
    layout.SetHasTableLayout();
    layout.SetLoadTableLayout(wasLoaded);
}

// Empties the body and the summary parts but keeps the parts themselves; objects in other parts,
// such as headers, stay.
void TableLayoutBuilder::ClearTableLayout(OVLayout& layout) {
    const LayoutPartList& parts = layout.GetPartList();
    // Keys are gathered first and removed afterwards, since removing from the store during the
    // walk would disturb it.
    std::vector<KTSerialKey<9>> doomed;
    for (const auto& object : layout.GetObjectStore()) {
        if (!IsTopLevel(*object)) continue;
        const LayoutPart* part = parts.GetPart(layout.FindPart(*object));
        if (part && (part->GetType() == LayoutPart::kBodyPart || IsSummaryPartType(part->GetType())))
            doomed.push_back(object->GetKey());
    }
    for (const auto& key : doomed) layout.GetObjectStore().Remove(key);
}

// `to` is the place the column has afterwards: moving 0 to 2 in A B C D takes A out, leaving B C
// D, and puts it back at 2, giving B C A D. Both indexes must lie within the list, and equal ones
// succeed without repacking.
bool TableLayoutBuilder::MoveColumn(OVLayout& layout, int32_t from, int32_t to) {
    std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    const auto count = static_cast<int32_t>(columns.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return false;
    if (from == to) return true;
    LayoutObject* moved = columns[from];
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, moved);
    PackColumns(columns);
    return true;
}

// Moves the selected columns together beside the target, keeping their order among themselves.
// With B and D selected in A B C D and A as the target, not before, the result is A B D C.
bool TableLayoutBuilder::ReorderColumns(OVLayout& layout, const KTAbstractKey& target, bool before) {
    std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    std::vector<LayoutObject*> moving;
    std::vector<LayoutObject*> staying;
    for (LayoutObject* column : columns) (column->IsSelected() ? moving : staying).push_back(column);
    if (moving.empty()) return false;
    auto anchor = std::find_if(staying.begin(), staying.end(),
                               [&](const LayoutObject* column) { return column->GetKey() == target; });
    // The target is one of the moving columns: nothing to move around.
    if (anchor == staying.end()) return false;
    if (!before) ++anchor;
    staying.insert(anchor, moving.begin(), moving.end());
    // False also when the order comes out as it was, so true means that columns really moved.
    if (staying == columns) return false;
    PackColumns(staying);
    return true;
}

// Without a key the selected columns are resized, otherwise just the one named. The width is
// raised to the minimum before the comparison, so asking for less on a column already at the
// minimum changes nothing.
bool TableLayoutBuilder::ResizeColumns(OVLayout& layout, Coord width, const KTAbstractKey& key) {
    width = std::max(width, kMinColumnWidth);
    std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    bool changed = false;
    for (LayoutObject* column : columns) {
        const bool chosen = key == LayoutObject::kNoObjectKey ? column->IsSelected() : column->GetKey() == key;
        if (!chosen || column->GetBounds().width == width) continue;
        CoordRect bounds = column->GetBounds();
        bounds.width = width;
        column->SetBounds(bounds);
        changed = true;
    }
    // One rebuild after the loop closes up the columns and renews the base width.
    if (changed) RebuildTableView(layout);
    return changed;
}

// Gives the index of the part, an existing one if type and break field match, so repeated calls do
// not stack up parts; -1 for a type that is no summary.
int32_t TableLayoutBuilder::AddPart(OVLayout& layout, int32_t type, const DBFieldSpec& breakField) {
    if (!IsSummaryPartType(type)) return -1;
    if (const int32_t existing = FindPart(layout, type, breakField); existing >= 0) return existing;
    // Table view's own parts take its colour commands.
    LayoutPart part(type, kDefaultPartHeight, LayoutPart::kTableViewPartOption);
    part.SetBreakField(breakField);
    int32_t index = -1;
    LayoutPartList& parts = layout.GetPartList();
    // The objects from the new part's place down make room for it: find the
    // place first from a copy, then move them before the part goes in.
    if (parts.AddPart(part, &index).IsError()) return -1;
    // The part list picks the place, so a trial insertion reveals it. If the part lands at 50 and
    // is 20 high, an object at 50 moves to 70 and one at 30 stays.
    const Coord top = parts.GetPart(index)->GetTop();
    parts.RemovePart(index);
    ShiftObjectsBelow(layout, top, kDefaultPartHeight);
    parts.AddPart(part, &index);
    return index;
}

bool TableLayoutBuilder::RemovePart(OVLayout& layout, int32_t type, const DBFieldSpec& breakField) {
    const int32_t index = FindPart(layout, type, breakField);
    if (index < 0) return false;
    LayoutPartList& parts = layout.GetPartList();
    // Top and height are read while the part still exists; they are needed for the shift after it
    // is gone.
    const Coord top = parts.GetPart(index)->GetTop();
    const Coord height = parts.GetPart(index)->GetHeight();
    std::vector<KTSerialKey<9>> doomed;
    for (const auto& object : layout.GetObjectStore())
        if (IsTopLevel(*object) && layout.FindPart(*object) == index) doomed.push_back(object->GetKey());
    for (const auto& key : doomed) layout.GetObjectStore().Remove(key);
    // Its objects had to go first, because they are found by the part's index. What lay below then
    // closes up: with a part at 50 that was 20 high, an object at 70 moves to 50.
    parts.RemovePart(index);
    ShiftObjectsBelow(layout, top + height, Coord(-height.Value()));
    return true;
}

int32_t TableLayoutBuilder::AddGrandSummaryPart(OVLayout& layout, int32_t type) {
    if (type != LayoutPart::kLeadingGrandSummaryPart && type != LayoutPart::kTrailingGrandSummaryPart) return -1;
    return AddPart(layout, type);
}

// Creates the part when needed and puts the summary in it once. If the summary is there already it
// is returned where it stands, and `under` has no effect.
LayoutObject* TableLayoutBuilder::AddSummaryField(OVLayout& layout, int32_t partType, const DBFieldSpec& summary,
                                                  const DBFieldSpec& under) {
    if (summary.GetFieldKey() == KUnknown) return nullptr;
    const int32_t index = AddPart(layout, partType);
    if (index < 0) return nullptr;
    for (LayoutObject* object : FieldsOfPart(layout, index))
        if (object->GetFieldSpec() == summary) return object;
    const std::vector<LayoutObject*> columns = BuildColumnIndexList(layout);
    const LayoutPart* part = layout.GetPartList().GetPart(index);
    // The place used when no column shows `under`: right after the last column, at the default
    // width.
    CoordRect bounds{RightOf(columns), part->GetTop(), kDefaultColumnWidth, part->GetHeight()};
    for (const LayoutObject* column : columns)
        if (column->GetFieldSpec().GetFieldKey() == under.GetFieldKey()) {
            bounds.x = column->GetBounds().x;
            bounds.width = column->GetBounds().width;
            break;
        }
    return &layout.AddFieldObject(summary, bounds);
}

bool TableLayoutBuilder::RemoveSummaryField(OVLayout& layout, int32_t partType, const DBFieldSpec& summary) {
    const int32_t index = FindPart(layout, partType, {});
    if (index < 0) return false;
    // Matches by field key, so several objects of one summary field go together.
    std::vector<KTSerialKey<9>> doomed;
    for (LayoutObject* object : FieldsOfPart(layout, index))
        if (object->GetFieldSpec().GetFieldKey() == summary.GetFieldKey()) doomed.push_back(object->GetKey());
    for (const auto& key : doomed) layout.GetObjectStore().Remove(key);
    // A summary part left empty goes with its last field.
    if (!doomed.empty() && FieldsOfPart(layout, index).empty()) RemovePart(layout, partType, {});
    return !doomed.empty();
}

bool TableLayoutBuilder::IsFieldInPart(const OVLayout& layout, const DBFieldSpec& field, int32_t partType) {
    const LayoutPartList& parts = layout.GetPartList();
    // The search goes on through every part of the type, since sub-summaries with different break
    // fields share one.
    for (int32_t i = 0; i < static_cast<int32_t>(parts.GetCount()); ++i) {
        if (parts.GetPart(i)->GetType() != partType) continue;
        for (const LayoutObject* object : FieldsOfPart(layout, i))
            if (object->GetFieldSpec().GetFieldKey() == field.GetFieldKey()) return true;
    }
    return false;
}

// None for a part without a break field; if several objects show the field, the leftmost is given.
LayoutObject* TableLayoutBuilder::FindBreakField(const OVLayout& layout, int32_t partIndex) {
    const LayoutPart* part = layout.GetPartList().GetPart(partIndex);
    if (!part || part->GetBreakField().GetFieldKey() == KUnknown) return nullptr;
    for (LayoutObject* object : FieldsOfPart(layout, partIndex))
        if (object->GetFieldSpec() == part->GetBreakField()) return object;
    return nullptr;
}

bool TableLayoutBuilder::RemoveBreakField(OVLayout& layout, int32_t partIndex) {
    bool removed = false;
    while (LayoutObject* object = FindBreakField(layout, partIndex)) {
        // Ends the loop if the store refuses the removal; the same object would otherwise be found
        // again without end.
        if (!layout.GetObjectStore().Remove(object->GetKey())) break;
        removed = true;
    }
    return removed;
}

LayoutObject* TableLayoutBuilder::AddBreakField(OVLayout& layout, int32_t partIndex, const OVStyle* attributes) {
    const LayoutPart* part = layout.GetPartList().GetPart(partIndex);
    if (!part || part->GetBreakField().GetFieldKey() == KUnknown) return nullptr;
    // A break field already shown is returned unchanged, and `attributes` are not applied to it.
    if (LayoutObject* shown = FindBreakField(layout, partIndex)) return shown;
    // Placed at the left edge rather than under a column, filling the part's height.
    const CoordRect bounds{Coord::kZero, part->GetTop(), kDefaultColumnWidth, part->GetHeight()};
    LayoutObject& object = layout.AddFieldObject(part->GetBreakField(), bounds);
    if (attributes) object.EditOwnStyle() = *attributes;
    return &object;
}

} // namespace Quarn
