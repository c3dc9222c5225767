#pragma once

struct ViewEvent;

/// A view that may take events itself while an object is active, instead of
/// having the active object committed first.
class IActiveObjectViewEventTarget {
public:
    virtual ~IActiveObjectViewEventTarget() = default;
    /// True when the target takes the event itself.
    virtual bool AcceptsActiveObjectEvent(const ViewEvent& event) = 0;
};
