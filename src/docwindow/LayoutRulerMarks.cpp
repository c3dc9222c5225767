/*
 * Sets or clears the tracking marks of a document window's two rulers, after one shared test finds
 * the scroller whose rulers may carry them.
 */
#include "docwindow/LayoutRulerMarks.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "ovengine/DataEntryView.h"
#include "ui/dialogs/AppUIState.h"

namespace {

ScrollerViewController* MarkingScroller(OVDocWindow& window) {
    if (!IsApplicationActive() || window.GetUserMode() != Quarn::DataEntryView::kLayoutMode ||
        !window.HasFlag(OVDocWindow::kLayoutRulersFlag))
        return nullptr;
    // The scroller itself may be null, so the callers' single check covers a refused window and a
    // missing scroller alike.
    return window.GetScrollerViewController();
}

} // namespace

void ShowLayoutRulerMarks(OVDocWindow& window, const Quarn::CoordRect& rect) {
    ScrollerViewController* scroller = MarkingScroller(window);
    if (!scroller) return;
    RulerViewController* horizontal = scroller->GetHorizontalRulerController();
    // A rectangle with x 40 and width 120 gives this ruler 40 and 120: the second number is a
    // length, not the right edge.
    horizontal->SetShowsTrackingMarks(true);
    horizontal->SetTrackingMarks(double(rect.x), double(rect.width));
    RulerViewController* vertical = scroller->GetVerticalRulerController();
    vertical->SetShowsTrackingMarks(true);
    vertical->SetTrackingMarks(double(rect.y), double(rect.height));
}

void HideLayoutRulerMarks(OVDocWindow& window) {
    ScrollerViewController* scroller = MarkingScroller(window);
    if (!scroller) return;
    scroller->GetHorizontalRulerController()->SetShowsTrackingMarks(false);
    scroller->GetVerticalRulerController()->SetShowsTrackingMarks(false);
}
