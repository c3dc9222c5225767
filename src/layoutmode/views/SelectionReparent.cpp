#include "layoutmode/views/SelectionReparent.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

namespace {

bool IsPanelType(int32_t type) {
    return type == LayoutObject::kTabPanelObject || type == LayoutObject::kSlidePanelObject;
}

/// Whether a container of that type may hold an object of the other: panels
/// hold what holds no panels nor opens as a popover, popovers no popover or
/// its button, portals no portal, control, bar, popover or panel.
bool Takes(int32_t container, int32_t type) {
    switch (container) {
    case LayoutObject::kTabPanelObject:
    case LayoutObject::kSlidePanelObject:
        return !IsPanelType(type) && type != LayoutObject::kPopoverObject;
    case LayoutObject::kPopoverObject:
        return type != LayoutObject::kPopoverObject && type != LayoutObject::kPopoverButtonObject &&
               !IsPanelType(type);
    case LayoutObject::kPortalObject:
        return type != LayoutObject::kPortalObject && type != LayoutObject::kTabControlObject &&
               type != LayoutObject::kSlideControlObject && type != LayoutObject::kButtonBarObject &&
               type != LayoutObject::kPopoverObject && !IsPanelType(type);
    default:
        return false;
    }
}

bool Encloses(const CoordRect& outer, const CoordRect& inner) {
    return double(inner.x) >= double(outer.x) && double(inner.y) >= double(outer.y) &&
           double(inner.x) + double(inner.width) <= double(outer.x) + double(outer.width) &&
           double(inner.y) + double(inner.height) <= double(outer.y) + double(outer.height);
}

/// The area of a container an object must lie within to stay or join: a
/// portal's first row, one point wider and taller; a panel's or popover's
/// bounds, a point larger on every side.
CoordRect HoldingArea(const LayoutObject& container) {
    if (const auto* portal = dynamic_cast<const Quarn::PortalLayoutObject*>(&container)) {
        CoordRect frame = portal->CalcPortalFrame(1);
        frame.width = double(frame.width) + 1;
        frame.height = double(frame.height) + 1;
        return frame;
    }
    return container.GetBounds().Outset(1, 1);
}

bool IsShownPanel(const LayoutObjectStore& store, const LayoutObject& panel) {
    const LayoutObject* control = store.Get(panel.GetParentKey());
    return control && store.GetVisiblePanel(*control) == &panel;
}

bool IsOpenPopover(const LayoutObjectStore& store, const LayoutObject& popover) {
    return store.GetActivePopover() == &popover;
}

/// Whether the object lies in a panel not shown or a popover not open.
bool IsHidden(const LayoutObjectStore& store, const LayoutObject& object) {
    for (const LayoutObject* above : store.GetAncestors(object)) {
        if (IsPanelType(above->GetType()) && !IsShownPanel(store, *above)) return true;
        if (above->GetType() == LayoutObject::kPopoverObject && !IsOpenPopover(store, *above)) return true;
    }
    return false;
}

/// A panel counts as selected when its control is.
bool CountsAsSelected(const LayoutObjectStore& store, const LayoutObject& container) {
    if (container.IsSelected()) return true;
    if (IsPanelType(container.GetType()))
        if (const LayoutObject* control = store.Get(container.GetParentKey())) return control->IsSelected();
    return false;
}

bool IsEligible(const LayoutObjectStore& store, const LayoutObject& container, const LayoutObject& object) {
    if (CountsAsSelected(store, container)) return false;
    const std::vector<LayoutObject*> ancestors = store.GetAncestors(container);
    // An object never goes into what it holds itself.
    if (std::find(ancestors.begin(), ancestors.end(), &object) != ancestors.end()) return false;
    const bool panelOrPortal = IsPanelType(container.GetType()) || container.GetType() == LayoutObject::kPortalObject;
    for (const LayoutObject* above : ancestors) {
        // What lies in a group belongs to the group: only panels and portals
        // in one take objects of their own.
        if (above->GetType() == LayoutObject::kGroupObject && !panelOrPortal) return false;
        if (IsPanelType(above->GetType()) && !IsShownPanel(store, *above)) return false;
    }
    if (IsPanelType(container.GetType()) && !IsShownPanel(store, container)) return false;
    if (container.GetType() == LayoutObject::kPopoverObject && !IsOpenPopover(store, container)) return false;
    return !IsHidden(store, object);
}

} // namespace

ReparentOutcome ReparentObjects(LayoutObjectStore& store, const std::vector<LayoutObject*>& objects) {
    ReparentOutcome outcome;
    size_t takenFromPopovers = 0, putIntoPopovers = 0;
    // Out: an object that no longer lies in its container goes to the layout.
    for (LayoutObject* object : objects) {
        LayoutObject* parent = store.Get(object->GetParentKey());
        if (!parent) continue;
        const int32_t type = parent->GetType();
        if (type != LayoutObject::kPortalObject && !IsPanelType(type) && type != LayoutObject::kPopoverObject)
            continue;
        if (Encloses(HoldingArea(*parent), object->GetBounds()) && Takes(type, object->GetType())) {
            if (type == LayoutObject::kPopoverObject) outcome.stayedInPopover = true;
            continue;
        }
        if (type == LayoutObject::kPopoverObject) ++takenFromPopovers;
        object->SetParentKey(LayoutObject::kNoObjectKey);
        outcome.changed = true;
    }
    // In: the topmost container that holds the object whole takes it.
    std::vector<LayoutObject*> containers;
    for (const auto& candidate : store) {
        const int32_t type = candidate->GetType();
        if (type == LayoutObject::kPortalObject || IsPanelType(type) || type == LayoutObject::kPopoverObject)
            containers.push_back(candidate.get());
    }
    for (LayoutObject* object : objects) {
        for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
            LayoutObject& container = **it;
            if (&container == object || !IsEligible(store, container, *object)) continue;
            if (container.GetKey() == object->GetParentKey()) break;
            if (!Encloses(HoldingArea(container), object->GetBounds()) || !Takes(container.GetType(), object->GetType()))
                continue;
            object->SetParentKey(container.GetKey());
            if (container.GetType() == LayoutObject::kPopoverObject) ++putIntoPopovers;
            outcome.changed = true;
            break;
        }
    }
    const size_t n = objects.size();
    outcome.mixedPopover = takenFromPopovers != putIntoPopovers && takenFromPopovers != n && putIntoPopovers != n;
    return outcome;
}

// The window's selection ---------------------------------------------------------------------


bool SelectionViewManager::ReparentMovedSelection() {
    Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!layout || !layout->IsOpen()) return false;
    Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    std::vector<LayoutObject*> moved;
    for (const auto& object : store) {
        if (!object->IsSelected() || object->IsLocked()) continue;
        const std::vector<LayoutObject*> above = store.GetAncestors(*object);
        if (std::none_of(above.begin(), above.end(), [](const LayoutObject* o) { return o->IsSelected(); }))
            moved.push_back(object.get());
    }
    if (moved.empty()) return false;
    const ReparentOutcome outcome = ReparentObjects(store, moved);
    if (outcome.mixedPopover) ClearSelection();
    if (!outcome.changed && !outcome.stayedInPopover) return false;
    if (outcome.changed)
        if (DocViewController* controller = mWindow->GetDocViewController()) controller->SetNeedsUpdate(1);
    return true;
}
