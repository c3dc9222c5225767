#pragma once

/// Implemented by the views of a layout that take the layout view's mouse
/// events for themselves (the layout view and its event-handling parts).
class ILayoutViewEventTarget {
public:
    virtual ~ILayoutViewEventTarget() = default;
};
