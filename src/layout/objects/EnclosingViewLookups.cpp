/*
 * Finds the nearest enclosing view of a wanted type by climbing from a starting view, through
 * owners for portals and their rows, and through visual parents for popovers.
 */
#include "layout/objects/EnclosingViewLookups.h"

#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "viewkit/ViewCast.h"

namespace {

// The innermost match wins, so inside nested portals the inner one is found; a null start gives
// null.
template <class Wanted> Wanted* FindThroughOwners(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* found = ViewCast<Wanted>(v)) return found;
    return nullptr;
}

} // namespace

PortalRowView* FindEnclosingPortalRowView(IView* view) {
    return FindThroughOwners<PortalRowView>(view);
}

PortalLayoutObjectView* FindEnclosingPortalView(IView* view) {
    return FindThroughOwners<PortalLayoutObjectView>(view);
}

PopoverLayoutObjectView* FindEnclosingPopoverView(IView* view) {
    for (IView* v = view; v; v = v->GetParent())
        if (auto* popover = dynamic_cast<PopoverLayoutObjectView*>(v)) return popover;
    return nullptr;
}
