#pragma once

class IView;
class LayoutView;
class PopoverLayoutObjectView;
class PortalLayoutObjectView;
class PortalRowView;

// Walks up from a view, the view itself first; none when nothing is found.
// All but the popover walk go to an owning view's owner (IOwningView) rather
// than its visual parent, so that a popover's content or a portal's rows
// count as lying inside what owns them.

/// Defined beside the layout view itself.
LayoutView* FindEnclosingLayoutView(IView* view);
PortalRowView* FindEnclosingPortalRowView(IView* view);
PortalLayoutObjectView* FindEnclosingPortalView(IView* view);
/// Parents only: a view a popover merely owns does not lie in it.
PopoverLayoutObjectView* FindEnclosingPopoverView(IView* view);
