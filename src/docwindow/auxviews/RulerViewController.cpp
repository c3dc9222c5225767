#include "docwindow/auxviews/RulerViewController.h"

#include "docwindow/OVDocWindowProxy.h"

RulerViewController::RulerViewController(OVDocWindowProxy* proxy, bool horizontal)
    : AuxRulerViewController(proxy,
                             [] {
                                 auto* view = new CVAuxRulerView;
                                 view->Init(true);
                                 return view;
                             }()),
      mHorizontal(horizontal) {}

void RulerViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    mLastContentRect = contentRect;
    if (!mHorizontal) {
        SetContainerFrame(contentRect, kThickness, contentRect.height);
        return;
    }
    Quarn::CoordRect rect = contentRect;
    // With the layout rulers on the vertical ruler takes the corner.
    if (GetProxy() && GetProxy()->AreLayoutRulersShown()) rect.SetLeft(rect.x + kThickness);
    SetContainerFrame(rect, rect.width, kThickness);
}

bool RulerViewController::UpdateLayout() {
    if (!IsAttached()) return false;
    LayoutInRect(mLastContentRect);
    return true;
}

void RulerViewController::Redraw() {
    if (CVAuxRulerView* view = GetAuxView()) view->NeedsDisplay(true);
}
