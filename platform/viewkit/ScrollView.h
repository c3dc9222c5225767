#pragma once

#include "viewkit/CVComposite.h"
#include "viewkit/IViewScroller.h"

#include <unordered_map>

class CVScrollableContent;
class IScrollViewDelegate;

/// Shows part of a document view through a content view (a CVScrollableContent)
/// that fills the scroll view, less what its owner lays around it. The
/// document view's frame is the document bounds, in the content view's
/// coordinates: a scroll position is the content point shown at the top-left,
/// and scrolling moves the content view's bounds origin. A document view that
/// scales its own content (a zoomed layout) is placed so that its point p
/// shows at content point p x scale. Positions stay within the document; a
/// document smaller than the content view stays at its top-left.
///
/// The content and document views are children, found again by id, so that one
/// taken out of the tree by someone else is simply gone.
///
/// A child of the document view that floats (IView::GetFloatingViewOption)
/// keeps its place in the visible area along its axes: where its owner frames
/// it is where it shows while the document is at its start, and the scroll
/// view moves it along as the document scrolls. Its subviews go with it.
class ScrollView : public CVComposite {
public:
    enum Axis { kHorizontal = 0, kVertical = 1 };

    /// The scroll view's own scroller of one axis, in document units. It follows
    /// every change of position, document bounds and size; setting its value scrolls.
    class AxisScroller final : public IViewScroller {
    public:
        AxisScroller(ScrollView& owner, Axis axis) : mOwner(owner), mAxis(axis) {}

        double GetValue() const override;
        void SetValue(double value) override;
        double GetKnobProportion() const override;
        /// The proportion follows the document; a caller's value is not kept.
        void SetKnobProportion(double) override {}

        Quarn::Coord GetMinimum() const { return mMinimum; }
        Quarn::Coord GetMaximum() const { return mMaximum; }
        Quarn::Coord GetCurrent() const { return mCurrent; }
        /// The visible extent: the content view's size along the axis.
        Quarn::Coord GetPageSize() const { return mPageSize; }

    private:
        friend class ScrollView;
        ScrollView& mOwner;
        Axis mAxis;
        Quarn::Coord mMinimum;
        Quarn::Coord mMaximum;
        Quarn::Coord mCurrent;
        Quarn::Coord mPageSize;
        Quarn::Coord mDocumentExtent;
    };

    ScrollView();
    ScrollView(const ScrollView&) = delete;
    ScrollView& operator=(const ScrollView&) = delete;

    using IView::SetFrame;
    void SetFrame(const Quarn::CoordRect& frame) override;

    /// The owner, told of every change of the scroll position and of every
    /// resize (after which it lays out the content); none. An owner that
    /// makes scroll bars of its own for the scroll view's edges
    /// (IScrollViewDelegate::CreateNativeScroller) is asked for them here, once.
    void SetDelegate(IScrollViewDelegate* delegate);
    IScrollViewDelegate* GetDelegate() const { return mDelegate; }

    CVScrollableContent* GetContentView() const;
    IView* GetDocumentView() const;
    /// Replaces the document view (null: none); the content view retains it.
    void SetDocumentView(IView* view);

    const Quarn::CoordRect& GetDocumentBounds() const { return mDocumentBounds; }
    /// Moves the scroll position back into the new document when it falls outside.
    void SetDocumentBounds(const Quarn::CoordRect& bounds);
    /// Places the document view again after its scale changed.
    void DocumentTransformChanged();
    /// The content view was resized: the position stays within the document.
    void ContentFrameChanged();

    Quarn::CoordPoint GetCurScrollPos() const { return mScrollPos; }
    Quarn::CoordPoint GetMinScrollPos() const { return mDocumentBounds.Origin(); }
    Quarn::CoordPoint GetMaxScrollPos() const;
    /// `redisplay` false leaves the redrawing to a caller that rebuilds the document anyway.
    void ScrollTo(Quarn::CoordPoint position, bool redisplay = true);
    void Scroll(Quarn::CoordPoint delta, bool redisplay = true);
    /// The part of the document's coordinate space shown, the content view's
    /// size at the scroll position (it may reach past a small document).
    Quarn::CoordRect GetVisibleDocumentRect() const;

    /// Set while the user drags the view along (a scroll bar's thumb): work
    /// that follows the position waits for the drag to end.
    void SetScrollingInteractively(bool on) { mScrollingInteractively = on; }
    bool IsScrollingInteractively() const { return mScrollingInteractively; }

    AxisScroller& GetScroller(Axis axis) { return axis == kHorizontal ? mHorizontal : mVertical; }
    const AxisScroller& GetScroller(Axis axis) const { return axis == kHorizontal ? mHorizontal : mVertical; }

    /// A scroller its owner draws (a scroll bar beside the content) stands for
    /// the axis too: it follows every change as the own one does. It is held
    /// by its view's id, so that one whose view is gone is simply no more;
    /// null lets it go.
    void SetScroller(Axis axis, IViewScroller* scroller);
    IViewScroller* GetAttachedScroller(Axis axis) const;
    /// The scroll bar the delegate made for the edge of an axis (the right
    /// edge for the vertical one, the bottom for the horizontal); none.
    IViewScroller* GetNativeScroller(Axis axis) const;
    /// Lays the delegate's scroll bars along the right and bottom edges, the
    /// horizontal one from the delegate's left inset, and the square where
    /// they meet; done at each change of the frame.
    void TileNativeScrollers();
    /// What an attached scroller asks for, by scroller part: 0 a line towards
    /// the end, 1 a line towards the start, 2 a page towards the end, 3 a page
    /// towards the start, 4 the scroller's value. A line is the delegate's
    /// line amount, a page the shown size less the delegate's page overlap.
    enum ScrollerPart : int32_t { kLineForward = 0, kLineBack = 1, kPageForward = 2, kPageBack = 3, kToValue = 4 };
    void ScrollWithScroller(IViewScroller& scroller, int32_t scrollerPart);

private:
    Quarn::CoordPoint Clamp(Quarn::CoordPoint position) const;
    Quarn::CoordSize GetShownSize() const;
    void PlaceDocumentView(IView& document) const;
    void ApplyScrollPos(Quarn::CoordPoint position, bool redisplay);
    void UpdateScrollers();
    /// Per floating view, the shift given to it and the frame it was left
    /// with: a frame its owner changed since is its new place at the start.
    struct FloatingPlace {
        Quarn::CoordPoint shift;
        Quarn::CoordRect frame;
    };
    /// Moves the floating views of the document by how far it is scrolled.
    void PlaceFloatingViews();
    void PlaceFloatingView(IView& view, const IView& content, std::unordered_map<ViewID, FloatingPlace>& placed);

    ViewID mContentViewID{kNullViewID};
    IScrollViewDelegate* mDelegate{nullptr};
    Quarn::CoordRect mDocumentBounds;
    Quarn::CoordPoint mScrollPos;
    AxisScroller mHorizontal{*this, kHorizontal};
    AxisScroller mVertical{*this, kVertical};
    bool mScrollingInteractively{false};
    ViewID mAttached[2]{kNullViewID, kNullViewID};
    ViewID mNative[2]{kNullViewID, kNullViewID};
    ViewID mCornerID{kNullViewID};
    std::unordered_map<ViewID, FloatingPlace> mFloating;
};
