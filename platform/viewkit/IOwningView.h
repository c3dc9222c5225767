#pragma once

#include "viewkit/Forward.h"

/// Implemented by a view that is shown away from the view it belongs to: a
/// popover's content, a portal's rows, a panel's object container. Walks up the
/// tree (IView::GetOwnerOrParent) go to the owner instead of the visual parent.
class IOwningView {
public:
    virtual ~IOwningView() = default;
    /// The view this one belongs to; null falls back to the parent.
    virtual IView* GetOwner() const = 0;
};
