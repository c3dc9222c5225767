/*
 * Implements the view tree: ownership of children, conversion of coordinates, invalidation,
 * drawing and the routing of events. A change of frame, transform or visibility invalidates the
 * view's place in its parent; the area climbs to the top-level view, cut down at each level, and
 * gathers in that view's mDirtyRect. Drawing runs the other way, from the root down, with the
 * dirty area converted into each child's coordinates. Events are offered to the hook chain first,
 * then to the target and its parents until one handles them. The id map, the hook chain and the
 * captures are shared by all trees and refer to views without owning them.
 */
#include "viewkit/IView.h"

#include "viewkit/CVScrollableContent.h"
#include "viewkit/IEventPriorityView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IOwningView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewCast.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/ViewGeometryObservers.h"
#include "viewkit/Viewkit.h"
#include "viewkit/ViewkitInternal.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// Never reset, so an id once dead stays dead for the whole run.
ViewID sNextViewID = 1;
// Holds plain pointers and no references. The constructor enters a view and the destructor takes
// it out, so an entry says that the object exists, not that it is in a window.
std::unordered_map<ViewID, IView*> sViewsByID;
// The newest hook is last; DispatchEvent walks the chain from the back.
std::vector<ViewID> sHookChain;
ViewID sCaptureView = IView::kNullViewID;
ViewID sKeyboardCaptureView = IView::kNullViewID;
// The view DrawFrom starts at, while the drawing has not reached it yet.
const IView* sDrawFrom = nullptr;

using Handler = bool (IView::*)(const ViewEvent&);
struct EventRoute {
    ViewEvent::Kind kind;
    Handler handler;
};
// HandleEvent looks up the kind here and calls the handler of the first match. A kind without a
// row is answered with false, so it goes on to the parent.
constexpr EventRoute kEventRoutes[] = {
    {ViewEvent::Kind::MouseDown, &IView::OnMouseDown},
    {ViewEvent::Kind::MouseUp, &IView::OnMouseUp},
    {ViewEvent::Kind::MouseMove, &IView::OnMouseMove},
    {ViewEvent::Kind::MouseDrag, &IView::OnMouseDrag},
    {ViewEvent::Kind::MouseEnter, &IView::OnMouseEnter},
    {ViewEvent::Kind::MouseLeave, &IView::OnMouseLeave},
    {ViewEvent::Kind::ScrollWheel, &IView::OnScrollWheel},
    {ViewEvent::Kind::KeyDown, &IView::OnKeyDown},
    {ViewEvent::Kind::KeyUp, &IView::OnKeyUp},
    {ViewEvent::Kind::ModifiersChanged, &IView::OnModifiersChanged},
    {ViewEvent::Kind::Gesture, &IView::OnGesture},
};

} // namespace

IView::IView() : mID(sNextViewID++) {
    // The creator's reference.
    AddReference();
    // The view can be found by its id from here on, while the constructors of its subclasses have
    // yet to run.
    sViewsByID.emplace(mID, this);
}

IView::~IView() {
    // The stamp moves when a view is inserted, detached or destroyed, but not when siblings only
    // change their order.
    ++sHierarchyStamp;
    sViewsByID.erase(mID);
    std::erase(sHookChain, mID);
    if (sCaptureView == mID) sCaptureView = kNullViewID;
    if (sKeyboardCaptureView == mID) sKeyboardCaptureView = kNullViewID;
    ViewkitInternal::ForgetTimersOfView(mID);
    // Only a view that never deleted itself through Release can still have a parent.
    if (mParent) mParent->DetachChild(this);
    // The list is emptied and each child loses its parent before its release, so that a child
    // destroyed here does not call DetachChild on a view that is itself being destroyed.
    for (IView* child : std::exchange(mChildren, {})) {
        child->mParent = nullptr;
        child->Release();
    }
}

IView* IView::ViewByIDIfExists(ViewID id) {
    const auto it = sViewsByID.find(id);
    return it == sViewsByID.end() ? nullptr : it->second;
}

IView* IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(ViewID id) {
    IView* view = ViewByIDIfExists(id);
    return view && !view->IsInOrphanedHierarchy() ? view : nullptr;
}

size_t IView::GetLiveViewCount() {
    return sViewsByID.size();
}

// The view itself counts too: a window root is not orphaned although it has no parent.
bool IView::IsInOrphanedHierarchy() const {
    for (const IView* v = this; v; v = v->mParent)
        if (v->mIsWindowRoot) return false;
    return true;
}

IView* IView::GetTopLevelView() {
    IView* top = this;
    while (top->mParent)
        top = top->mParent;
    return top;
}

IView* IView::GetOwnerOrParent() const {
    if (const auto* owned = ViewCast<const IOwningView>(this))
        if (IView* owner = owned->GetOwner()) return owner;
    return mParent;
}

bool IView::IsDescendantOf(const IView* ancestor) const {
    // The walk starts at the parent, so a view is not its own descendant. Callers that must rule
    // that out test for it separately, as the insertion below does.
    for (const IView* v = mParent; v; v = v->mParent)
        if (v == ancestor) return true;
    return false;
}

// Only unlinks. The tree's reference to the child is left for the caller to drop.
void IView::DetachChild(IView* child) {
    ++sHierarchyStamp;
    std::erase(mChildren, child);
    child->mParent = nullptr;
}

void IView::AddChild(IView* child) {
    // No child is null, so the search for a null sibling runs to the end of the list and the new
    // child lands in front of the others.
    InsertChildViewBelowChildView(child, nullptr);
}

void IView::InsertChildViewBelowChildView(IView* child, IView* sibling) {
    // Inserting a view into itself or into its own descendant would close a loop, and the walks up
    // the parents would not end.
    if (!child || child == this || IsDescendantOf(child)) return;
    // The new parent's reference is taken before the old parent's is dropped, so that the count
    // cannot reach zero during a move.
    child->AddReference();
    if (child->mParent) {
        child->mParent->DetachChild(child);
        child->RemoveReference();
    }
    // Searched after the detach, because a move within the same parent changes the list. A sibling
    // that is not a child here gives the end of the list, the same as null.
    const auto at = std::find(mChildren.begin(), mChildren.end(), sibling);
    mChildren.insert(at, child);
    child->mParent = this;
    ++sHierarchyStamp;
    // What the child gathered as a top-level view now shows through this tree.
    child->mDirtyRect = {};
    child->InvalidateFrameInParent();
}

// Children are drawn from first to last and hit-tested from last to first, so the end of the list
// is the front. With children A, B, C, D, bringing B to the front gives A, C, D, B.
void IView::BringChildViewToFront(IView* child) {
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) std::rotate(it, it + 1, mChildren.end());
}

void IView::SendChildViewToBack(IView* child) {
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    // With children A, B, C, D, sending C to the back gives C, A, B, D; the others keep their
    // order.
    if (it != mChildren.end()) std::rotate(mChildren.begin(), it, it + 1);
}

void IView::RemoveFromParent() {
    if (!mParent) return;
    // The invalidation and the question whether the view is in a window both need the parent link,
    // so they come before the detach.
    InvalidateFrameInParent();
    const bool wasInWindow = !IsInOrphanedHierarchy();
    mParent->DetachChild(this);
    if (wasInWindow) {
        AddReference();
        TellOrphaned();
        RemoveReference();
    }
    // Gives up the tree's reference, which may destroy this view. Nothing may touch it afterwards,
    // including a caller that holds no reference of its own.
    Release();
}

void IView::TellOrphaned() {
    // The view hears of it before its descendants, so children that its handler adds or removes
    // are already accounted for in the copy below.
    OnViewOrphanedFromTopLevelHierarchy();
    // A handler may take children away or add some: each child still held is told once.
    const std::vector<IView*> children = mChildren;
    for (IView* child : children) {
        if (child->mParent != this) continue;
        child->AddReference();
        child->TellOrphaned();
        child->Release();
    }
}

void IView::SetFrame(const CoordRect& frame) {
    const bool moved = !(frame == mFrame);
    // The old place is invalidated before the frame changes and the new place after it, so that
    // both are redrawn.
    if (moved) InvalidateFrameInParent();
    mFrame = frame;
    if (moved) InvalidateFrameInParent();
    // A plain frame ends a turn, even when the rectangle itself stays the same.
    mUnrotatedFrame = frame;
    mRotation = 0;
    mQuarterTurns = 0;
    if (moved) BaseViewGeometry::NotifyGeometryChange(this);
}

void IView::SetFrame(const CoordRect& frame, const CoordRect& unrotatedFrame, double rotationDegrees) {
    // Resets the turn to 0, so that a turn other than 0 counts as a change below. When the frame
    // moves as well, observers are told twice, first of the unturned frame and then of the turned
    // one.
    SetFrame(frame);
    mUnrotatedFrame = unrotatedFrame;
    mRotation = rotationDegrees;
    // Degrees run counter-clockwise; the turn is kept clockwise, in quarters.
    const int turns = int(((-std::lround(rotationDegrees / 90.0)) % 4 + 4) % 4);
    // A rotation of 90 rounds to 1 quarter, negated to -1, and becomes 3 clockwise turns; -90
    // gives 1. A rotation of 30 rounds to 0 turns and survives only in mRotation.
    if (turns != mQuarterTurns) {
        mQuarterTurns = turns;
        InvalidateFrameInParent();
        BaseViewGeometry::NotifyGeometryChange(this);
    }
}

Quarn::Coord3x3Matrix IView::GetTurnMatrix() const {
    // The unturned content's size in parent units; its corners go to the
    // footprint's corners.
    const bool sideways = mQuarterTurns % 2 != 0;
    // mFrame is the footprint after the turn, so for an odd number of quarters the content's width
    // is the footprint's height.
    const double width = sideways ? mFrame.height : mFrame.width;
    const double height = sideways ? mFrame.width : mFrame.height;
    switch (mQuarterTurns) {
    // With a footprint 20 wide and 50 high the content is 50 by 20. Its corner (0, 0) goes to (20,
    // 0) and (50, 0) goes to (20, 50): the top edge runs down the right side.
    case 1:
        return {0, 1, -1, 0, height, 0};
    case 2:
        return {-1, 0, 0, -1, width, height};
    case 3:
        return {0, -1, 1, 0, 0, width};
    default:
        return {};
    }
}

void IView::SetAffineTransform(const ViewAffineTransform& transform) {
    // A scale of zero or less is refused because the conversions from the parent divide by it.
    if (transform.sx <= 0 || transform.sy <= 0 || transform == mTransform) return;
    InvalidateFrameInParent();
    mTransform = transform;
    InvalidateFrameInParent();
}

Quarn::CoordSize IView::GetScaleToTopLevel() const {
    double sx = 1, sy = 1;
    // The walk stops at the view without a parent, whose own transform is left out, as it is in
    // ToTop.
    for (const IView* v = this; v->mParent; v = v->mParent) {
        sx *= v->mTransform.sx;
        sy *= v->mTransform.sy;
    }
    return {sx, sy};
}

CoordPoint IView::ConvertPointToParent(CoordPoint p) const {
    // The order is fixed: take off the bounds origin, scale, turn, then add the frame's place and
    // the translation. With frame x 10, bounds origin 3, scale 2 and neither turn nor translation,
    // x 5 becomes 2 * (5 - 3) + 10 = 14.
    CoordPoint local{mTransform.sx * (p.x - mBoundsOrigin.x), mTransform.sy * (p.y - mBoundsOrigin.y)};
    if (mQuarterTurns) local = GetTurnMatrix().Apply(local);
    return {mFrame.x + mTransform.translation.x + local.x, mFrame.y + mTransform.translation.y + local.y};
}

CoordPoint IView::ConvertPointFromParent(CoordPoint p) const {
    CoordPoint local{p.x - mFrame.x - mTransform.translation.x, p.y - mFrame.y - mTransform.translation.y};
    if (mQuarterTurns) {
        // A quarter turn's inverse is its transpose, less the turned offset.
        const Quarn::Coord3x3Matrix m = GetTurnMatrix();
        const double x = double(local.x) - m.e, y = double(local.y) - m.f;
        // In the example of GetTurnMatrix, the footprint point (20, 50) less the offset (20, 0) is
        // (0, 50), which turns back to the content's corner (50, 0).
        local = {m.a * x + m.b * y, m.c * x + m.d * y};
    }
    // Undoes the steps of ConvertPointToParent in reverse: 14 less the frame's 10 is 4, and 4 / 2
    // + 3 gives 5 again.
    return {local.x / mTransform.sx + mBoundsOrigin.x, local.y / mTransform.sy + mBoundsOrigin.y};
}

namespace {

/// The upright rectangle covering the four corners of a rectangle, each
/// converted: a turned view's rectangles are upright again after a quarter turn.
template <typename Convert> CoordRect CoveringOfCorners(const CoordRect& rect, Convert convert) {
    const CoordPoint a = convert(rect.Origin());
    const CoordPoint b = convert(CoordPoint{rect.Right(), rect.Bottom()});
    // A turn can swap which corner is left or upper, so the edges come from the smaller and larger
    // values rather than from the first and second corner.
    const double left = std::min(double(a.x), double(b.x)), top = std::min(double(a.y), double(b.y));
    return {left, top, std::max(double(a.x), double(b.x)) - left, std::max(double(a.y), double(b.y)) - top};
}

} // namespace

CoordRect IView::ConvertRectToParent(const CoordRect& rect) const {
    if (mQuarterTurns) return CoveringOfCorners(rect, [this](CoordPoint p) { return ConvertPointToParent(p); });
    const CoordPoint origin = ConvertPointToParent(rect.Origin());
    return {origin.x, origin.y, rect.width * mTransform.sx, rect.height * mTransform.sy};
}

CoordRect IView::ConvertRectFromParent(const CoordRect& rect) const {
    if (mQuarterTurns)
        return CoveringOfCorners(rect, [this](CoordPoint p) { return ConvertPointFromParent(p); });
    const CoordPoint origin = ConvertPointFromParent(rect.Origin());
    return {origin.x, origin.y, rect.width / mTransform.sx, rect.height / mTransform.sy};
}

CoordPoint IView::ToTop(CoordPoint p) const {
    for (const IView* v = this; v->mParent; v = v->mParent)
        p = v->ConvertPointToParent(p);
    return p;
}

CoordPoint IView::FromTop(CoordPoint p) const {
    if (!mParent) return p;
    // Goes up to the top first and converts on the way back down, since each view needs the point
    // in its parent's coordinates.
    return ConvertPointFromParent(mParent->FromTop(p));
}

// Views in different trees meet at their top-level views' origins.
CoordPoint IView::ConvertPointToView(CoordPoint point, const IView* other) const {
    const CoordPoint top = ToTop(point);
    // Without another view the result stays in the top-level view's coordinates.
    return other ? other->FromTop(top) : top;
}

CoordPoint IView::ConvertPointFromView(CoordPoint point, const IView* other) const {
    return FromTop(other ? other->ToTop(point) : point);
}

CoordRect IView::GetBoundingRectOfRectInTermsOfView(const CoordRect& rect, const IView* other) const {
    // Scales, shifts and quarter turns keep rectangles upright: two opposite
    // corners say it all.
    return CoveringOfCorners(rect, [this, other](CoordPoint p) { return ConvertPointToView(p, other); });
}

namespace {

// One axis of a resize: the flexible parts among the leading margin, the
// size and the trailing margin share the change equally.
void ResizeAxis(double& start, double& length, double change, bool leading, bool sizable, bool trailing) {
    // A change of 30 with a flexible leading margin and size gives each 15: the start moves by 15
    // and the length grows by 15. The trailing margin's share is not stored anywhere; it is what
    // the other two leave over.
    const int parts = int(leading) + int(sizable) + int(trailing);
    if (parts == 0 || change == 0) return;
    const double share = change / parts;
    if (leading) start += share;
    if (sizable) length = std::max(0.0, length + share);
}

} // namespace

void IView::ResizeWithOldSuperviewSize(Quarn::CoordSize oldSize) {
    if (!mParent || mAutoresizingMask == 0) return;
    // The parent must already have its new bounds here; the change is the difference to the old
    // size passed in.
    const CoordRect bounds = mParent->GetBounds();
    double x = mFrame.x, y = mFrame.y, width = mFrame.width, height = mFrame.height;
    const uint32_t m = mAutoresizingMask;
    ResizeAxis(x, width, bounds.width - oldSize.width, m & kMinXMargin, m & kWidthSizable, m & kMaxXMargin);
    ResizeAxis(y, height, bounds.height - oldSize.height, m & kMinYMargin, m & kHeightSizable,
               m & kMaxYMargin);
    SetFrame({x, y, width, height});
}

void IView::SetVisible(bool visible) {
    if (visible == mVisible) return;
    // Invalidated while visible, so that both showing and hiding reach the parent.
    if (!visible) InvalidateFrameInParent();
    mVisible = visible;
    if (visible) InvalidateFrameInParent();
}

CoordRect IView::GetDisplayRectInParent() {
    return ConvertRectToParent(GetDisplayRect());
}

void IView::InvalidateFrameInParent() {
    // Covers both the frame and whatever the display rect adds beyond it. Without a parent, or
    // while hidden, the view has no place to redraw.
    if (mParent && mVisible) mParent->NeedsDisplayInRect(GetDisplayRectInParent().Union(mFrame), false);
}

void IView::NeedsDisplay(bool contentChanged) {
    NeedsDisplayInRect(GetBounds(), contentChanged);
}

void IView::NeedsDisplayInRect(const CoordRect& rect, bool) {
    CoordRect area = rect;
    IView* v = this;
    for (;;) {
        // A hidden view anywhere on the way up means that nothing of the area shows, so the climb
        // ends without a trace.
        if (!v->mVisible) return;
        // A view paints only inside its display rect, as Draw clips it.
        area = area.Intersection(v->GetDisplayRect());
        if (area.IsEmpty()) return;
        if (!v->mParent) break;
        area = v->ConvertRectToParent(area);
        v = v->mParent;
    }
    // Only the top-level view gathers, and it keeps one bounding rectangle: areas of 10 by 10 at
    // (0, 0) and at (90, 90) together make 100 by 100. DirtyRectGrew is given just the new area,
    // so a subclass can keep the parts separate.
    v->mDirtyRect = v->mDirtyRect.Union(area);
    v->DirtyRectGrew(area);
}

void IView::DirtyRectGrew(const CoordRect&) {}

bool IView::IsVisibleInHierarchy() const {
    for (const IView* v = this; v; v = v->mParent)
        if (!v->mVisible) return false;
    return true;
}

IView* IView::HitTest(CoordPoint point) {
    // The bounds limit the whole subtree: a child that reaches outside its parent's bounds is not
    // hit there, even where it is drawn.
    if (!mVisible || !GetBounds().Contains(point)) return nullptr;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        IView* child = *it;
        if (IView* hit = child->HitTest(child->ConvertPointFromParent(point))) return hit;
    }
    return this;
}

void IView::Draw(IGraphics& graphics, const CoordRect& dirty) {
    if (!mVisible) return;
    // From here on the drawing is an ordinary one: this view, its descendants and everything after
    // it in the order of drawing.
    if (sDrawFrom == this) sDrawFrom = nullptr;
    if (mDrawsContent && !sDrawFrom) RenderContent(graphics, dirty);
    // A drawing on its way to a descendant passes through a view that stands
    // for its descendants: it draws that descendant alone.
    if (mExcludedUserFlags && !sDrawFrom) return;
    // Before the first view is reached, only the child that holds it is drawn.
    const IView* onWay = nullptr;
    if (sDrawFrom)
        for (const IView* v = sDrawFrom; v && !onWay; v = v->mParent)
            if (v->mParent == this) onWay = v;
    for (IView* child : mChildren) {
        if (!child->mVisible) continue;
        // sDrawFrom is read again for each child. Siblings before the one on the way are skipped;
        // once the starting view has been reached inside that child, the variable is null and the
        // siblings after it are drawn in full.
        if (sDrawFrom && child != onWay) continue;
        // What a child draws beyond its frame (a shadow) is kept: it is
        // clipped to its display rect.
        const CoordRect display = child->GetDisplayRect();
        if (!child->ConvertRectToParent(display).DoesIntersect(dirty)) continue;
        const ViewAffineTransform& transform = child->mTransform;
        const CoordPoint origin{child->mFrame.x + transform.translation.x,
                                child->mFrame.y + transform.translation.y};
        graphics.SaveState();
        // The steps mirror ConvertPointToParent. The last one given to the graphics applies first
        // to a point: bounds origin, scale, turn, then the place in the parent. Drawing and hit
        // testing agree only while both keep this order.
        if (child->mQuarterTurns) {
            graphics.Translate(origin.x, origin.y);
            graphics.ConcatenateAffineTransform(child->GetTurnMatrix());
            graphics.Scale(transform.sx, transform.sy);
            graphics.Translate(-child->mBoundsOrigin.x, -child->mBoundsOrigin.y);
        } else if (transform.sx == 1 && transform.sy == 1) {
            graphics.Translate(origin.x - child->mBoundsOrigin.x, origin.y - child->mBoundsOrigin.y);
        } else {
            graphics.Translate(origin.x, origin.y);
            graphics.Scale(transform.sx, transform.sy);
            graphics.Translate(-child->mBoundsOrigin.x, -child->mBoundsOrigin.y);
        }
        // Clipped to the part asked for, not to the child's whole rect: the
        // drawing library cannot span more than 2^23 units, which a document
        // view of a few hundred thousand rows exceeds.
        const CoordRect asked = child->ConvertRectFromParent(dirty);
        graphics.ClipToRect(display.Intersection(asked));
        child->Draw(graphics, asked);
        graphics.RestoreState();
    }
    // Comes after the children. A view on the way to the starting view is told as well once that
    // view was reached, though its own content was left out.
    if (!sDrawFrom) ViewDidRender();
}

bool DrawViewTreeFrom(IView& root, IGraphics& graphics, const CoordRect& dirty, const IView& first) {
    // Kept and put back so that a view may call this in the middle of another such drawing.
    const IView* outer = sDrawFrom;
    sDrawFrom = &first;
    root.Draw(graphics, dirty);
    // Draw clears the variable on reaching the view. It stays set, and the result is false, when
    // the view is hidden, outside the dirty area or not below the root.
    const bool reached = sDrawFrom == nullptr;
    sDrawFrom = outer;
    return reached;
}

void IView::DrawView(IGraphics&, const CoordRect&) {}

void IView::RenderContent(IGraphics& graphics, const CoordRect& dirty) {
    DrawView(graphics, dirty);
}

void IView::SetBackingScaleFactor(double scale) {
    // Any view stores the value, but GetBackingScaleFactor reads it only from a window root. Zero
    // and less are ignored, since the snapping methods divide by the scale.
    if (scale > 0) mBackingScale = scale;
}

double IView::GetBackingScaleFactor() const {
    for (const IView* v = this; v; v = v->mParent)
        if (v->mIsWindowRoot) return v->mBackingScale;
    // Outside a window one unit counts as one pixel.
    return 1;
}

CoordRect IView::GetVisibleBounds() const {
    // Cut down in each ancestor's coordinates on the way up, then brought back.
    CoordRect visible = GetBounds();
    const IView* v = this;
    for (;;) {
        if (!v->mVisible) return {};
        visible = visible.Intersection(v->GetBounds());
        if (visible.IsEmpty()) return {};
        if (!v->mParent) break;
        // A child 50 wide at x 80 in a parent 100 wide covers 80 to 130 there, is cut to 80 to
        // 100, and comes back as 0 to 20 in its own coordinates. Siblings lying on top are not
        // considered.
        visible = v->ConvertRectToParent(visible);
        v = v->mParent;
    }
    // The last cut keeps the result inside the bounds whatever rounding the way up and back
    // brings.
    return CoveringOfCorners(visible, [this](CoordPoint p) { return FromTop(p); }).Intersection(GetBounds());
}

bool IView::GetVisibleBounds_Accurate(CoordRect& visible) const {
    visible = GetVisibleBounds();
    return !visible.IsEmpty();
}

bool IView::ShowsInside(const IView& topLevel, const CoordRect& area) const {
    const IView* top = this;
    while (top->mParent)
        top = top->mParent;
    CoordRect visible;
    // The order of the tests matters: GetVisibleBounds_Accurate fills `visible` before the last
    // test reads it. `area` is in the top-level view's coordinates.
    return top == &topLevel && GetVisibleBounds_Accurate(visible) &&
           GetBoundingRectOfRectInTermsOfView(visible, nullptr).DoesIntersect(area);
}

void IView::ScrollRectToVisible(const CoordRect& rect, bool) {
    // Each round handles one enclosing scroll view, from the inside out. At its start `wanted` is
    // in the coordinates of `from`, and the search begins at the parent of `from`, so a scroll
    // view already handled is not found again.
    IView* from = this;
    CoordRect wanted = rect;
    for (;;) {
        ScrollView* scroller = nullptr;
        for (IView* v = from->mParent; v && !scroller; v = v->mParent)
            scroller = dynamic_cast<ScrollView*>(v);
        if (!scroller || !scroller->GetContentView()) return;
        const IView* content = scroller->GetContentView();
        const CoordRect shown = scroller->GetVisibleDocumentRect();
        // Each view on the way up, this one first, may adjust the rectangle in
        // its own coordinates before the scroll view moves.
        for (IView* v = from; v && v != scroller; v = v->mParent) {
            const CoordRect visible = content->GetBoundingRectOfRectInTermsOfView(shown, v);
            v->AdjustScrollRectOfDescendent(wanted, visible, this);
            // The conversion stops at the scroll view's child, because the step into the content
            // view's coordinates is made separately below.
            if (v->mParent && v->mParent != scroller) wanted = v->ConvertRectToParent(wanted);
        }
        // `wanted` is now in the coordinates of the scroll view's child on the way.
        const IView* last = from;
        while (last->mParent != scroller) last = last->mParent;
        // ScrollTo is given a position in the content view's coordinates, the same ones that
        // `shown` is in.
        wanted = last->GetBoundingRectOfRectInTermsOfView(wanted, content);
        // Per axis: the least move that brings the far edge in, then the near edge,
        // so that a rectangle larger than the view shows its start.
        const auto least = [](double lo, double hi, double shownLo, double extent) {
            // With 0 to 100 shown, a wanted 130 to 150 gives a start of 50. A wanted 130 to 260
            // first gives 160, then 130, as its near edge would be cut off. A range already in
            // view leaves the start as it is.
            double start = shownLo;
            if (hi > start + extent) start = hi - extent;
            if (lo < start) start = lo;
            return start;
        };
        scroller->ScrollTo({least(wanted.x, wanted.Right(), shown.x, shown.width),
                            least(wanted.y, wanted.Bottom(), shown.y, shown.height)});
        // What shows of it now, for the scroll views further out.
        const CoordRect nowShown = scroller->GetVisibleDocumentRect();
        // Measured from the position the scroll view really reached, not the one asked for. Only
        // this part can be shown by the scroll views further out, so with nothing left the climb
        // ends.
        CoordRect part = wanted.Intersection(nowShown);
        if (part.IsEmpty()) return;
        wanted = content->GetBoundingRectOfRectInTermsOfView(part, scroller);
        from = scroller;
    }
}

void IView::SnapRectToPhysicalPixels_ToEnsureAbuttment(CoordRect& rect) const {
    const double scale = GetBackingScaleFactor();
    // Each corner goes to the window's pixels and back.
    const auto snap = [scale](double edge) { return std::round(edge * scale) / scale; };
    // The corners are snapped, not the size, so two rectangles that share an edge round it to the
    // same pixel and still touch. At scale 2 an edge at 10.3 is pixel 20.6, rounds to 21 and
    // becomes 10.5. A thin rectangle may end with no size: at scale 1, 10.1 to 10.4 becomes 10 to
    // 10.
    const CoordPoint near = ToTop(rect.Origin());
    const CoordPoint far = ToTop({rect.Right(), rect.Bottom()});
    const CoordPoint origin = FromTop({snap(near.x), snap(near.y)});
    const CoordPoint end = FromTop({snap(far.x), snap(far.y)});
    rect = {origin.x, origin.y, end.x - origin.x, end.y - origin.y};
}

CoordPoint IView::SnapPointToPhysicalPixelBoundary_Nearest(CoordPoint point) const {
    const double scale = GetBackingScaleFactor();
    const CoordPoint top = ToTop(point);
    return FromTop({std::round(top.x * scale) / scale, std::round(top.y * scale) / scale});
}

void IView::SnapHeightToPhysicalPixels_ToEnsureAbuttment(Quarn::Coord& height, bool roundUp,
                                                         bool keepVisible) const {
    // The height is in the view's own units, so the scales on the way to the window count as well
    // as the window's pixels.
    const double scale = GetBackingScaleFactor() * GetScaleToTopLevel().height;
    const double pixels = height * scale;
    // The small allowance keeps a rounding error from costing a pixel: 20.0000000001 stays 20
    // instead of becoming 21.
    double snapped = roundUp ? std::ceil(pixels - 1e-9) : std::round(pixels);
    // A height of 0.3 pixels would round to 0 and vanish; it becomes 1. A height of 0 stays 0.
    if (keepVisible && pixels > 0 && snapped < 1) snapped = 1;
    height = snapped / scale;
}

void IView::OnMessage(void*, uint64_t, int64_t, bool) {}

void IView::OnTimer(ViewTimerID) {}

bool IView::HandleEvent(const ViewEvent& event) {
    for (const EventRoute& route : kEventRoutes)
        if (route.kind == event.kind) return (this->*route.handler)(event);
    return false;
}

bool IView::PassEventToView(IView* target, const ViewEvent& event) {
    if (!target) return false;
    ViewEvent local = event;
    // The event arrives in this view's coordinates, which need not be the target's.
    local.location = ConvertPointToView(event.location, target);
    local.startLocation = ConvertPointToView(event.startLocation, target);
    // A handler may drop the last reference of a view on the way up.
    Quarn::RefCountedObjPtr<IView> hold(target);
    for (IView* v = target; v; v = v->mParent) {
        if (v->HandleEvent(local)) return true;
        if (!v->mParent) break;
        // Converted one level at a time, so that each handler gets the points in its own view's
        // coordinates. The event's `target` field stays as it was on the whole way up.
        local.location = v->ConvertPointToView(local.location, v->mParent);
        local.startLocation = v->ConvertPointToView(local.startLocation, v->mParent);
    }
    return false;
}

void IView::PushOntoEventHookChain() {
    // A view that pushes itself again moves to the newest place instead of being listed twice.
    std::erase(sHookChain, mID);
    sHookChain.push_back(mID);
}

void IView::RemoveFromEventHookChain() {
    std::erase(sHookChain, mID);
}

bool IView::OnHookedEvent(const ViewEvent&) {
    return false;
}

void IView::SetMouseCapture() {
    // One view holds the capture at a time. A new holder replaces the old one, which is not told.
    sCaptureView = mID;
}

void IView::ReleaseMouseCapture() {
    // Only the holder can give up the capture; a late release by an earlier holder leaves the new
    // one alone.
    if (sCaptureView == mID) sCaptureView = kNullViewID;
}

IView* IView::GetMouseCaptureView() {
    return ViewByIDIfExists(sCaptureView);
}

void IView::SetKeyboardCapture() {
    sKeyboardCaptureView = mID;
}

void IView::ReleaseKeyboardCapture() {
    if (sKeyboardCaptureView == mID) sKeyboardCaptureView = kNullViewID;
}

IView* IView::GetKeyboardCapture() {
    return ViewByIDIfExists(sKeyboardCaptureView);
}

// This and the handlers below decline, so an event that no subclass takes climbs to the parent in
// PassEventToView.
bool IView::OnMouseDown(const ViewEvent&) {
    return false;
}
bool IView::OnMouseUp(const ViewEvent&) {
    return false;
}
bool IView::OnMouseMove(const ViewEvent&) {
    return false;
}
bool IView::OnMouseDrag(const ViewEvent&) {
    return false;
}
bool IView::OnMouseEnter(const ViewEvent&) {
    return false;
}
bool IView::OnMouseLeave(const ViewEvent&) {
    return false;
}
bool IView::OnScrollWheel(const ViewEvent&) {
    return false;
}
bool IView::OnGesture(const ViewEvent&) {
    return false;
}
bool IView::OnKeyDown(const ViewEvent&) {
    return false;
}
bool IView::OnKeyUp(const ViewEvent&) {
    return false;
}
bool IView::OnModifiersChanged(const ViewEvent&) {
    return false;
}

bool Viewkit::DispatchEvent(IView* target, const ViewEvent& original) {
    if (!target) return false;
    // Kept apart from the pointer, since a hook may destroy the target and only the id can then be
    // asked about.
    const ViewID targetID = target->ID();
    ViewEvent event = original;
    event.target = targetID;
    // A copy: a hook may push or remove hooks while it runs.
    const std::vector<ViewID> hooks = sHookChain;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        IView* hook = IView::ViewByIDIfExists(*it);
        if (!hook) continue;
        // Each hook gets its own copy with the points in its own coordinates, so what one hook is
        // given does not carry over to the next.
        ViewEvent hooked = event;
        hooked.location = target->ConvertPointToView(event.location, hook);
        hooked.startLocation = target->ConvertPointToView(event.startLocation, hook);
        if (hook->OnHookedEvent(hooked)) return true;
        // The hook may have closed the target.
        if (!IView::Exists(targetID)) return true;
    }
    return target->PassEventToView(target, event);
}

IView* Viewkit::FindEventPriorityView(IView* target, const ViewEvent& event) {
    // Follows the walk in each view's coordinates. The event itself is passed unchanged, with its
    // location still in the target's coordinates.
    Quarn::CoordPoint point = event.location;
    for (IView* view = target; view; view = view->GetParent()) {
        auto* priority = dynamic_cast<IEventPriorityView*>(view);
        if (priority && priority->HasEventPriority(&event, point)) return view;
        if (view->GetParent()) point = view->ConvertPointToView(point, view->GetParent());
    }
    // Without a claim from any view on the way up, the target keeps the event; a null target gives
    // null.
    return target;
}

bool Viewkit::DispatchMouseEvent(IView* root, const ViewEvent& event) {
    if (!root) return false;
    // A captured mouse goes to its view wherever the pointer is, even outside the root's bounds;
    // the hit test runs only without a capture.
    IView* target = IView::GetMouseCaptureView();
    if (!target) target = root->HitTest(event.location);
    if (!target) return false;
    ViewEvent local = event;
    // The event comes in the root's coordinates, while DispatchEvent expects those of the target.
    local.location = root->ConvertPointToView(event.location, target);
    local.startLocation = root->ConvertPointToView(event.startLocation, target);
    return DispatchEvent(target, local);
}
