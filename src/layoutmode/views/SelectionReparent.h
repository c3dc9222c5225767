#pragma once

#include <cstddef>
#include <vector>

namespace Quarn {
class LayoutObject;
class LayoutObjectStore;
} // namespace Quarn

/// What putting moved objects into the containers they now lie over did.
struct ReparentOutcome {
    /// Some object left its container or joined another.
    bool changed{false};
    /// Some object stayed in the popover it lay in.
    bool stayedInPopover{false};
    /// Some objects left a popover while others stayed or joined one: a
    /// selection may not mix the inside of a popover with the outside.
    bool mixedPopover{false};
};

/// Moved objects change containers by where they now lie. An object in a
/// portal's first row (a point of slack right and below), a shown panel or
/// the open popover (a point of slack round it) stays; one that sticks out
/// of it, or that it no longer takes, goes to the layout itself. Then each
/// object joins the topmost portal, shown panel or open popover that holds it
/// whole and takes it, unless that container is selected, lies in a group or
/// in a panel not shown, or the object itself lies hidden. Objects keep
/// their bounds (the layout's coordinates). `objects` are the moved objects
/// whose containers are not moved with them.
ReparentOutcome ReparentObjects(Quarn::LayoutObjectStore& store, const std::vector<Quarn::LayoutObject*>& objects);
