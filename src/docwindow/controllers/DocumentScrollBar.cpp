#include "docwindow/controllers/DocumentScrollBar.h"

#include "viewkit/IScrollViewDelegate.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"

DocumentScrollBar::DocumentScrollBar(Quarn::OVWindowModel* window, bool horizontal) : ScrollBar(window) {
    Init();
    SetVertical(!horizontal);
    AddActionCallback([](ActionControlView& control, int32_t part) {
        static_cast<DocumentScrollBar&>(control).Scroll(part);
    });
}

ScrollView* DocumentScrollBar::GetScrollView() const {
    return dynamic_cast<ScrollView*>(GetParent());
}

void DocumentScrollBar::Scroll(int32_t part) {
    ScrollView* scrollView = GetScrollView();
    if (!scrollView) return;
    // A window that may not scroll now (a script runs, a dialog is up) keeps its place.
    if (IScrollViewDelegate* delegate = scrollView->GetDelegate(); delegate && !delegate->CanScroll()) return;
    // The bar's parts (1 end arrow, 2 start arrow, 3 and 4 the page areas
    // after and before the thumb, 5 the thumb) are the scroller's steps 0 to 4.
    if (part == kThumb) scrollView->SetScrollingInteractively(true);
    const int32_t step = part >= kEndArrow && part <= kPageBefore ? part - 1 : ScrollView::kToValue;
    scrollView->ScrollWithScroller(*this, step);
}

bool DocumentScrollBar::OnMouseUp(const ViewEvent& event) {
    const bool handled = ScrollBar::OnMouseUp(event);
    ScrollView* scrollView = GetScrollView();
    if (scrollView && scrollView->IsScrollingInteractively()) {
        // The drag is over: what waited for it is done now.
        scrollView->SetScrollingInteractively(false);
        if (IScrollViewDelegate* delegate = scrollView->GetDelegate()) delegate->ScrollPositionChanged();
    }
    return handled;
}
