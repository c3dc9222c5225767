/*
 * Shows one document view as a child and scrolls it by moving its own bounds origin, leaving the
 * child's frame alone. The child is looked up by id at each use, and a change of size is passed on
 * to the scroll view that holds this content.
 */
#include "viewkit/CVScrollableContent.h"

#include "viewkit/ScrollView.h"

void CVScrollableContent::Init(IView* documentView, IScrollViewDelegate* delegate, bool flag) {
    mDelegate = delegate;
    mInitFlag = flag;
    SetDocumentView(documentView);
}

IView* CVScrollableContent::GetDocumentView() const {
    IView* document = ViewByIDIfExists(mDocumentViewID);
    return document && document->GetParent() == this ? document : nullptr;
}

void CVScrollableContent::SetDocumentView(IView* view) {
    // The old view must be looked up before the id is overwritten; setting the same view again
    // leaves it in place.
    if (IView* old = GetDocumentView(); old && old != view) old->RemoveFromParent();
    mDocumentViewID = view ? view->ID() : kNullViewID;
    if (view && view->GetParent() != this) AddChild(view);
}

void CVScrollableContent::ScrollToPoint(Quarn::CoordPoint position, bool redisplay) {
    if (GetBounds().Origin() == position) return;
    SetBoundsOrigin(position);
    if (redisplay) NeedsDisplay(false);
}

void CVScrollableContent::SetFrame(const Quarn::CoordRect& frame) {
    // Compared before the base class stores the new frame; a mere move is not reported.
    const bool resized = !(frame.Size() == GetFrame().Size());
    CVComposite::SetFrame(frame);
    auto* scrollView = dynamic_cast<ScrollView*>(GetParent());
    if (resized && scrollView && scrollView->GetContentView() == this) scrollView->ContentFrameChanged();
}
