#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"

#include <cstdint>

class LayoutObjectView;
struct ViewEvent;
namespace Quarn {
class LayoutObject;
}

/// The layout-mode partner of every layout-object view: it keeps the
/// selection, and moves and resizes the selected objects as the pointer is
/// dragged. Points are in the coordinates of the enclosing layout view.
class ILayoutObjectViewDelegate {
public:
    virtual ~ILayoutObjectViewDelegate() = default;

    /// Whether the delegate takes mouse input now.
    virtual bool IsActive() const = 0;
    /// Opens the layout for editing; false when it cannot be.
    virtual bool EnsureLayoutOpen() = 0;
    /// With `exclusive`, clears the current selection first. Refuses a view
    /// without an object, or whose object lies in a group unless
    /// `allowGrouped`; false when refused.
    virtual bool SelectView(LayoutObjectView& view, bool exclusive, bool allowGrouped) = 0;
    virtual void DeselectView(LayoutObjectView& view) = 0;
    /// A selected object's frame changed.
    virtual bool SelectionFrameChanged() = 0;
    virtual void RefreshSelection() = 0;
    virtual void RefreshSelectionDisplay() = 0;
    /// The style state picked for editing the selected object.
    virtual Quarn::OVStyle::State GetSelectedObjectState(const Quarn::LayoutObject& object) = 0;
    /// A primary-button press (`down`) or release on the view.
    virtual void ObjectMouseButton(LayoutObjectView& view, Quarn::CoordPoint point, bool down) = 0;
    virtual void BeginObjectDrag(Quarn::CoordPoint point) = 0;
    /// One drag step from where the press was to where the pointer is.
    virtual void HandleObjectDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) = 0;
    virtual void EndObjectDrag() = 0;
    /// Whether the delegate drags the selected object out as data itself.
    virtual bool DragSelectedObject(LayoutObjectView& view, const ViewEvent& event) = 0;
    virtual bool ProvideDragData(uint32_t flavor, void* data) = 0;
};
