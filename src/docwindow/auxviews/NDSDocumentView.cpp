#include "docwindow/auxviews/NDSDocumentView.h"

#include "docwindow/controllers/DocViewController.h"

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
    const Quarn::Coord pad = std::min<double>(kScrollMargin, std::max<double>(0, visible.width - rect.width));
    if (rect.x < visible.x) {
        rect.x -= pad;
        rect.width += pad;
    } else if (rect.Right() > visible.Right()) {
        rect.width += pad;
    }
}
