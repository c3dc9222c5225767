#pragma once

#include "viewkit/CVComposite.h"

/// Shows part of a document view through a content view that fills the scroll
/// view. The document view's frame and bounds are both the document bounds, so
/// document coordinates are the content view's: a scroll position is the
/// document point shown at the top-left, and scrolling moves the content view's
/// bounds origin. Positions stay within the document; a document smaller than
/// the view stays at its top-left.
///
/// The content and document views are children, found again by id, so that one
/// taken out of the tree by someone else is simply gone.
class ScrollView : public CVComposite {
public:
    ScrollView();

    using IView::SetFrame;
    void SetFrame(const Quarn::CoordRect& frame) override;

    IView* GetContentView() const;
    IView* GetDocumentView() const;
    /// Replaces the document view (null: none); the content view retains it.
    void SetDocumentView(IView* view);

    const Quarn::CoordRect& GetDocumentBounds() const { return mDocumentBounds; }
    /// Moves the scroll position back into the new document when it falls outside.
    void SetDocumentBounds(const Quarn::CoordRect& bounds);

    Quarn::CoordPoint GetCurScrollPos() const { return mScrollPos; }
    Quarn::CoordPoint GetMinScrollPos() const { return mDocumentBounds.Origin(); }
    Quarn::CoordPoint GetMaxScrollPos() const;
    /// `redisplay` false leaves the redrawing to a caller that rebuilds the document anyway.
    void ScrollTo(Quarn::CoordPoint position, bool redisplay = true);
    void Scroll(Quarn::CoordPoint delta, bool redisplay = true);
    /// The part of the document's coordinate space shown, the scroll view's size
    /// at the scroll position (it may reach past a small document).
    Quarn::CoordRect GetVisibleDocumentRect() const;

private:
    Quarn::CoordPoint Clamp(Quarn::CoordPoint position) const;
    void ApplyScrollPos(Quarn::CoordPoint position, bool redisplay);

    ViewID mContentViewID{kNullViewID};
    ViewID mDocumentViewID{kNullViewID};
    Quarn::CoordRect mDocumentBounds;
    Quarn::CoordPoint mScrollPos;
};
