#include "viewkit/ScrollView.h"

#include <algorithm>

using Quarn::CoordPoint;
using Quarn::CoordRect;

ScrollView::ScrollView() {
    auto* content = new CVComposite;
    mContentViewID = content->ID();
    AddChild(content);
    // The scroll view's reference is the one that keeps it.
    content->Release();
}

IView* ScrollView::GetContentView() const {
    IView* content = ViewByIDIfExists(mContentViewID);
    return content && content->GetParent() == this ? content : nullptr;
}

IView* ScrollView::GetDocumentView() const {
    IView* document = ViewByIDIfExists(mDocumentViewID);
    IView* content = GetContentView();
    return document && content && document->GetParent() == content ? document : nullptr;
}

void ScrollView::SetFrame(const CoordRect& frame) {
    IView::SetFrame(frame);
    if (IView* content = GetContentView()) content->SetFrame({0, 0, frame.width, frame.height});
    ApplyScrollPos(Clamp(mScrollPos), true);
}

void ScrollView::SetDocumentView(IView* view) {
    IView* content = GetContentView();
    if (!content) return;
    if (IView* old = GetDocumentView(); old && old != view) old->RemoveFromParent();
    mDocumentViewID = view ? view->ID() : kNullViewID;
    if (!view) return;
    content->AddChild(view);
    view->SetFrame(mDocumentBounds);
    view->SetBoundsOrigin(mDocumentBounds.Origin());
}

void ScrollView::SetDocumentBounds(const CoordRect& bounds) {
    if (bounds == mDocumentBounds) return;
    mDocumentBounds = bounds;
    if (IView* document = GetDocumentView()) {
        document->SetFrame(bounds);
        document->SetBoundsOrigin(bounds.Origin());
        document->NeedsDisplay(false);
    }
    ApplyScrollPos(Clamp(mScrollPos), true);
}

CoordPoint ScrollView::GetMaxScrollPos() const {
    const CoordRect frame = GetFrame();
    return {std::max<double>(mDocumentBounds.x, mDocumentBounds.Right() - frame.width),
            std::max<double>(mDocumentBounds.y, mDocumentBounds.Bottom() - frame.height)};
}

CoordPoint ScrollView::Clamp(CoordPoint position) const {
    const CoordPoint low = GetMinScrollPos(), high = GetMaxScrollPos();
    return {std::clamp<double>(position.x, low.x, high.x), std::clamp<double>(position.y, low.y, high.y)};
}

void ScrollView::ScrollTo(CoordPoint position, bool redisplay) {
    ApplyScrollPos(Clamp(position), redisplay);
}

void ScrollView::Scroll(CoordPoint delta, bool redisplay) {
    ScrollTo({mScrollPos.x + delta.x, mScrollPos.y + delta.y}, redisplay);
}

void ScrollView::ApplyScrollPos(CoordPoint position, bool redisplay) {
    IView* content = GetContentView();
    const bool moved = !(position == mScrollPos) || (content && !(content->GetBounds().Origin() == position));
    mScrollPos = position;
    if (!content || !moved) return;
    content->SetBoundsOrigin(position);
    if (redisplay) content->NeedsDisplay(false);
}

CoordRect ScrollView::GetVisibleDocumentRect() const {
    const CoordRect frame = GetFrame();
    return {mScrollPos.x, mScrollPos.y, frame.width, frame.height};
}
