/*
 * Passes a rectangle on to the controller's view, if it has one.
 */
#include "platkit/XIViewController.h"

#include "viewkit/IView.h"

void XBaseViewController::InvalRectRelativeToView(const Quarn::CoordRect& rect) {
    if (IView* view = GetView()) view->NeedsDisplayInRect(rect, true);
}
