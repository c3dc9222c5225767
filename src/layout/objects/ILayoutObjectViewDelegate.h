#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <optional>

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
    /// Opens the window's layout for changes; false when it cannot be.
    virtual bool ReloadLayout() = 0;
    /// Adds the view to the selection, with `clearFirst` after emptying it.
    /// Refuses a view without an object, or whose object lies in a group
    /// unless `force`, and whatever the selection's popover rules keep out;
    /// false when refused.
    virtual bool SelectView(LayoutObjectView& view, bool clearFirst, bool force) = 0;
    virtual void DeselectView(LayoutObjectView& view) = 0;
    /// Whether the view is in the selection now (its object may stay selected
    /// after its views were rebuilt while the new views are not).
    virtual bool IsViewSelected(const LayoutObjectView& view) const = 0;
    /// A selected object's frame changed.
    virtual bool SelectionFrameChanged() = 0;
    virtual void RefreshSelection() = 0;
    virtual void RefreshSelectionDisplay() = 0;
    /// The style state picked for editing the selected object.
    virtual Quarn::OVStyle::State GetSelectedObjectState(const Quarn::LayoutObject& object) = 0;
    /// Whether the look picked for editing the selected objects is the
    /// component (in the state, when one is given), so that their views show
    /// it while it is edited.
    virtual bool PreviewsLook(Quarn::OVStyle::Component component, std::optional<Quarn::OVStyle::State> state) = 0;
    /// The part of the selected objects the inspector styles (a dot, a panel, the whole).
    virtual Quarn::OVStyle::Component GetObjectSubComponent() const = 0;
    /// A primary-button press (`down`) or release on the view.
    virtual void ObjectMouseButton(LayoutObjectView& view, Quarn::CoordPoint point, bool down) = 0;
    virtual void BeginMove(Quarn::CoordPoint point) = 0;
    /// One drag step from where the press was to where the pointer is.
    virtual void TrackMove(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) = 0;
    virtual void EndMove() = 0;
    /// Whether the delegate drags the selected object out as data itself.
    virtual bool DragSelectedObject(LayoutObjectView& view, const ViewEvent& event) = 0;
    virtual bool ProvideDragData(uint32_t flavor, void* data) = 0;
};
