/*
 * Connects the view that a window scrolls to its controller, pads rectangles scrolled into view
 * sideways, and ends layout-mode typing on a press beside the layout.
 */
#include "docwindow/auxviews/NDSDocumentView.h"

#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

void CVNDSBridgeDocView::SetController(OVContentViewController* controller) {
    SetTextInputTarget(controller ? controller->GetProxy() : nullptr, controller);
}

void NDSDocumentView::SetController(DocViewController* controller) {
    mController = controller;
    CVNDSBridgeDocView::SetController(controller);
}

void NDSDocumentView::AdjustScrollRectOfDescendent(Quarn::CoordRect& rect, const Quarn::CoordRect& visible,
                                                   IView*) {
    // The margin shrinks to the spare width, so the widened rectangle still fits: a rectangle 190
    // wide in a visible width of 200 gets 10 instead of 26, and one wider than the visible part
    // gets 0.
    const Quarn::Coord pad = std::min<double>(kScrollMargin, std::max<double>(0, visible.width - rect.width));
    if (rect.x < visible.x) {
        rect.x -= pad;
        rect.width += pad;
    } else if (rect.Right() > visible.Right()) {
        rect.width += pad;
    }
}

bool NDSDocumentView::OnMouseDown(const ViewEvent& event) {
    // Only a press on this view itself: one on the layout reaches the layout.
    if (event.target == ID() && mController)
        if (ProLayoutViewController* layout = mController->GetLayoutViewController())
            layout->EndTextEditing();
    return CVNDSBridgeDocView::OnMouseDown(event);
}
