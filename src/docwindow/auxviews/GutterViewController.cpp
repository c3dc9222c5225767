#include "docwindow/auxviews/GutterViewController.h"

#include "docwindow/OVDocWindowProxy.h"
#include "ovengine/OVWindowModel.h"

GutterViewController::GutterViewController(OVDocWindowProxy* proxy)
    : AuxRulerViewController(proxy, [] {
          auto* view = new CVAuxRulerView;
          view->Init(true);
          return view;
      }()) {}

bool GutterViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewGutter(*window);
}

void GutterViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    SetContainerFrame(contentRect, GetProxy() ? GetProxy()->GetGutterWidth() : Quarn::Coord{0},
                      contentRect.height);
}

void GutterViewController::UpdateCells() {
    // The gutter draws no cells of its own yet: there is nothing to lay out beside the rows.
}
