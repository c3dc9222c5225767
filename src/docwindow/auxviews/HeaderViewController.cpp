#include "docwindow/auxviews/HeaderViewController.h"

#include "docwindow/OVDocWindowProxy.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/ScrollView.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {
const Quarn::OVLayout* LayoutOf(const Quarn::OVWindowModel* window) {
    return window ? window->GetLayout() : nullptr;
}
} // namespace

HeaderViewController::HeaderViewController(OVDocWindowProxy* proxy)
    : AuxRulerViewController(proxy, [] {
          auto* view = new CVAuxRulerView;
          view->Init(true);
          return view;
      }()) {}

bool HeaderViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewHeader(*window);
}

CoordRect HeaderViewController::BesideGutter(const CoordRect& rect) const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (!window || !ShouldDisplayMultiRowViewGutter(*window)) return rect;
    const Coord gutter = GetProxy()->GetGutterWidth();
    return {rect.x + gutter, rect.y, rect.width - gutter, rect.height};
}

void HeaderViewController::LayoutInRect(const CoordRect& contentRect) {
    const CoordRect rect = BesideGutter(contentRect);
    if (!IsShown()) {
        SetContainerFrame(rect, 1, 1);
        return;
    }
    SetContainerFrame(rect, rect.width, GetBandHeight());
}

Coord HeaderViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    return layout ? layout->GetHeaderHeight() * GetScaleFactor() : 0;
}

bool FooterViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window && ShouldDisplayMultiRowViewFooter(*window);
}

Coord FooterViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    return layout ? layout->GetFooterHeight() * GetScaleFactor() : 0;
}

bool NavPartViewController::IsShown() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (!window) return false;
    return mTop ? ShouldDisplayMultiRowViewTopNavigation(*window)
                : ShouldDisplayMultiRowViewBottomNavigation(*window);
}

Coord NavPartViewController::GetBandHeight() const {
    const Quarn::OVLayout* layout = LayoutOf(GetWindowModel());
    if (!layout) return 0;
    const Coord height = mTop ? layout->GetTopNavPartHeight() : layout->GetBottomNavPartHeight();
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? Coord(std::min<double>(height, scrollView->GetFrame().height)) : height;
}
