/*
 * Scrolls a document inside a content view and keeps the position, the scroll bars and the
 * floating views in step. Requests to move, resizes and new document bounds are clamped to the
 * range and end in ApplyScrollPos, which stores the position, feeds the bars, scrolls the content,
 * shifts the floating views and then tells the delegate. Positions and document bounds are in the
 * content's units, with any zoom already in them. The content, bars and corner are remembered by
 * ID and looked up at each use, so one that has gone is found as null and passed over.
 */
#include "viewkit/ScrollView.h"

#include "viewkit/CVScrollableContent.h"
#include "viewkit/IScrollViewDelegate.h"

#include "viewkit/IGraphics.h"

#include <algorithm>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// The square where the two scroll bars of the edges meet: painted as the
// bars' face, so that no part of the window is left undrawn.
class ScrollerCorner final : public BaseView {
public:
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        // The face is painted first and the two black lines over it; the other way round the face
        // would cover them.
        const CoordRect bounds = GetBounds();
        graphics.SetFillColor(kFace);
        graphics.FillRect(bounds);
        // The bars' left and top lines go on through the corner.
        graphics.SetFillColor(igColor::kBlack);
        graphics.FillRect({bounds.x, bounds.y, 1, bounds.height});
        graphics.FillRect({bounds.x, bounds.y, bounds.width, 1});
    }

private:
    static constexpr igColor kFace{0.75f, 0.75f, 0.75f, 1};
};

} // namespace

ScrollView::ScrollView() {
    auto* content = new CVScrollableContent;
    mContentViewID = content->ID();
    AddChild(content);
    // The scroll view's reference is the one that keeps it.
    content->Release();
}

CVScrollableContent* ScrollView::GetContentView() const {
    auto* content = dynamic_cast<CVScrollableContent*>(ViewByIDIfExists(mContentViewID));
    // A view that still exists but was moved to another parent does not count as the content.
    // Callers take null as nothing to do.
    return content && content->GetParent() == this ? content : nullptr;
}

IView* ScrollView::GetDocumentView() const {
    CVScrollableContent* content = GetContentView();
    return content ? content->GetDocumentView() : nullptr;
}

void ScrollView::SetDelegate(IScrollViewDelegate* delegate) {
    mDelegate = delegate;
    // Clearing the delegate leaves the bars already made where they are.
    if (!delegate) return;
    bool made = false;
    for (const Axis axis : {kHorizontal, kVertical}) {
        // An axis that has its bar is not asked for again, so a second delegate does not add
        // another set.
        if (mNative[axis] != kNullViewID) continue;
        IViewScroller* scroller = delegate->CreateNativeScroller(this, axis == kHorizontal);
        IView* view = scroller ? scroller->GetView() : nullptr;
        // A delegate may decline an axis. The axis then stays without a bar and is asked for again
        // at the next SetDelegate.
        if (!view) continue;
        AddChild(view);
        mNative[axis] = view->ID();
        // Attached as well as native: the first lets TileNativeScrollers lay the bar out, the
        // second has UpdateScrollers feed it and ScrollWithScroller accept it.
        mAttached[axis] = view->ID();
        made = true;
    }
    if (!made) return;
    // The corner is needed only where two bars can meet, and it is made once.
    if (GetNativeScroller(kHorizontal) && GetNativeScroller(kVertical) && mCornerID == kNullViewID) {
        auto* corner = new ScrollerCorner;
        mCornerID = corner->ID();
        AddChild(corner);
        // The scroll view's reference is the one that keeps it.
        corner->Release();
    }
    TileNativeScrollers();
}

IViewScroller* ScrollView::GetNativeScroller(Axis axis) const {
    if (mNative[axis] == kNullViewID) return nullptr;
    IView* view = ViewByIDIfExists(mNative[axis]);
    return view && view->GetParent() == this ? dynamic_cast<IViewScroller*>(view) : nullptr;
}

void ScrollView::TileNativeScrollers() {
    IViewScroller* vertical = GetNativeScroller(kVertical);
    IViewScroller* horizontal = GetNativeScroller(kHorizontal);
    if (!vertical && !horizontal) return;
    const double width = GetFrame().width, height = GetFrame().height;
    const double size = IViewScroller::GetPlatformPreferredScrollerSize();
    // Overlay bars lie over the content; classic ones take the edges' room.
    const bool legacy = IViewScroller::GetPlatformPreferredScrollerStyle() == IViewScroller::kLegacyStyle;
    // The room each bar leaves for the other at the shared corner. In a 200 by 100 view with
    // classic bars 15 thick, the vertical one gets {185, 0, 15, 85}, the horizontal one {0, 85,
    // 185, 15} and the corner {185, 85, 15, 15}.
    const double across = legacy && vertical && horizontal ? size : 0;
    if (vertical)
        vertical->GetView()->SetFrame({std::max(0.0, width - size), 0, std::min(width, size),
                                       std::max(0.0, height - across)});
    if (horizontal) {
        Quarn::Coord left = 0, top = 0, right = 0, bottom = 0;
        // Only the left inset is used. It is set back to 0 on failure, as the call may have
        // written to it before answering false.
        if (!mDelegate || !mDelegate->GetScrollIndicatorInsets(left, top, right, bottom)) left = 0;
        // An inset wider than the track is cut to it, so the bar's width below cannot turn
        // negative.
        const double start = std::clamp<double>(left, 0.0, std::max(0.0, width - across));
        horizontal->GetView()->SetFrame({start, std::max(0.0, height - size), std::max(0.0, width - across - start),
                                         std::min(height, size)});
    }
    if (IView* corner = ViewByIDIfExists(mCornerID); corner && corner->GetParent() == this) {
        // Overlay bars, or a single bar, leave no square to paint, so the corner is hidden.
        corner->SetVisible(across > 0);
        corner->SetFrame({std::max(0.0, width - across), std::max(0.0, height - across), across, across});
    }
    // The bars lay their thumbs out for their new length.
    UpdateScrollers();
}

void ScrollView::SetFrame(const CoordRect& frame) {
    // Compared before the base class takes the new frame, since GetFrame answers the new one
    // afterwards.
    const bool resized = !(frame.Size() == GetFrame().Size());
    IView::SetFrame(frame);
    if (IView* content = GetContentView()) content->SetFrame({0, 0, frame.width, frame.height});
    TileNativeScrollers();
    // A larger view shortens the range. With a document 300 high starting at 0, a view growing
    // from 100 to 150 lowers the furthest position from 200 to 150, and a view scrolled to the end
    // has to follow.
    ApplyScrollPos(Clamp(mScrollPos), true);
    // The owner lays its bands and scroll bars out in the new size.
    if (resized && mDelegate) mDelegate->DidResize();
}

void ScrollView::SetDocumentView(IView* view) {
    CVScrollableContent* content = GetContentView();
    if (!content) return;
    content->SetDocumentView(view);
    if (view) PlaceDocumentView(*view);
    PlaceFloatingViews();
}

void ScrollView::PlaceDocumentView(IView& document) const {
    // A zoomed document scales about the content's origin, so that document
    // point p shows at content point p x scale whatever the bounds' origin.
    const ViewAffineTransform& transform = document.GetAffineTransform();
    document.SetFrame(mDocumentBounds);
    // The frame is in content units, the bounds' origin in the document's own, hence the division;
    // the scales must not be 0. With bounds at x 100 and scale 2 the origin is 50, so document
    // point 60 shows at 100 + (60 - 50) x 2 = 120.
    document.SetBoundsOrigin({mDocumentBounds.x / transform.sx, mDocumentBounds.y / transform.sy});
}

void ScrollView::SetDocumentBounds(const CoordRect& bounds) {
    if (bounds == mDocumentBounds) return;
    mDocumentBounds = bounds;
    if (IView* document = GetDocumentView()) {
        PlaceDocumentView(*document);
        document->NeedsDisplay(false);
    }
    // A smaller document may end before the current position, and the bars need the new extent
    // even where the position holds.
    ApplyScrollPos(Clamp(mScrollPos), true);
}

// The document bounds are not rescaled here; only the bounds' origin is worked out anew. The
// floating views follow because their shifts are in the document's units, which change with the
// zoom.
void ScrollView::DocumentTransformChanged() {
    if (IView* document = GetDocumentView()) PlaceDocumentView(*document);
    PlaceFloatingViews();
}

void ScrollView::ContentFrameChanged() {
    // The room shown sets the end of the range, so the position is clamped again whenever the
    // content's frame changes.
    ApplyScrollPos(Clamp(mScrollPos), true);
}

CoordPoint ScrollView::GetMaxScrollPos() const {
    const Quarn::CoordSize shown = GetShownSize();
    // Never less than the document's own origin: a document smaller than the room shown has an
    // empty range and stays put. One 300 wide from 0, with 100 shown, scrolls up to 200.
    return {std::max<double>(mDocumentBounds.x, mDocumentBounds.Right() - shown.width),
            std::max<double>(mDocumentBounds.y, mDocumentBounds.Bottom() - shown.height)};
}

Quarn::CoordSize ScrollView::GetShownSize() const {
    // The bands and scroll bars laid around the content take their room from it.
    const CVScrollableContent* content = GetContentView();
    const CoordRect frame = content ? content->GetFrame() : GetFrame();
    return {frame.width, frame.height};
}

CoordPoint ScrollView::Clamp(CoordPoint position) const {
    const CoordPoint low = GetMinScrollPos(), high = GetMaxScrollPos();
    return {std::clamp<double>(position.x, low.x, high.x), std::clamp<double>(position.y, low.y, high.y)};
}

void ScrollView::ScrollTo(CoordPoint position, bool redisplay) {
    ApplyScrollPos(Clamp(position), redisplay);
}

void ScrollView::Scroll(CoordPoint delta, bool redisplay) {
    // What goes past the range is dropped: from 190 with an end at 200, a step of 40 moves by 10.
    ScrollTo({mScrollPos.x + delta.x, mScrollPos.y + delta.y}, redisplay);
}

// Does not clamp; callers pass a position that is already in range. The steps after the store run
// even when the position is unchanged, because the range, page size or zoom may have changed.
void ScrollView::ApplyScrollPos(CoordPoint position, bool redisplay) {
    const bool moved = !(position == mScrollPos);
    mScrollPos = position;
    UpdateScrollers();
    if (CVScrollableContent* content = GetContentView()) content->ScrollToPoint(position, redisplay);
    PlaceFloatingViews();
    // Told last and only of a real move, so the delegate finds the bars, content and floating
    // views already in place.
    if (moved && mDelegate) mDelegate->ScrollPositionChanged();
}

void ScrollView::PlaceFloatingViews() {
    const CVScrollableContent* content = GetContentView();
    IView* document = content ? content->GetDocumentView() : nullptr;
    // Built beside the old map, which PlaceFloatingView still reads for the shifts given last
    // time.
    std::unordered_map<ViewID, FloatingPlace> placed;
    // Only the document's own children float: this runs at every scroll step,
    // and a walk of the whole document (a form's hundreds of views) would cost
    // each step for views that never float.
    if (document)
        for (IView* child : document->GetChildren()) PlaceFloatingView(*child, *content, placed);
    // Views that left the document, or stopped floating, are forgotten.
    mFloating = std::move(placed);
}

void ScrollView::PlaceFloatingView(IView& view, const IView& content,
                                   std::unordered_map<ViewID, FloatingPlace>& placed) {
    const int32_t option = view.GetFloatingViewOption();
    if (option == 0) return;
    const IView* parent = view.GetParent();
    if (!parent) return;
    // How far the document is scrolled past its start, in the parent's units.
    const CoordPoint start = parent->ConvertPointFromView(mDocumentBounds.Origin(), &content);
    const CoordPoint now = parent->ConvertPointFromView(mScrollPos, &content);
    // By the tests here 1 moves the view sideways, 2 up and down, and 3 both ways.
    const bool sideways = option == 1 || option == 3, upAndDown = option == 2 || option == 3;
    const CoordPoint shift{sideways ? double(now.x) - double(start.x) : 0.0,
                           upAndDown ? double(now.y) - double(start.y) : 0.0};
    FloatingPlace before;
    // The old shift is taken off only if the frame is still the one left here. If someone else has
    // set it since, the new frame counts as the view's unscrolled place and the full shift is
    // added. Normally a view at y 10 goes to 60 for a shift of 50, then to 60 + 80 - 50 = 90 for
    // 80.
    if (auto found = mFloating.find(view.ID()); found != mFloating.end() && found->second.frame == view.GetFrame())
        before = found->second;
    CoordRect frame = view.GetFrame();
    frame.x = double(frame.x) + double(shift.x) - double(before.shift.x);
    frame.y = double(frame.y) + double(shift.y) - double(before.shift.y);
    if (!(frame == view.GetFrame())) view.SetFrame(frame);
    // The frame is read back from the view, so that next time's comparison is with what the view
    // itself reports.
    placed[view.ID()] = {shift, view.GetFrame()};
}

void ScrollView::UpdateScrollers() {
    const Quarn::CoordSize frame = GetShownSize();
    const CoordPoint high = GetMaxScrollPos();
    mHorizontal.mMinimum = mDocumentBounds.x;
    // The maximum is the furthest scroll position, not the document's end; GetValue and SetValue
    // rely on that.
    mHorizontal.mMaximum = high.x;
    mHorizontal.mCurrent = mScrollPos.x;
    mHorizontal.mPageSize = frame.width;
    mHorizontal.mDocumentExtent = mDocumentBounds.width;
    mVertical.mMinimum = mDocumentBounds.y;
    mVertical.mMaximum = high.y;
    mVertical.mCurrent = mScrollPos.y;
    mVertical.mPageSize = frame.height;
    mVertical.mDocumentExtent = mDocumentBounds.height;
    for (const Axis axis : {kHorizontal, kVertical}) {
        IViewScroller* attached = GetAttachedScroller(axis);
        if (!attached) continue;
        // The share first: a bar lays its thumb out for the value by it.
        const AxisScroller& own = GetScroller(axis);
        attached->SetKnobProportion(own.GetKnobProportion());
        attached->SetValue(own.GetValue());
    }
}

void ScrollView::SetScroller(Axis axis, IViewScroller* scroller) {
    IView* view = scroller ? scroller->GetView() : nullptr;
    // Null detaches the axis. A native bar replaced here stays a child and is still laid out, but
    // no longer gets values.
    mAttached[axis] = view ? view->ID() : kNullViewID;
    UpdateScrollers();
}

IViewScroller* ScrollView::GetAttachedScroller(Axis axis) const {
    if (mAttached[axis] == kNullViewID) return nullptr;
    // No check of the parent, unlike GetNativeScroller, so an attached bar may sit anywhere in the
    // window.
    return dynamic_cast<IViewScroller*>(ViewByIDIfExists(mAttached[axis]));
}

void ScrollView::ScrollWithScroller(IViewScroller& scroller, int32_t scrollerPart) {
    Axis axis = kVertical;
    // The bar tells the axis; a bar attached to neither is ignored.
    if (&scroller == GetAttachedScroller(kHorizontal))
        axis = kHorizontal;
    else if (&scroller != GetAttachedScroller(kVertical))
        return;
    const bool horizontal = axis == kHorizontal;
    const AxisScroller& own = GetScroller(axis);
    double delta = 0;
    switch (scrollerPart) {
    case kLineForward:
    case kLineBack: {
        const CoordPoint line = mDelegate ? mDelegate->GetLineScrollAmount() : CoordPoint{16, 16};
        delta = horizontal ? double(line.x) : double(line.y);
        if (scrollerPart == kLineBack) delta = -delta;
        break;
    }
    case kPageForward:
    case kPageBack: {
        const CoordPoint overlap = mDelegate ? mDelegate->GetPageScrollOverlap() : CoordPoint{0, 0};
        // Part of the old page stays in sight: a page of 100 with an overlap of 10 moves by 90. At
        // least 1, so that an overlap as large as the page still moves on.
        delta = std::max(1.0, double(own.GetPageSize()) - double(horizontal ? overlap.x : overlap.y));
        if (scrollerPart == kPageBack) delta = -delta;
        break;
    }
    case kToValue: {
        // The bar's value runs from 0 to 1 over the range. With a range of 0 to 200 and the
        // position at 80, a value of 0.25 means 50, a delta of -30.
        const double target = double(own.GetMinimum()) +
                              std::clamp(scroller.GetValue(), 0.0, 1.0) * (double(own.GetMaximum()) - double(own.GetMinimum()));
        delta = target - double(own.GetCurrent());
        break;
    }
    default:
        return;
    }
    Scroll(horizontal ? CoordPoint{delta, 0} : CoordPoint{0, delta});
    // Told even if the position was already at its end and nothing moved, unlike
    // ScrollPositionChanged.
    if (mDelegate) mDelegate->DidScrollByUser();
}

double ScrollView::AxisScroller::GetValue() const {
    const double range = mMaximum - mMinimum;
    // Without a range there is nothing to divide by, and the thumb rests at the start.
    return range > 0 ? (mCurrent - mMinimum) / range : 0;
}

void ScrollView::AxisScroller::SetValue(double value) {
    const double position = mMinimum + std::clamp(value, 0.0, 1.0) * (mMaximum - mMinimum);
    // Starts from the current position, so that the other axis keeps its place.
    CoordPoint target = mOwner.GetCurScrollPos();
    (mAxis == kHorizontal ? target.x : target.y) = position;
    mOwner.ScrollTo(target);
}

double ScrollView::AxisScroller::GetKnobProportion() const {
    // An empty document counts as fully shown. Otherwise 100 shown of 400 gives 0.25, and a page
    // larger than the document is capped at 1.
    if (mDocumentExtent <= 0) return 1;
    return std::clamp<double>(mPageSize / mDocumentExtent, 0.0, 1.0);
}

CoordRect ScrollView::GetVisibleDocumentRect() const {
    const Quarn::CoordSize shown = GetShownSize();
    // Not cut to the document: one 100 wide in a view of 300 still gives a width of 300.
    return {mScrollPos.x, mScrollPos.y, shown.width, shown.height};
}
