#include "layoutmode/commands/LayoutSelectionGeometry.h"

#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <optional>

namespace {

using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

bool SelectionGeometryInPopover(const LayoutObjectStore& store, const LayoutObject& object) {
    if (object.GetType() == LayoutObject::kPopoverObject) return true;
    const std::vector<LayoutObject*> above = store.GetAncestors(object);
    return std::any_of(above.begin(), above.end(),
                       [](const LayoutObject* up) { return up->GetType() == LayoutObject::kPopoverObject; });
}

bool SelectionGeometryMoves(const LayoutObject& object) {
    return object.IsSelected() && !object.IsLocked();
}

void SelectionGeometryOffset(const LayoutObjectStore& store, LayoutObject& object, Quarn::Coord dx, Quarn::Coord dy) {
    Quarn::CoordRect bounds = object.GetBounds();
    bounds.x += dx;
    bounds.y += dy;
    object.SetBounds(bounds);
    for (LayoutObject* child : store.GetChildren(object.GetKey())) SelectionGeometryOffset(store, *child, dx, dy);
}

} // namespace

Quarn::CoordRect GetSelectionBounds(OVDocWindow& window, bool allObjects, bool locked, bool includePopovers) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return {};
    const LayoutObjectStore& store = layout->GetObjectStore();
    std::optional<Quarn::CoordRect> bounds;
    for (const auto& object : store) {
        if (!object->IsSelected() || (!allObjects && object->IsLocked() != locked)) continue;
        if (!includePopovers && SelectionGeometryInPopover(store, *object)) continue;
        bounds = bounds ? bounds->Union(object->GetBounds()) : object->GetBounds();
    }
    return bounds.value_or(Quarn::CoordRect{});
}

void OffsetSelection(OVDocWindow& window, Quarn::Coord dx, Quarn::Coord dy) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || (dx == 0 && dy == 0)) return;
    const LayoutObjectStore& store = layout->GetObjectStore();
    std::vector<LayoutObject*> moving;
    for (const auto& object : store) {
        if (!SelectionGeometryMoves(*object)) continue;
        const std::vector<LayoutObject*> above = store.GetAncestors(*object);
        if (std::none_of(above.begin(), above.end(), [](const LayoutObject* up) { return SelectionGeometryMoves(*up); }))
            moving.push_back(object.get());
    }
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) SelectionGeometryOffset(store, **it, dx, dy);
}
