#pragma once

#include "basekit/Coord.h"

struct ViewEvent;

/// A view that may take mouse events aimed at views inside it (a group of
/// buttons that acts as one): the view system hands such an event to the
/// nearest view on the target's way up that claims it.
class IEventPriorityView {
public:
    virtual ~IEventPriorityView() = default;
    /// Whether the view takes the event (none: any event) at the point, in
    /// the view's coordinates.
    virtual bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) = 0;
};
