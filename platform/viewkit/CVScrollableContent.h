#pragma once

#include "viewkit/CVComposite.h"

class IScrollViewDelegate;

/// The view that shows a document view and scrolls it: its bounds origin is the
/// document point at its top-left. A ScrollView's content view is one; a view
/// that follows another's scrolling (a ruler beside a document) uses one alone.
/// The document view is a child, found again by id, so one taken out of the
/// tree by someone else is simply gone.
class CVScrollableContent : public CVComposite {
public:
    /// Takes the document view as its child (null: none) and keeps the delegate
    /// and the flag for the scroll view's owner; neither changes what it does here.
    void Init(IView* documentView, IScrollViewDelegate* delegate, bool flag);

    IView* GetDocumentView() const;
    /// Replaces the document view (null: none); the content retains it.
    void SetDocumentView(IView* view);
    IScrollViewDelegate* GetDelegate() const { return mDelegate; }
    bool GetInitFlag() const { return mInitFlag; }

    Quarn::CoordPoint GetScrollPosition() const { return GetBounds().Origin(); }
    using IView::SetFrame;
    /// A scroll view's content tells it, so that its position stays in the document.
    void SetFrame(const Quarn::CoordRect& frame) override;
    /// Shows the document point at the top-left; `redisplay` false leaves the
    /// redrawing to the caller.
    void ScrollToPoint(Quarn::CoordPoint position, bool redisplay = true);

private:
    ViewID mDocumentViewID{kNullViewID};
    IScrollViewDelegate* mDelegate{nullptr};
    bool mInitFlag{false};
};
