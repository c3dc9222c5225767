/*
 * Sizes the view behind a window's content and decides when it shows. The view is made once, at
 * construction; DocViewController then reads IsShown to attach or detach it, and LayoutInRect fits
 * its container to what the multi-row gutter or, failing that, the document's content origin
 * leaves free.
 */
#include "docwindow/controllers/BackgroundViewController.h"

#include "docwindow/OVDocWindowProxy.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/controllers/DocViewController.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/ScrollView.h"

BackgroundViewController::BackgroundViewController(OVDocWindowProxy* proxy)
    : AuxRulerViewController(proxy, [] {
          auto* view = new CVAuxRulerView;
          view->Init(true);
          return view;
      }()) {}

bool BackgroundViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && window->GetUserMode() <= Quarn::DataEntryView::kLayoutMode;
}

void BackgroundViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    Quarn::CoordRect rect = contentRect;
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (window && ShouldDisplayMultiRowViewGutter(*window)) {
        rect.SetLeft(GetProxy()->GetGutterWidth());
    } else if (const ScrollView* scrollView = GetScrollView()) {
        auto* document = dynamic_cast<NDSDocumentView*>(scrollView->GetDocumentView());
        if (DocViewController* controller = document ? document->GetController() : nullptr) {
            const Quarn::CoordPoint origin = controller->GetContentOrigin();
            // The far edges stay put: {0, 0, 800, 600} with an origin of (20, 30) becomes {20, 30,
            // 780, 570}.
            rect = {rect.x + origin.x, rect.y + origin.y, rect.width - origin.x, rect.height - origin.y};
        }
    }
    SetContainerFrame(rect, rect.width, rect.height);
}
