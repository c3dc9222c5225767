#include "entry/DocWindowKeys.h"

#include "dbcore/DBFieldCatalog.h"
#include "entry/ActiveObject.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XKeyDown.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/ViewEvent.h"

#include <vector>

namespace {

/// Whether Tab stops at the object: fields, buttons, popover buttons, button
/// bars (entered at a segment), tab and slide controls (entered at the panel
/// in front) and groups acting as buttons. What lies in a button group is
/// reached through the group, a segment through its bar.
bool IsInTabOrder(const Quarn::OVLayout& layout, const Quarn::LayoutObject& object) {
    using Quarn::LayoutObject;
    switch (object.GetType()) {
    case LayoutObject::kFieldObject:
    case LayoutObject::kButtonObject:
    case LayoutObject::kPopoverButtonObject:
    case LayoutObject::kButtonBarObject:
    case LayoutObject::kTabControlObject:
    case LayoutObject::kSlideControlObject:
    case LayoutObject::kGroupObject:
        break;
    default:
        return false;
    }
    if (object.GetType() == LayoutObject::kGroupObject && !object.IsButton()) return false;
    if (const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(&object); button && button->IsSegment())
        return false;
    for (const LayoutObject* parent : layout.GetObjectStore().GetAncestors(object))
        if (parent->IsButton() || parent->GetType() == LayoutObject::kButtonBarObject) return false;
    return true;
}

/// Whether the active object is the object of the walk: the object itself,
/// for a bar the segment it was entered at, for a tab or slide control the
/// panel.
bool IsActiveStop(const ActiveObject& active, const Quarn::LayoutObject& object) {
    using Quarn::LayoutObject;
    if (!active.IsActive()) return false;
    if (object.GetKey() == active.GetObjKey()) return true;
    const LayoutObject* entered = active.GetLayoutObj();
    const int32_t type = object.GetType();
    const bool entersAChild = type == LayoutObject::kButtonBarObject ||
                              type == LayoutObject::kTabControlObject || type == LayoutObject::kSlideControlObject;
    return entersAChild && entered && entered->GetParentKey() == object.GetKey();
}

} // namespace

namespace {

/// Whether the object takes what the user types: a field computed by the
/// file (a calculation or summary) has nothing to type into outside find
/// mode, where it takes criteria as any field does.
bool TakesTyping(Quarn::OVWindowModel& window, const Quarn::LayoutObject& object) {
    if (object.GetType() != Quarn::LayoutObject::kFieldObject) return true;
    if (window.GetUserMode() == Quarn::DataEntryView::kFindMode) return true;
    const Quarn::DBFieldSpec fieldSpec = object.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(window.GetFileUser());
    if (!fields) return true;
    return Quarn::DBField(*fields, fieldSpec.GetFieldKey()).GetFieldType() == Quarn::DBField::kFieldTypeData;
}

/// Enters the first stop after `current` (before it when not `forward`) that
/// can be entered and takes typing; without a current stop the walk starts at
/// the first (or last).
int32_t EnterNextStop(Quarn::OVWindowModel& window, const std::vector<const Quarn::LayoutObject*>& stops,
                      const size_t* current, bool forward, uint32_t enterFlags) {
    const size_t count = stops.size();
    for (size_t step = 1; step <= count; ++step) {
        const size_t start = current ? *current : (forward ? count - 1 : 0);
        const size_t index = forward ? (start + step) % count : (start + count - step % count) % count;
        const Quarn::LayoutObject* next = stops[index];
        if (!window.CanEnterObject(next->GetKey()) || !TakesTyping(window, *next)) continue;
        const Quarn::DBError error = window.GotoObject(next->GetKey(), 1, enterFlags);
        const Quarn::ActiveObjectBase* entered = window.GetActiveObject();
        if (error.IsError() || (entered && entered->IsActive())) return error.GetError();
    }
    return kNoObjectToEnter;
}

} // namespace

int32_t GotoNextObject(ActiveObject& active, bool forward) {
    Quarn::OVWindowModel& window = active.GetWindow();
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return kNoObjectToEnter;
    std::vector<const Quarn::LayoutObject*> stops;
    size_t current = 0;
    bool found = false;
    for (const auto& object : layout->GetObjectStore()) {
        if (!IsInTabOrder(*layout, *object)) continue;
        if (!found && IsActiveStop(active, *object)) {
            current = stops.size();
            found = true;
        }
        stops.push_back(object.get());
    }
    // A field reached from the keyboard shows its whole value selected, so
    // that what is typed replaces it.
    return EnterNextStop(window, stops, found ? &current : nullptr, forward,
                         Quarn::ActiveObjectBase::kSelectAllOnEntry);
}

int32_t GotoFirstField(Quarn::OVWindowModel& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return kNoObjectToEnter;
    std::vector<const Quarn::LayoutObject*> fields;
    for (const auto& object : layout->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject && IsInTabOrder(*layout, *object))
            fields.push_back(object.get());
    return EnterNextStop(window, fields, nullptr, true, 0);
}

int32_t GotoNextObjectAfter(Quarn::OVWindowModel& window, const Quarn::KTAbstractKey& objectKey) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return kNoObjectToEnter;
    std::vector<const Quarn::LayoutObject*> stops;
    size_t current = 0;
    bool found = false;
    for (const auto& object : layout->GetObjectStore()) {
        // The object itself stands in the walk even when Tab passes it by.
        const bool clicked = object->GetKey() == objectKey;
        if (!clicked && !IsInTabOrder(*layout, *object)) continue;
        if (clicked && !found) {
            current = stops.size();
            found = true;
        }
        stops.push_back(object.get());
    }
    return EnterNextStop(window, stops, found ? &current : nullptr, true, 0);
}

namespace {

/// Field flag: Return leaves the field for the next object.
constexpr uint32_t kReturnMovesFlag = 0x40;

// Enter is Continue while a script waits for the user, and in find mode it
// performs the requests, with the criterion being typed; else it commits.
bool PerformFindOnEnter(ActiveObject& active) {
    auto* window = dynamic_cast<DSDocWindow*>(&active.GetWindow());
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    const bool paused = runtime && runtime->IsTrulyPaused();
    if (!window || (!paused && window->GetUserMode() != Quarn::DataEntryView::kFindMode)) return false;
    (void)window->ContinueFromEntry(false, false);
    return true;
}

} // namespace

bool HandleDocWindowKeyDown(ActiveObject& active, const ViewEvent& event) {
    const XKeyDownType key = XGetKeyDownType(event);
    if (key != kKeyTab && key != kKeyEnter && key != kKeyReturn) return false;
    const bool forward = (event.modifiers & ViewEvent::kShift) == 0;
    const Quarn::LayoutObject* object = active.IsActive() ? active.GetLayoutObj() : nullptr;
    const bool isField = object && object->GetType() == Quarn::LayoutObject::kFieldObject;
    const bool findMode = active.GetWindow().GetUserMode() == Quarn::DataEntryView::kFindMode;
    if (!isField) {
        if (key == kKeyTab) {
            (void)GotoNextObject(active, forward);
        } else if (key == kKeyReturn) {
            // Return presses a button or switches a panel the keyboard is on;
            // elsewhere it performs the find, and in browse mode it goes on.
            const int32_t kind = active.GetKind();
            if (!findMode || kind == Quarn::ActiveObjectBase::kButtonKind ||
                kind == Quarn::ActiveObjectBase::kPanelTabKind)
                return false;
            (void)PerformFindOnEnter(active);
        } else if (!PerformFindOnEnter(active)) {
            (void)active.GetWindow().CommitRecord();
        }
        return true;
    }
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(object);
    const uint32_t flags = field ? field->GetFieldFlags() : 0;
    if (key == kKeyTab) {
        if ((flags & Quarn::FieldLayoutObject::kTabMovesFlag) == 0 ||
            (event.modifiers & ViewEvent::kControl) != 0)
            return false;
        (void)GotoNextObject(active, forward);
        return true;
    }
    if (key == kKeyReturn) {
        // An open list takes Return itself; a field that asks for it is left
        // for the next one, and a criterion performs the find. Otherwise the
        // field takes it as its own (a new line).
        if (active.IsDropDownShown()) return false;
        if ((flags & kReturnMovesFlag) != 0) {
            (void)GotoNextObject(active, forward);
            return true;
        }
        return findMode && PerformFindOnEnter(active);
    }
    if ((flags & Quarn::FieldLayoutObject::kEnterMovesFlag) != 0)
        (void)GotoNextObject(active, forward);
    else if (!PerformFindOnEnter(active))
        (void)active.GetWindow().CommitRecord();
    return true;
}
