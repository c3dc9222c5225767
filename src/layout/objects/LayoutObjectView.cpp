/*
 * Shows one repetition of a layout object for one record, drawing its box through a self block
 * view with an inner block view inside it. The object is looked up by key and related views by id,
 * so code here must expect either to be gone. Changes arrive as messages: OnMessage handles them
 * at once or queues them until the view shows, the window thaws or its views are rebuilt, and
 * ProcessPendingMessages then replays the queue. Layout runs in two steps, a request that sets a
 * flag and queues the view, and LayoutIfNeeded, which does the work. Views of different rows may
 * share one pair of blocks, and the view that draws takes them over first. Style boxes, shadow
 * reach and picture keys are derived on demand and kept only as long as their inputs stay the
 * same.
 */
#include "layout/objects/LayoutObjectView.h"

#include "viewkit/IOwningView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/OuterShadowClipView.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "ovengine/StyleStateSet.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/IImage.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ShadowView.h"
#include "viewkit/ViewCast.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <sstream>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Manager = LayoutObjectRenderProxyManager;

namespace {

/// What a view does with each message it handles; those not listed are
/// handled by the view's own code or ignored.
enum class Reaction {
    kRestyle,
    kRedisplay,
    kFieldRedisplay,
    kSyncFrame,
    kLayout,
    kAppearance,
    kNewFrame,
    kPressedOn,
    kPressedOff,
    kRowStale,
    kContents,
    kVisibility
};

struct MessageReaction {
    uint64_t message;
    Reaction reaction;
};

// Two messages may share a reaction: a new frame and a record scroll reset both check visibility
// again and redraw. HandleViewMessage silently drops a message without an entry, so a new message
// needs a row here to have an effect.
constexpr MessageReaction kReactions[] = {
    {Manager::kRestyleMessage, Reaction::kRestyle},
    {Manager::kRedisplayMessage, Reaction::kRedisplay},
    {Manager::kFieldRedisplayMessage, Reaction::kFieldRedisplay},
    {Manager::kBoundsChangedMessage, Reaction::kSyncFrame},
    {Manager::kDeferredContentMessage, Reaction::kLayout},
    {Manager::kAppearanceDirtyMessage, Reaction::kAppearance},
    {Manager::kNewFrameMessage, Reaction::kNewFrame},
    {Manager::kRecordScrollResetMessage, Reaction::kNewFrame},
    {Manager::kPressedOnMessage, Reaction::kPressedOn},
    {Manager::kPressedOffMessage, Reaction::kPressedOff},
    {Manager::kRowHostUpdateMessage, Reaction::kRowStale},
    {Manager::kContentsChangedMessage, Reaction::kContents},
    {Manager::kVisibilityMessage, Reaction::kVisibility},
};

/// Handled even for a view that cannot show them yet: they decide whether it shows.
constexpr uint64_t kAtOnceMessages[] = {Manager::kRestyleMessage, Manager::kBoundsChangedMessage,
                                        Manager::kContentsChangedMessage, Manager::kVisibilityMessage};

// Gives null for a message outside the table, such as the became-visible and stay-check messages
// that OnMessage deals with itself.
const MessageReaction* FindReaction(uint64_t message) {
    for (const MessageReaction& entry : kReactions)
        if (entry.message == message) return &entry;
    return nullptr;
}

bool InRadiusSquare(CoordPoint p, CoordPoint corner, Quarn::CoordSize radius, bool right, bool bottom) {
    // Distances are measured inwards from the corner, whichever corner it is. For a right corner
    // at x 100 with radius 10, a point at x 95 gives 5 and lies in the square; one at x 85 gives
    // 15 and does not.
    const double dx = right ? corner.x - p.x : p.x - corner.x;
    const double dy = bottom ? corner.y - p.y : p.y - corner.y;
    return dx >= 0 && dx < radius.width && dy >= 0 && dy < radius.height;
}

bool InCornerEllipse(CoordPoint p, CoordPoint corner, Quarn::CoordSize radius, bool right, bool bottom) {
    // The ellipse's centre lies one radius inwards from the corner. With a corner at 0,0 and radii
    // of 10, the point 1,1 gives 0.81 + 0.81 = 1.62 and is outside, while 3,3 gives 0.98 and is
    // inside. Both radii must be above zero, since they divide.
    const double cx = right ? corner.x - radius.width : corner.x + radius.width;
    const double cy = bottom ? corner.y - radius.height : corner.y + radius.height;
    const double nx = (p.x - cx) / radius.width, ny = (p.y - cy) / radius.height;
    return nx * nx + ny * ny <= 1;
}

/// Whether the point lies in the rect with the box's corners rounded off.
bool InRoundedRect(CoordPoint p, const CoordRect& rect, const StyleImagedBox* box) {
    if (!rect.Contains(p)) return false;
    // Without a style box there are no radii to apply, so the plain rectangle decides.
    if (!box) return true;
    struct Corner {
        CoordPoint at;
        Quarn::CoordSize radius;
        bool right, bottom;
    };
    const Corner corners[] = {
        {{rect.x, rect.y}, box->topLeftRadius, false, false},
        {{rect.Right(), rect.y}, box->topRightRadius, true, false},
        {{rect.Right(), rect.Bottom()}, box->bottomRightRadius, true, true},
        {{rect.x, rect.Bottom()}, box->bottomLeftRadius, false, true},
    };
    // The first corner square that holds the point gives the answer; a point in none of them lies
    // in the straight part of the box and counts as inside.
    for (const Corner& c : corners) {
        // A square corner cuts nothing off, and skipping it keeps a zero radius out of the
        // division in InCornerEllipse.
        if (c.radius.width <= 0 || c.radius.height <= 0) continue;
        if (InRadiusSquare(p, c.at, c.radius, c.right, c.bottom))
            return InCornerEllipse(p, c.at, c.radius, c.right, c.bottom);
    }
    return true;
}

// The extra is taken off on both sides: a rectangle at x 0 and 100 wide, with borders of 1 left
// and right and an extra of 2, becomes x 3 and 94 wide.
CoordRect InsetByBorders(const CoordRect& rect, const StyleImagedBox& box, Quarn::Coord extra) {
    const BoxBorderSet& b = box.borders;
    return {rect.x + b.LeftWidth() + extra, rect.y + b.TopWidth() + extra,
            rect.width - b.LeftWidth() - b.RightWidth() - 2 * extra,
            rect.height - b.TopWidth() - b.BottomWidth() - 2 * extra};
}

/// The view highlighted during label picking, by id: a rebuild may end it
/// while picking goes on.
ViewID gLabelPickingHighlight = 0;

/// The entry of the view's object and repetition while the view draws with
/// shared blocks; none otherwise.
LayoutView::SharedBlockViewEntry* SharedEntryOf(LayoutObjectView& view) {
    if (!view.UsesSharedBlockViews()) return nullptr;
    LayoutView* layoutView = view.GetEnclosingLayoutView();
    return layoutView ? layoutView->FindSharedBlockViewEntry(view.GetObjectKey(), view.GetRepetition())
                      : nullptr;
}

/// A field's badges make room for what it shows at its right edge: a themed
/// vertical scroll bar on a single repetition, an icon, or a pop-up menu.
constexpr double kFieldBadgeShift = 18;
constexpr uint32_t kVerticalScrollBarFieldFlag = 0x100;
constexpr uint32_t kIconFieldFlag = 0x400;
constexpr uint32_t kOverlayScrollBarFieldFlag = 0x40000;

bool NeedsFieldBadgeShift(const LayoutObject& object) {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(&object);
    if (!field) return false;
    const uint32_t flags = field->GetFieldFlags();
    // The sign of the repetition count is ignored, so 1 and -1 both count as a single repetition.
    // A field with an overlay scroll bar gets no shift on account of the scroll bar.
    const bool themedScrollBar = (flags & kVerticalScrollBarFieldFlag) &&
                                 std::abs(field->GetRepetitionsShown()) == 1 &&
                                 !(flags & kOverlayScrollBarFieldFlag);
    return themedScrollBar || (flags & kIconFieldFlag) ||
           field->GetDisplayType() == Quarn::FieldLayoutObject::kPopUpMenu;
}

void WriteColor(std::ostream& out, const igColor& color) {
    out << "rgba(" << color.red << "," << color.green << "," << color.blue << "," << color.alpha << ")";
}

void ClearLabelPickingHighlight() {
    // The redraw is asked for while the id is still known; a highlighted view that has ended since
    // is simply not found, and the id is cleared either way.
    if (IView* view = IView::ViewByIDIfExists(gLabelPickingHighlight)) view->NeedsDisplay(true);
    gLabelPickingHighlight = 0;
}

} // namespace

LayoutObjectView::LayoutObjectView(const Quarn::KTAbstractKey& objectKey,
                                   const Quarn::KTAbstractKey& recordKey)
    : mObjectKey(objectKey), mRecordKey(recordKey) {}

LayoutObjectView::LayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                                   const Quarn::KTAbstractKey& recordKey, int16_t repetition)
    : mWindow(&window), mObjectKey(objectKey), mRecordKey(recordKey), mRepetition(repetition) {}

// Takes the view out of what may still call it: the event hook chain, its drag timers, the script
// runtime it observes and the proxy manager. The references to its blocks are given up last.
LayoutObjectView::~LayoutObjectView() {
    if (auto* design = dynamic_cast<DesignLayoutObjectBehavior*>(mBehavior.get());
        design && design->GetLabelPickingMode() == 1) {
        // Picking mode 1 put this view on the event hook chain; left there, the chain would hand
        // events to a view that has ended.
        RemoveFromEventHookChain();
        design->SetLabelPickingMode(2);
    }
    ReleaseDragTimers();
    StopObservingScriptRuntime();
    // Init made the proxy with new and registered it; here it goes back to the manager, and the
    // view does not delete it itself.
    if (mProxyManager && mRenderProxy) mProxyManager->UnregisterProxy(mRenderProxy);
    for (CSSBlockView* block : {mInnerBlockView, mSelfBlockView}) {
        if (!block) continue;
        // A block shared with other rows' views outlives this one.
        if (block->GetBlockHost() == static_cast<IBlockHostView*>(this)) block->SetBlockHost(nullptr);
        // Gives up the view's own hold, the one it got by making the block or by AddReference in
        // TakeBlockViews. The inner block goes first, as it may be a child of the self block.
        block->Release();
    }
}

void LayoutObjectView::Init(const Quarn::CoordRect* frame, LayoutObjectRenderProxyManager* manager) {
    if (frame) SetFrame(*frame);
    // The proxy is made once; a second Init only sets the frame. Without a manager there is no
    // proxy at all, and then GetStyleBox answers null and RequestBlockLayout does nothing.
    if (!manager || mRenderProxy) return;
    mProxyManager = manager;
    mRenderProxy = new LayoutObjectRenderProxy(*manager, mWindow, *this);
    manager->RegisterProxy(mRenderProxy);
}

void LayoutObjectView::InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior,
                                        ILayoutObjectViewDelegate* delegate,
                                        LayoutObjectRenderProxyManager* manager) {
    // A null behaviour leaves the one already set, while the delegate is replaced even by null.
    // Both are in place before Init registers the proxy.
    if (behavior) mBehavior = std::move(behavior);
    mDelegate = delegate;
    Init(nullptr, manager);
}

// Without a behaviour this falls back on the lookup by key. FetchLayoutObjectIfAny does not, so
// its null can also mean that there is no behaviour; the stay check in OnMessage tests the two
// cases apart.
Quarn::LayoutObject* LayoutObjectView::FetchLayoutObject(bool refresh) {
    if (mBehavior) return mBehavior->FetchLayoutObject(refresh);
    return GetLayoutObject();
}

Quarn::LayoutObject* LayoutObjectView::FetchLayoutObjectIfAny(bool refresh) {
    return mBehavior ? mBehavior->FetchLayoutObject(refresh) : nullptr;
}

// Looked up anew on each call and null once the object or the layout is gone. Callers must test
// the result and not keep it over a step that may change the layout.
LayoutObject* LayoutObjectView::GetLayoutObject() const {
    if (mBehavior) return mBehavior->GetLayoutObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    return layout ? layout->GetObjectStore().Get(mObjectKey) : nullptr;
}

bool LayoutObjectView::IsLayoutModeWindow() const {
    return mWindow && mWindow->GetUserMode() == DataEntryView::kLayoutMode;
}

PortalRowView* LayoutObjectView::GetPortalRowView() const {
    return ViewCast<PortalRowView>(IView::ViewByIDIfExists(mPortalRowView));
}

LayoutView* LayoutObjectView::GetEnclosingLayoutView() {
    // Asked for every style box and picture key, thousands of times a pass:
    // the walk up the tree answers the same while no view above gains or
    // loses a parent or ends, and the parts view is the same.
    const uint64_t tree = IView::GetHierarchyStamp();
    // The remembered answer may also be null: a view found outside a layout view is not searched
    // for again until the tree or its parts view changes.
    if (tree == mEnclosingStamp && mPartsView == mEnclosingPartsView) return mEnclosingLayoutView;
    LayoutView* found = nullptr;
    // The parts view is asked first, because the view may know its parts view by id while not yet
    // hanging beneath it; the climb from the view itself is the second try.
    if (PartsView* parts = GetPartsView()) found = FindEnclosingLayoutView(parts);
    if (!found) found = FindEnclosingLayoutView(this);
    mEnclosingLayoutView = found;
    mEnclosingStamp = tree;
    // Kept along with the stamp, since BindToRow and SetBuildContext can change the parts view
    // without the tree changing.
    mEnclosingPartsView = mPartsView;
    return found;
}

uint64_t LayoutObjectView::GetPortalRow() const {
    const PortalRowView* row = GetPortalRowView();
    return row ? row->GetRecordNumber() : 0;
}

// Behaviour answers ----------------------------------------------------------

LayoutObjectView::State LayoutObjectView::BehaviorState() const {
    return mBehavior ? mBehavior->GetState() : OVStyle::kNormal;
}

bool LayoutObjectView::BehaviorPassesToParent(CoordPoint point) const {
    return mBehavior && mBehavior->ShouldPassEventToParent(point);
}

bool LayoutObjectView::BehaviorIsActiveObject() const {
    return mBehavior && mBehavior->IsActiveObject(false);
}

// Binding and block views ----------------------------------------------------

const Quarn::KTSerialKey<9>& LayoutObjectView::GetRecordKey() const {
    // A pooled row takes another record without its object views being made
    // again: the row is asked each time.
    // A parts view of no row of its own (form view) shows the window's current
    // record, whichever it is now.
    if (const auto* parts = ViewCast<const PartsView>(ViewByIDIfExists(mPartsView))) return parts->GetRecordID();
    // The key given at construction serves a view that has no parts view, or whose parts view has
    // ended.
    return mRecordKey;
}

// Ties the view to a row: the ids of its parts view and portal row are renewed first, then frame
// and visibility, and only then is it decided whether its blocks are built now or when the view
// shows. The first parameter is not used.
void LayoutObjectView::BindToRow(bool, bool buildNow, PartsView* partsView, PortalRowView* portalRowView) {
    mPartsView = partsView ? partsView->ID() : 0;
    mPortalRowView = portalRowView ? portalRowView->ID() : 0;
    if (portalRowView) mPortalRowKey = portalRowView->GetRowKey();
    // Switched off before the build below, so that BuildSubviews gives this view blocks of its own
    // instead of looking for a shared pair.
    SetBlockViewSharingEnabled(false);
    // Frame and visibility must be settled before HasVisibleArea is asked below, as its answer
    // depends on where the view lies and whether it is shown.
    SyncFrameWithObject();
    UpdateVisibility(true);
    const LayoutObject* object = GetLayoutObject();
    const bool selected = object && object->IsSelected();
    // Building is put off only if nothing needs the blocks yet: the caller did not ask for it, the
    // object is neither active nor selected, and no part of the view can be seen.
    if (!buildNow && !BehaviorIsActiveObject() && !HasVisibleArea() && !selected)
        NotifyWhenVisible();
    else
        BuildSubviewsIfNeeded();
    // The active object is entered again, as the row it is shown in may have changed under it.
    if (BehaviorIsActiveObject()) mBehavior->EnterObject(nullptr);
}

CSSBlockView* LayoutObjectView::NewBlockView(Component) {
    return new CSSBlockView;
}

CSSBlockView* LayoutObjectView::MakeBlockView(Component component) {
    CSSBlockView* block = NewBlockView(component);
    const bool tableCell = IsTableViewBodyCell();
    // A table cell's box is the cell itself: no padding, margins or offsets.
    block->appliesPadding = !tableCell;
    block->appliesMarginsAndOffsets = !tableCell;
    // A view without a behaviour gives its blocks no event delegate.
    IBlockViewDelegate* delegate = mBehavior ? mBehavior->GetComponentEventDelegate(component) : nullptr;
    block->Init(this, component, GetBounds(), delegate, true);
    // The block is returned without a parent; BuildSubviews decides where it hangs. It starts at
    // the view's bounds and gets its settled place from the next layout.
    return block;
}

// Replaces the view's blocks with a given pair. Both arguments must be non-null, as they are
// referenced without a test.
void LayoutObjectView::TakeBlockViews(CSSBlockView* self, CSSBlockView* inner) {
    // The new blocks are held before the old ones are let go, so a block that is in both pairs
    // does not lose its last reference in between.
    for (CSSBlockView* block : {self, inner})
        block->AddReference();
    // A block of this view's own making leaves it with the view's hold on it.
    if (mSelfBlockView && mSelfBlockView != self && mSelfBlockView->GetParent() == this)
        mSelfBlockView->RemoveFromParent();
    for (CSSBlockView* old : {mSelfBlockView, mInnerBlockView})
        if (old) Viewkit::AutoReleaseView(old);
    mSelfBlockView = self;
    mInnerBlockView = inner;
}

// Gives the view its two blocks, from the layout view's shared entry for this object and
// repetition if there is one, else newly made. A pair made while sharing is on is put into that
// entry for the next row's view to find.
CSSBlockView* LayoutObjectView::BuildSubviews() {
    // Set before the work starts, so a call of BuildSubviewsIfNeeded made from within the build
    // returns at once instead of starting over.
    SetViewFlag(kBlockViewsBuiltFlag, true);
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    if (sharingView)
        if (LayoutView::SharedBlockViewEntry* entry =
                sharingView->FindSharedBlockViewEntry(mObjectKey, mRepetition)) {
            auto* self = dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kSelf));
            auto* inner = dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kInnerBorder));
            // A shared entry serves only as a complete pair; with one block missing or of another
            // kind the view goes on to make its own.
            if (self && inner) {
                if (self != mSelfBlockView || inner != mInnerBlockView) TakeBlockViews(self, inner);
                mUsesSharedBlockViews = true;
                // The blocks now ask this view for their rectangle, state and style. They stay
                // under whichever view holds them until this one draws.
                AttachBlockViews();
                return mInnerBlockView;
            }
        }
    if (!mSelfBlockView) {
        mSelfBlockView = MakeBlockView(OVStyle::kSelf);
        // A shared block goes under whichever view draws it (RestoreSharedBlockViews).
        if (!sharingView) {
            AddChild(mSelfBlockView);
            SendChildViewToBack(mSelfBlockView);
        }
    }
    if (!mInnerBlockView) {
        mInnerBlockView = MakeBlockView(OVStyle::kInnerBorder);
        // The inner block hangs in the self block, not in the view, so whoever takes the self
        // block over gets both.
        mSelfBlockView->AddChild(mInnerBlockView);
    }
    // Needs both blocks, so it comes after they are made. The qualified name calls this class's
    // version even if a derived view overrides it.
    if (mBehavior) LayoutObjectView::SetRepetitionEdges(mBehavior->IsFirstRepetition(), mBehavior->IsLastRepetition());
    if (sharingView) {
        LayoutView::SharedBlockViewEntry& entry =
            sharingView->GetSharedBlockViewEntry(mObjectKey, mRepetition);
        entry.SetView(OVStyle::kSelf, mSelfBlockView);
        entry.SetView(OVStyle::kInnerBorder, mInnerBlockView);
        mUsesSharedBlockViews = true;
    }
    return mInnerBlockView;
}

void LayoutObjectView::BuildSubviewsIfNeeded() {
    if (HasViewFlag(kBlockViewsBuiltFlag)) return;
    BuildSubviews();
    // New blocks have no settled place yet; the request marks them and queues the view, and
    // LayoutIfNeeded does the work later.
    RequestBlockLayout(true, false);
}

void LayoutObjectView::AttachBlockViews() {
    for (CSSBlockView* block : {mSelfBlockView, mInnerBlockView})
        if (block) block->SetBlockHost(this);
}

// Takes the shared blocks over for the view about to draw: they move under it, behind its other
// children, and answer to it. DrawView calls this for each row in turn, so one pair can serve many
// rows.
void LayoutObjectView::RestoreSharedBlockViews() {
    if (!IsBlockViewSharingEnabled() || !mSelfBlockView) return;
    // Re-adding a block that is already here would only invalidate the view again.
    if (mSelfBlockView->GetParent() != this) AddChild(mSelfBlockView);
    SendChildViewToBack(mSelfBlockView);
    AttachBlockViews();
    // The shadow belongs to the shared entry and has to follow the self block to its new parent.
    if (LayoutView::SharedBlockViewEntry* entry = SharedEntryOf(*this); entry && entry->GetShadowView())
        PlaceShadowView(entry->GetShadowView(), mSelfBlockView);
    const LayoutObject* object = GetLayoutObject();
    // The blocks may have last shown another record, whose conditional formats need not hold for
    // this one, so what the proxy fetched is dropped.
    if (object && object->HasConditionalFormatting() && mRenderProxy) mRenderProxy->ClearFetched();
}

bool LayoutObjectView::BuildContentObjectViews(bool force, LayoutViewBuilder* builder) {
    BuildSubviewsIfNeeded();
    if (HasViewFlag(kContentsBuiltFlag)) return true;
    if (!builder) {
        // Without a builder from the caller, the one of the enclosing layout view's controller is
        // used. If there is none either, the answer is true, so that the caller does not keep
        // waiting for a build that cannot happen.
        LayoutView* layoutView = FindEnclosingLayoutView(this);
        LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
        builder = controller ? controller->GetOrCreateViewBuilder() : nullptr;
        if (!builder) return true;
    }
    const bool built = BuildContainedObjectViews(force, *builder);
    // A build left undone is tried again once the view shows: the became-visible message leads to
    // ProcessPendingMessages, which calls this method first.
    if (!built) NotifyWhenVisible();
    return built;
}

// Marks the layout as needed and queues the view; with now set, the self block is laid out on the
// spot as well. The flag stays set even then, so LayoutIfNeeded still comes by to place the
// contents.
void LayoutObjectView::RequestBlockLayout(bool needed, bool now) {
    if (!mRenderProxy) return;
    const bool previewing = mWindow && mWindow->GetUserMode() >= DataEntryView::kPreviewMode;
    // While the window is about to build its views again, work on the present ones would be thrown
    // away. Preview and the modes above it are exempt and lay out regardless.
    if (!previewing && mWindow && mWindow->IsViewRebuildPending()) return;
    if (mSelfBlockView) {
        mSelfBlockView->MarkNeedsLayout();
        // Laid out where the view is now: the layout that follows the request
        // then finds the block settled there.
        if (now) {
            mSelfBlockView->SetBlockRect(GetBlockRect());
            mSelfBlockView->LayoutFromHost();
        }
    }
    SetViewFlag(kNeedsBlockLayoutFlag, needed);
    if (needed && mProxyManager) mProxyManager->QueueViewForUpdate(ID());
}

// Runs the layout that RequestBlockLayout asked for. The contents are placed after the blocks,
// since their frame depends on where the blocks came to lie.
void LayoutObjectView::LayoutIfNeeded(bool force) {
    if (force) RequestBlockLayout(true, true);
    bool ran = false;
    // A block laid out already, with nothing marked in it since and in the
    // same place, would come out the same: a forced layout has just done it.
    const auto layOut = [this](CSSBlockView& block) {
        const CoordRect rect = GetBlockRect();
        if (block.IsSettledAt(rect)) return;
        block.SetBlockRect(rect);
        block.LayoutFromHost();
    };
    // Laying out can itself raise a new request, hence the loop rather than a single pass. The
    // flag is cleared before the work: cleared after it, a request made meanwhile would be lost.
    while (mSelfBlockView && HasViewFlag(kNeedsBlockLayoutFlag)) {
        SetViewFlag(kNeedsBlockLayoutFlag, false);
        layOut(*mSelfBlockView);
        if (mInnerBlockView) layOut(*mInnerBlockView);
        ran = true;
    }
    // With no layout pending the contents are already in place and are left alone.
    if (!ran) return;
    UpdateContentFrame();
    LayoutContents(GetBounds());
}

void LayoutObjectView::Restyle() {
    // Forgotten even if the view turns out to be outside a window below, so that a stale shadow
    // cannot be used once the view is back in one.
    mShadowCastMemo.known = false;
    // A view outside a live window has nothing to lay out or show; its memo is reset and the rest
    // is left.
    if (!GetTopLevelView() || IsInOrphanedHierarchy()) return;
    if (mSelfBlockView) RequestBlockLayout(true, false);
    SyncFrameWithObject();
    if (BehaviorIsActiveObject()) mBehavior->EnterObject(nullptr);
    if (mRenderProxy) mRenderProxy->ClearFetched();
}

// Frames ----------------------------------------------------------------------

Quarn::CoordRect LayoutObjectView::ComputeFrameRect(Quarn::CoordRect* unrotated) {
    // Without an object the result is an empty rectangle, and the unrotated one is left as the
    // caller set it.
    const LayoutObject* object = GetLayoutObject();
    if (!object) return {};
    // Object bounds are layout coordinates as stored; the engine places them
    // where the window's size puts objects that follow its edges (a behaviour
    // answers them placed). A view inside another object's view is placed
    // relative to that one's object.
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    CoordRect frame = mBehavior ? mBehavior->GetBounds()
                      : layout  ? layout->GetAutoresizedBounds(*object)
                                : object->GetBounds();
    // A view in a container that lies at its owner's origin is placed as in the owner.
    IView* parent = GetParent();
    // The owner takes the container's place only if the container hangs directly in it; otherwise
    // the container itself stays the parent for the tests below.
    if (auto* owning = ViewCast<IOwningView>(parent); owning && owning->GetOwner() &&
                                                          parent->GetParent() == owning->GetOwner())
        parent = owning->GetOwner();
    // A portal row lies at its portal's origin: its fields are placed as the
    // portal's first row shows them.
    if (auto* row = ViewCast<PortalRowView>(parent))
        parent = row->GetPortalView();
    // A view built apart keeps its layout coordinates, even when it lies in another object's view.
    if (!HasViewFlag(kBuiltApartFlag))
        if (auto* container = ViewCast<LayoutObjectView>(parent))
            if (const LayoutObject* outer = container->GetLayoutObject()) {
                // The outer object is placed by the same rule as the inner one, so both move alike
                // when the window grows. An outer object at 100,50 and an inner one at 120,60 give
                // a frame at 20,10.
                const CoordRect placed = layout ? layout->GetAutoresizedBounds(*outer) : outer->GetBounds();
                frame.x -= placed.x;
                frame.y -= placed.y;
            }
    if (unrotated) {
        // The object's bounds are its turned footprint: a quarter turn's
        // unturned box has the sides exchanged.
        const bool sideways = object->GetRotation() == 900 || object->GetRotation() == 2700;
        *unrotated = sideways ? CoordRect{0, 0, frame.height, frame.width} : CoordRect{0, 0, frame.width, frame.height};
    }
    if (IsTableBody() && mWindow && mWindow->GetUserMode() < DataEntryView::kPreviewMode) {
        // Table cells outside preview are moved onto whole device pixels so that neighbours meet
        // without a gap. The unturned box is snapped as well, to stay in step with the frame.
        SnapRectToPhysicalPixels_ToEnsureAbuttment(frame);
        if (unrotated) SnapRectToPhysicalPixels_ToEnsureAbuttment(*unrotated);
    }
    return frame;
}

void LayoutObjectView::RecomputeFrame() {
    SyncFrameWithObject();
}

void LayoutObjectView::SyncFrameWithObject() {
    const LayoutObject* object = GetLayoutObject();
    // With the object gone the view keeps its last frame; the stay check is what removes it.
    if (!object) return;
    // The view an object is edited in floats in the active object view at
    // its origin: that view places it over the object, which the object's
    // own place in the layout would put far off it.
    if (IView* activeObjectView = FindActiveObjectView(); activeObjectView && GetParent() == activeObjectView)
        return;
    CoordRect unrotated;
    const CoordRect frame = ComputeFrameRect(&unrotated);
    // Compared before the frame is set, since afterwards the old and new frames would be the same.
    // The delegate hears of it only in layout mode, for a selected object whose frame really
    // changes.
    const bool tellDelegate =
        mDelegate && IsLayoutModeWindow() && object->IsSelected() && !(GetFrame() == frame);
    if (tellDelegate) mDelegate->SelectionFrameChanged();
    // A turned object is edited upright: the views of the active object are not turned.
    const double rotation =
        object->GetRotation() != 0 && !BelongsToActiveObject(false) ? -object->GetRotationDegrees() : 0.0;
    IView::SetFrame(frame, unrotated, rotation);
    // An empty rectangle means not yet read, so GetCachedFrame will read the new frame when next
    // asked.
    mCachedFrame = {};
    // With an override in force the blocks lie in that rectangle and not in the view's bounds, so
    // a new frame gives them nothing to lay out.
    if (mBlockRectOverride == kNoBlockRectOverride) RequestBlockLayout(true, false);
}

void LayoutObjectView::SetFrame(const Quarn::CoordRect& frame) {
    const CoordRect before = GetBounds();
    DragHandlerView::SetFrame(frame);
    if (LayoutObjectBadgeView* badge = GetBadgeView()) badge->UpdateFrame();
    // Bounds and not frames are compared: a view that merely moves keeps its bounds and with them
    // its block layout.
    if (!(GetBounds() == before)) RequestBlockLayout(true, false);
}

namespace {

/// Where the outer shadow of a box laid over the rectangle falls; none
/// without one (an inset shadow stays inside the box).
std::optional<CoordRect> ShadowCastOf(const StyleImagedBox* box, const CoordRect& rect) {
    if (!box || !box->hasShadow || box->shadow.inset) return std::nullopt;
    const BoxShadow& shadow = box->shadow;
    // With 6 for the blur, a spread of 2 and an offset of 0,3, a box at 0,0 of 100 by 20 casts
    // from -8,-5 over 116 by 36. A negative spread counts as 0 here, so the result may be larger
    // than the shadow but is not cut short by it.
    const double reach = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(shadow.blurRadius) +
                         std::max(0.0, shadow.spread.Value());
    CoordRect cast = rect.Outset(reach, reach);
    cast.x += shadow.offsetX;
    cast.y += shadow.offsetY;
    return cast;
}

} // namespace

std::optional<Quarn::CoordRect> LayoutObjectView::GetShadowCastRect() {
    // No shadow is reported before the self block exists, or while the behaviour keeps the self
    // box from being drawn.
    if (!mSelfBlockView || !DrawsComponentBox(OVStyle::kSelf)) return std::nullopt;
    const CoordRect block = GetBlockRect();
    const State state = BehaviorState();
    ShadowCastMemo& memo = mShadowCastMemo;
    const uint64_t generation = mProxyManager ? mProxyManager->GetBoxRendererCache().GetGeneration() : 0;
    // The memo serves only if everything the shadow was worked out from is unchanged: block
    // rectangle, state, parent, proxy and the generation of the box cache. Without a manager there
    // is no generation to compare, so the shadow is worked out on each call.
    if (mProxyManager && memo.known && memo.block == block && memo.state == state.value &&
        memo.parent == GetParent() && memo.proxy == mRenderProxy && memo.boxGeneration == generation)
        return memo.cast;
    const std::optional<CoordRect> cast = ShadowCastOf(GetStyleBox(block, OVStyle::kSelf, state), block);
    // Read again: making the box may have moved the cache on.
    if (mProxyManager)
        memo = {true, block, state.value, GetParent(), mRenderProxy,
                mProxyManager->GetBoxRendererCache().GetGeneration(), cast};
    return cast;
}

Quarn::CoordRect LayoutObjectView::GetComponentDisplayRect(const Quarn::CoordRect& rect, Component component) {
    if (!DrawsComponentBox(component)) return rect;
    // Worked out anew and not taken from the memo, which holds just the self box over the block
    // rectangle, while rectangle and component vary here.
    const std::optional<CoordRect> cast = ShadowCastOf(GetStyleBox(rect, component, BehaviorState()), rect);
    return cast ? rect.Union(*cast) : rect;
}

Quarn::CoordRect LayoutObjectView::InsetByEffects(const Quarn::CoordRect& rect) {
    const std::optional<CoordRect> cast = GetShadowCastRect();
    if (!cast) return rect;
    const CoordRect block = GetBlockRect();
    // For a block at 0,0 of 100 by 20 and a shadow from -8,-5 over 116 by 36, the reach is 8 left
    // and right, 5 above and 11 below. The same rectangle passed in comes out as 8,5 with 84 by 4.
    const double top = std::max(0.0, double(block.y - cast->y));
    const double left = std::max(0.0, double(block.x - cast->x));
    const double right = std::max(0.0, double(cast->Right() - block.Right()));
    const double bottom = std::max(0.0, double(cast->Bottom() - block.Bottom()));
    return {rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom};
}

Quarn::CoordRect LayoutObjectView::GetDisplayRect() {
    CoordRect display = GetBounds();
    if (!GetLayoutObject()) return display;
    if (mSelfBlockView && DrawsComponentBox(OVStyle::kSelf)) {
        if (const std::optional<CoordRect> cast = GetShadowCastRect()) display = display.Union(*cast);
        // The shadow's own views, where this view holds them.
        const IView* shadowViews[] = {mSelfBlockView->GetShadowView(), mSelfBlockView->GetClipView()};
        // A shadow or clip view elsewhere, under another row's view for instance, has a frame in
        // other coordinates and must not be joined in.
        for (const IView* shadowView : shadowViews)
            if (shadowView && shadowView->GetParent() == this)
                display = display.Union(shadowView->GetFrame());
    }
    // The badge counts only while it is a direct child, as its frame is then in this view's
    // coordinates.
    if (LayoutObjectBadgeView* badge = GetBadgeView(); badge && badge->GetParent() == this)
        display = display.Union(badge->GetFrame());
    return display;
}

LayoutObjectBadgeView* LayoutObjectView::GetBadgeView() const {
    return dynamic_cast<LayoutObjectBadgeView*>(IView::ViewByIDIfExists(mBadgeView));
}

void LayoutObjectView::SetBadgeView(LayoutObjectBadgeView* view) {
    mBadgeView = view ? view->ID() : 0;
}

void LayoutObjectView::AddChild(IView* child) {
    DragHandlerView::AddChild(child);
    // A child added later would cover the badge, so the badge is raised again. When the badge
    // itself is the child being added, it stays where the base class put it.
    if (IView* badge = GetBadgeView(); badge && badge != child && badge->GetParent() == this)
        BringChildViewToFront(badge);
}

Quarn::CoordRect LayoutObjectView::GetCachedFrame() {
    // Empty stands for not known, so a view whose frame really is empty reads it on each call.
    if (mCachedFrame.IsEmpty()) mCachedFrame = GetFrame();
    return mCachedFrame;
}

Quarn::CoordRect LayoutObjectView::GetFrameInParent() {
    return mBehavior && GetParent() ? GetCachedFrame() : CoordRect{};
}

Quarn::CoordRect LayoutObjectView::GetInvalidationRect() {
    const CoordRect frame = GetObjectFrame();
    if (frame.IsEmpty() || !GetParent()) return frame;
    LayoutView* layoutView = GetEnclosingLayoutView();
    // The object's frame is in the parent's coordinates and is turned into the layout view's, with
    // a margin of 2 on each side. A view without a parent gets its frame back unchanged by the
    // line above.
    return GetParent()->GetBoundingRectOfRectInTermsOfView(frame, layoutView).Outset(2, 2);
}

Quarn::CoordPoint LayoutObjectView::GetBadgeAnchorPoint() {
    CoordPoint corner;
    if (GetParent()) {
        const CoordRect frame = GetObjectFrame();
        // The lower right corner is converted from the parent's coordinates into the view's own.
        // For an unturned field of 120 by 20 with an icon it is 120,20, then 118,18 after the
        // margin and 100,18 after the shift of 18.
        corner = GetParent()->ConvertPointToView({frame.Right(), frame.Bottom()}, this);
    }
    corner.x -= 2;
    corner.y -= 2;
    if (const LayoutObject* object = GetLayoutObject(); object && NeedsFieldBadgeShift(*object))
        corner.x -= kFieldBadgeShift;
    return corner;
}

Quarn::CoordRect LayoutObjectView::GetContentRect(Quarn::CoordRect* frame, bool) {
    const CoordRect rect = ComputeFrameRect(nullptr);
    if (frame) *frame = rect;
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), OVStyle::kSelf, BehaviorState());
    if (!box) return rect;
    // The content's offset inside the style box is carried over to the frame: a frame at x 50 and
    // content starting 4 in from the box's edge give 54. The size is the box's content size.
    return {rect.x + box->contentRect.x - box->rect.x, rect.y + box->contentRect.y - box->rect.y,
            box->contentRect.width, box->contentRect.height};
}

IView* LayoutObjectView::GetComponentViewAndRect(Quarn::CoordRect& rect, Component) {
    rect = GetBlockRect();
    return this;
}

void LayoutObjectView::MoveObjectBy(Quarn::CoordPoint delta, const Quarn::CoordPoint* grid) {
    LayoutObject* object = GetLayoutObject();
    if (!object || object->HasFlag(kLockedObjectFlag)) return;
    // Repetitions share one object, and the views of several may be told to move. Only the first
    // repetition changes the object's bounds, else one drag would add the delta several times; the
    // others just follow.
    if (!mBehavior || mBehavior->IsFirstRepetition()) {
        CoordRect bounds = object->GetBounds();
        bounds.x += delta.x;
        bounds.y += delta.y;
        // The resulting place is rounded, not the delta, so an object that was off the grid lands
        // on it: 13 moved by 4 on a grid of 6 gives 17, which becomes 18. A grid of 0 or less
        // leaves that axis free.
        if (grid && grid->x > 0) bounds.x = std::round(bounds.x / grid->x) * grid->x;
        if (grid && grid->y > 0) bounds.y = std::round(bounds.y / grid->y) * grid->y;
        object->SetBounds(bounds);
    }
    SyncFrameWithObject();
    mCachedFrame = {};
    if (mProxyManager) mProxyManager->NotifyObjectBoundsChanged(mObjectKey);
}

void LayoutObjectView::ResizeObjectBy(const Quarn::CoordRect& bounds, int32_t, int32_t, bool skip,
                                      bool keep) {
    // The new bounds go into the object through its first repetition only. When skipped, the view
    // still follows the object's present bounds and has the change posted.
    if (!skip && (!mBehavior || mBehavior->IsFirstRepetition())) {
        if (mBehavior)
            mBehavior->SetBounds(bounds, keep);
        else if (LayoutObject* object = GetLayoutObject())
            object->SetBounds(bounds);
    }
    mCachedFrame = {};
    OnObjectBoundsChanged();
}

void LayoutObjectView::OnObjectBoundsChanged() {
    mCachedFrame = {};
    SyncFrameWithObject();
    if (mProxyManager) mProxyManager->PostObjectBoundsChanged(mObjectKey);
}

bool LayoutObjectView::SetSelected(bool selected, bool exclusive) {
    LayoutObject* object = GetLayoutObject();
    if (!object) return false;
    // A group is selected as a whole, so its members never are on their own;
    // objects in a portal, a panel or a popover are selected like any other.
    bool inGroup = false;
    if (const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr)
        for (const LayoutObject* ancestor : layout->GetObjectStore().GetAncestors(*object))
            if (ancestor->GetType() == LayoutObject::kGroupObject) inGroup = true;
    // One view stands for the object in the selection: the first repetition, outside groups, and
    // not the view it is edited in. Tab panels are let through without these tests.
    const bool representative =
        object->GetType() == LayoutObject::kTabPanelObject ||
        (!BehaviorIsActiveObject() && !inGroup && (!mBehavior || mBehavior->IsFirstRepetition()));
    if (!representative) return false;
    // An object still selected from before its views were rebuilt joins again.
    const bool held = !mDelegate || mDelegate->IsViewSelected(*this);
    // Nothing to do when the state is already as asked. A selected object whose view the delegate
    // does not hold goes on, so that the new view is taken into the selection.
    if (object->IsSelected() == selected && (!selected || held)) return false;
    // Taking the selection may build the layout's views again, this one
    // among them: what follows reads only the object and the window's
    // proxies, which outlive the views.
    const Quarn::KTSerialKey<9> key = mObjectKey;
    LayoutObjectRenderProxyManager* proxies = mProxyManager;
    // The delegate may refuse, and then the object stays unselected. It is asked before the object
    // changes, so a refusal leaves nothing to undo.
    if (selected && mDelegate && !mDelegate->SelectView(*this, exclusive, false)) return false;
    if (!selected && mDelegate) mDelegate->DeselectView(*this);
    object->Select(selected);
    if (proxies) proxies->RedrawObjectViews(key);
    return true;
}

bool LayoutObjectView::IsTableView() {
    return mWindow && mWindow->GetViewStyle() == DataEntryView::kTableView && !IsLayoutModeWindow();
}

bool LayoutObjectView::IsTableBody() {
    return mWindow && mWindow->GetViewStyle() == DataEntryView::kTableView && !IsLayoutModeWindow();
}

bool LayoutObjectView::IsInHeaderFooterOrNavigationPart() {
    return mBehavior && mBehavior->IsInFixedPart();
}

bool LayoutObjectView::IsTableViewBodyCell() {
    // A field in a table view's header or footer is no cell, and its box keeps its padding and
    // margins.
    return IsTableView() && !IsInHeaderFooterOrNavigationPart();
}

// Visibility --------------------------------------------------------------------

bool LayoutObjectView::ShouldBeVisible() {
    if (mBehavior) return mBehavior->IsVisibleByHideCondition(false);
    const LayoutObject* object = GetLayoutObject();
    // Without an object there is no condition that could hide the view, so it counts as visible.
    return !object || object->IsObjectVisibleBasedOnHideCondition(mWindow);
}

void LayoutObjectView::SetRepetitionEdges(bool first, bool last) {
    // Needs both blocks and a repeating object, and leaves the active object's box alone.
    if (!mBehavior || !mBehavior->IsRepeating() || BehaviorIsActiveObject() || !mSelfBlockView || !mInnerBlockView)
        return;
    // Between repetitions the outer box is open and the inner box draws the
    // style's repetition border.
    if (mBehavior->AreRepetitionsHorizontal()) {
        // Of three repetitions side by side, the first opens its outer box on the right, the last
        // on the left and the middle one on both sides. The inner box draws its right edge as the
        // repetition border and hides its left one, so the line between two neighbours is drawn
        // once, by the left of the two.
        mSelfBlockView->hideRight = !last;
        mSelfBlockView->hideLeft = !first;
        mInnerBlockView->rightIsRepetitionBorder = !last;
        mInnerBlockView->hideLeft = !first;
    } else {
        mSelfBlockView->hideBottom = !last;
        mSelfBlockView->hideTop = !first;
        mInnerBlockView->bottomIsRepetitionBorder = !last;
        mInnerBlockView->hideTop = !first;
    }
    mSelfBlockView->NeedsDisplay(true);
    mInnerBlockView->NeedsDisplay(true);
}

void LayoutObjectView::SetSlideState(uint8_t state, LayoutViewBuilder* builder) {
    mSlideState = state;
    switch (state) {
    case kSlidHidden:
        SetVisible(false);
        break;
    case kUnslid:
        // Back from sliding, the view takes the object's own place again, and contents that were
        // not built while it was hidden are built now if the caller has a builder.
        SyncFrameWithObject();
        SetVisible(true);
        if (builder && !HasViewFlag(kContentsBuiltFlag)) BuildContainedObjectViews(true, *builder);
        break;
    // Other states show the view and leave its frame as it is; taking the object's place here
    // would undo a frame set for sliding.
    default:
        SetVisible(true);
        break;
    }
}

// With force, as in BindToRow, the hide condition wins even over an object being edited; the
// messages go through here without force.
void LayoutObjectView::UpdateVisibility(bool force) {
    if (!GetLayoutObject()) return;
    const bool visible = ShouldBeVisible();
    // An object being edited is never hidden under the user.
    if (!force && !visible && mWindow && mWindow->IsActiveObjectOrAncestorView(this)) return;
    SetVisibleAndRedisplay(visible);
}

void LayoutObjectView::SetVisibleAndRedisplay(bool visible) {
    if (IsVisible() == visible) return;
    SetVisible(visible);
    NeedsDisplay(true);
    // A view that asked to be told and now shows is told at once, without waiting to be drawn.
    if (visible && mVisibilityRequested && HasVisibleArea()) ViewVisibleNotification();
}

bool LayoutObjectView::HasVisibleArea() const {
    CoordRect visible;
    return GetVisibleBounds_Accurate(visible);
}

bool LayoutObjectView::IsVisibleOrActive() {
    return HasVisibleArea() || BehaviorIsActiveObject();
}

void LayoutObjectView::OnViewOrphanedFromTopLevelHierarchy() {
    // A popover button's popover lies apart from it, in the layout view: it
    // goes with its button (a record deleted, a portal row gone) rather than
    // point at a view that is no more.
    if (auto* popover = dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(mPopoverView))) {
        // The id is cleared before the popover is dismissed, so anything that asks for the popover
        // meanwhile no longer finds it.
        mPopoverView = 0;
        popover->Dismiss();
    }
    if (!HasViewFlag(kVisibleMessagePendingFlag)) return;
    // The became-visible message posted earlier is no longer counted on; the view asks again and
    // is told when it next shows.
    SetViewFlag(kVisibleMessagePendingFlag, false);
    NotifyWhenVisible();
}

namespace {

// The views that asked to be told when they show, by identifier: a view that
// has gone since is dropped when the list is next read.
std::vector<ViewID>& WaitingForVisibility() {
    static std::vector<ViewID> waiting;
    return waiting;
}

} // namespace

void LayoutObjectView::NotifyWhenVisible() {
    // Listed at the first request only, while the flag is still unset; further requests before the
    // answer add nothing.
    if (!mVisibilityRequested) WaitingForVisibility().push_back(ID());
    mVisibilityRequested = true;
}

// Tells the waiting views that now show inside the area, and answers whether there were any. Views
// that do not show yet go back on the list.
bool LayoutObjectView::NotifyWaitingViewsShownIn(IView& topLevel, const Quarn::CoordRect& area) {
    if (area.IsEmpty()) return false;
    std::vector<ViewID> waiting;
    // The list is emptied before it is walked, so views put back on it, and views that ask anew
    // while others are told, land in a fresh list and do not disturb the loop.
    waiting.swap(WaitingForVisibility());
    // A view asks again after it was told some other way: it is listed once.
    std::sort(waiting.begin(), waiting.end());
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    std::vector<ViewID> shown;
    for (const ViewID id : waiting) {
        auto* view = ViewCast<LayoutObjectView>(IView::ViewByIDIfExists(id));
        // A view that has ended, or was told some other way such as by being drawn, drops off the
        // list here.
        if (!view || !view->mVisibilityRequested) continue;
        (view->ShowsInside(topLevel, area) ? shown : WaitingForVisibility()).push_back(id);
    }
    // Telling one view may end another: each is looked up again.
    for (const ViewID id : shown)
        if (auto* view = ViewCast<LayoutObjectView>(IView::ViewByIDIfExists(id)); view && view->mVisibilityRequested)
            view->ViewVisibleNotification();
    return !shown.empty();
}

// Posts a message instead of acting directly, because DrawView calls this in the middle of
// drawing. The content is built and the queue replayed when the message arrives in OnMessage.
void LayoutObjectView::ViewVisibleNotification() {
    mVisibilityRequested = false;
    SetViewFlag(kVisibleMessagePendingFlag, true);
    IView::PostMessage(ID(), nullptr, Manager::kBecameVisibleMessage, 0);
}

// Hit testing ---------------------------------------------------------------------

bool LayoutObjectView::IsHitOnOutlineOnly(const StyleImagedBox* box) {
    const LayoutObject* object = GetLayoutObject();
    // Outside layout mode, or with a fill of any kind, the whole box takes the click. The case of
    // an unfilled frame arises in layout mode only.
    if (!box || !IsLayoutModeWindow() || box->backgroundFillKind != StyleConverter::kNoFill || !object) return false;
    // An unfilled frame lets clicks inside it reach what lies behind; a text,
    // a field or a picture shows its content all over its box, and a click
    // anywhere on that content means the object.
    switch (object->GetType()) {
    case LayoutObject::kTextObject:
    case LayoutObject::kFieldObject:
    case LayoutObject::kGraphicObject: return false;
    default: return true;
    }
}

bool LayoutObjectView::HitTestObjectShape(Quarn::CoordPoint point) {
    const CoordRect rect = GetBlockRect();
    if (!IsVisible()) return false;
    const StyleImagedBox* box = GetStyleBox(rect, OVStyle::kSelf, BehaviorState());
    if (!InRoundedRect(point, rect, box)) return false;
    if (!IsHitOnOutlineOnly(box)) return true;
    // The band that takes the click is the border plus 2: a border of 1 can be hit within 3 of the
    // edge, a point further in falls through to what lies behind.
    return !InRoundedRect(point, InsetByBorders(rect, *box, 2), box);
}

// Asks the object's shape first and its children second, so a point in a cut-off corner or in the
// hollow of an unfilled frame reaches neither the object nor what lies in it.
IView* LayoutObjectView::HitTest(Quarn::CoordPoint point) {
    const LayoutObject* object = GetLayoutObject();
    if (!object) return DragHandlerView::HitTest(point);
    bool hit = false;
    switch (object->GetType()) {
    case LayoutObject::kLineObject:
    case LayoutObject::kOvalObject:
    case LayoutObject::kTabControlObject: {
        if (!IsVisible()) return nullptr;
        const CoordRect rect = GetBlockRect();
        const StyleImagedBox* box = GetStyleBox(rect, OVStyle::kSelf, BehaviorState());
        // Lines, ovals and tab controls are tested by the engine, which knows their shapes; the
        // border width goes along, or 1 without a style box.
        hit = object->PtInObject(rect, point, box ? box->borders.TopWidth() : 1);
        // An unfilled oval in layout mode is taken by its ring only.
        if (hit && object->GetType() == LayoutObject::kOvalObject && IsHitOnOutlineOnly(box)) {
            // A temporary oval laid inside the borders is the hollow: a point within it hits the
            // outer oval but not the ring, so the hit is taken back.
            Quarn::LayoutObject oval(LayoutObject::kOvalObject);
            hit = !oval.PtInObject(InsetByBorders(rect, *box, 0), point);
        }
        break;
    }
    default:
        hit = HitTestObjectShape(point);
    }
    if (!hit) return nullptr;
    IView* inside = DragHandlerView::HitTest(point);
    // The innermost child at the point wins; the view answers for itself where no child lies.
    return inside ? inside : this;
}

bool LayoutObjectView::HitTest(const Quarn::CoordRect& rect, bool contained) {
    const CoordRect block = GetBlockRect();
    // With contained set, the given rectangle must lie wholly within the block rectangle, in the
    // view's own coordinates. IsEnclosedByRect tests the other way round, the view's frame within
    // a rectangle in the parent's coordinates.
    if (contained)
        return rect.x >= block.x && rect.y >= block.y && rect.Right() <= block.Right() &&
               rect.Bottom() <= block.Bottom();
    return block.DoesIntersect(rect);
}

bool LayoutObjectView::IsEnclosedByRect(const Quarn::CoordRect& rect) {
    const CoordRect frame = GetFrame();
    return frame.x >= rect.x && frame.y >= rect.y && frame.Right() <= rect.Right() &&
           frame.Bottom() <= rect.Bottom();
}

// Drawing -----------------------------------------------------------------------------

void LayoutObjectView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    // Being drawn proves that the view shows, which settles a pending request to be told.
    if (mVisibilityRequested) ViewVisibleNotification();
    // Must happen before the children are drawn: the shared blocks may still hang in another row's
    // view and would be missing from this one.
    RestoreSharedBlockViews();
    graphics.SetAntiAlias(true);
    const LayoutObject* object = GetLayoutObject();
    // Only a line is stroked here; the boxes of other kinds are drawn by their block views.
    if (!object || object->GetType() != LayoutObject::kLineObject) return;
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    const CoordRect placed = layout ? layout->GetAutoresizedBounds(*object) : object->GetBounds();
    // The line runs corner to corner in the view's own coordinates, so only the size of the
    // object's placed bounds counts.
    const CoordRect rect{0, 0, placed.width, placed.height};
    const StyleImagedBox* box = GetStyleBox(rect, OVStyle::kSelf, BehaviorState());
    const double w = box ? box->borders.TopWidth() : 1;
    if (w <= 0) return;
    // Odd widths fall on pixel centres.
    const double shift = (w < 1 || static_cast<int64_t>(w) % 2 == 1) ? 0.5 : 0;
    const bool wide = rect.width >= rect.height;
    // Widths of 1 and 3 shift by 0.5 both ways, a width of 2 not at all. A line thinner than 1 is
    // shifted only across its run: a wide one in y, a tall one in x.
    const double sx = (w < 1 && !wide) ? 0 : shift, sy = (w < 1 && wide) ? 0 : shift;
    graphics.SaveState();
    graphics.SetStrokeWidth(w);
    if (box) graphics.SetStrokeColor(box->borders.top.color);
    // A line mirrored once rises from its bottom left corner.
    const bool rising = Quarn::ShapeLayoutObject::IsLineSlopePositive(object->GetFlags());
    // Only the two heights change places for a rising line; it is still stroked from left to
    // right.
    const double fromY = rising ? double(rect.Bottom()) : double(rect.y);
    const double toY = rising ? double(rect.y) : double(rect.Bottom());
    graphics.StrokeLine({rect.x + sx, fromY + sy}, {rect.Right() + sx, toY + sy});
    graphics.RestoreState();
}

void LayoutObjectView::DrawSelectionGlow(IGraphics& graphics) {
    const LayoutObject* object = GetLayoutObject();
    if (!object) return;
    AttachBlockViews();
    const bool locked = IsLayoutModeWindow() && object->HasFlag(kLockedObjectFlag);
    CoordRect rect = GetObjectFrame();
    if (rect == CoordRect::kZero) return;
    // The glow is drawn in the layout view's coordinates, as it reaches beyond the object's own
    // view.
    if (GetParent()) rect = GetParent()->GetBoundingRectOfRectInTermsOfView(rect, GetEnclosingLayoutView());
    rect = rect.Outset(2, 2);
    graphics.SaveState();
    graphics.SetStrokeColor(locked ? kLockedSelectionGlowColor : kSelectionGlowColor);
    graphics.SetStrokeWidth(2);
    graphics.BeginPath();
    if (object->GetType() == LayoutObject::kOvalObject)
        graphics.AddEllipseInRect(rect.Inset(1, 1));
    else
        graphics.EmitRoundedRectPath(rect, {2, 2}, {2, 2}, {2, 2}, {2, 2});
    graphics.StrokePath();
    graphics.RestoreState();
}

bool LayoutObjectView::GetFocusRingColor(igColor& color) {
    // The answer is yes in both cases: an override for the focus state that is not fully
    // transparent is used, and otherwise the colour beneath the object.
    if (GetBackgroundColorOverride(OVStyle::kSelf, OVStyle::kFocus, color) && color.alpha > 0) return true;
    color = ColorBeneathObject();
    return true;
}

igColor LayoutObjectView::ColorBeneathObject() {
    return igColor::kWhite;
}

// The block views' host ----------------------------------------------------------

Quarn::CoordRect LayoutObjectView::GetBlockRect() {
    // The special value kNoBlockRectOverride stands for no override, and then the blocks fill the
    // view's bounds.
    return mBlockRectOverride == kNoBlockRectOverride ? GetBounds() : mBlockRectOverride;
}

LayoutObjectView::State LayoutObjectView::GetBlockState() {
    return BehaviorState();
}

void LayoutObjectView::UpdateBlocks(bool recompute, bool redraw) {
    if (recompute) RequestBlockLayout(true, false);
    if (redraw) NeedsDisplay(true);
}

const StyleImagedBox* LayoutObjectView::GetStyleBoxForUpdate(const Quarn::CoordRect& rect,
                                                             Component component, State state) {
    return GetStyleBox(rect, component, state);
}

// Source of the style boxes used for drawing, hit testing and shadows. Callers must be ready for
// null, which a view without a proxy gets.
const StyleImagedBox* LayoutObjectView::GetStyleBox(const Quarn::CoordRect& rect, Component component,
                                                    State state) {
    if (!mRenderProxy) return nullptr;
    const LayoutView* layoutView = GetEnclosingLayoutView();
    const BoxLayoutViewInfo info{layoutView ? layoutView->GetPrintFlags() : 0};
    BoxRendererCache::BoxOptions options;
    // Points at the local above, which is why that one is declared outside the call: it has to
    // last until GetBoxRenderer returns.
    options.layoutView = layoutView ? &info : nullptr;
    // The caller gets a plain pointer and no share in the box, so it should be asked for again
    // rather than kept.
    return mRenderProxy->GetBoxRenderer(rect, component, state, options).get();
}

const Quarn::IStyle* LayoutObjectView::GetObjectStyle() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    return object && layout && mProxyManager
               ? mProxyManager->GetBoxRendererCache().GetObjectStyle(*layout, *object)
               : nullptr;
}

ObjectTextStyle LayoutObjectView::GetTextStyle(State state) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return {};
    return ObjectTextStyle::Resolve(*object, GetObjectStyle(), state);
}

bool LayoutObjectView::DrawsComponentBox(Component component) {
    // A view without a behaviour has nobody to forbid it and draws each component.
    return !mBehavior || mBehavior->DrawsComponent(component);
}

void LayoutObjectView::PlaceShadowView(IView* view, CSSBlockView*) {
    if (LayoutView::SharedBlockViewEntry* entry = SharedEntryOf(*this);
        entry && entry->GetShadowView() != view) {
        // A shared entry holds one shadow view; the former one leaves its parent before the new
        // one, which may be null, takes its place.
        if (IView* old = entry->GetShadowView(); old && old->GetParent()) old->RemoveFromParent();
        entry->SetShadowView(view);
        if (view && view->GetParent()) {
            // Another row's view drew last: this one takes the blocks back.
            if (mSelfBlockView && mSelfBlockView->GetParent() != this) RestoreSharedBlockViews();
            return;
        }
    }
    if (!view || !mSelfBlockView || !mSelfBlockView->GetParent()) return;
    // The shadow goes right below the self block so that the box covers it. It is hidden, not
    // removed, while the behaviour keeps the box from being drawn.
    mSelfBlockView->GetParent()->InsertChildViewBelowChildView(view, mSelfBlockView);
    view->SetVisible(DrawsComponentBox(OVStyle::kSelf));
}

// Conditional colours give way in three cases: the object has no conditional formats, the state
// shows as focus, or a blank form is printed with boxed or underlined fields. A blank form without
// either of these keeps them.
bool LayoutObjectView::ConditionalColorsSuppressed(State state) {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !object->HasConditionalFormatting() || Quarn::StyleStateSet::Shown(state) == OVStyle::kFocus)
        return true;
    const LayoutView* layoutView = GetEnclosingLayoutView();
    const uint32_t flags = layoutView ? layoutView->GetPrintFlags() : 0;
    return (flags & LayoutView::kBlankFormFlag) &&
           (flags & (LayoutView::kBlankFormBoxedFlag | LayoutView::kBlankFormUnderlinedFlag));
}

bool LayoutObjectView::FocusBackgroundOverride(Component component, State state, igColor& color) {
    const LayoutObject* object = GetLayoutObject();
    if (component != OVStyle::kSelf || !object || object->GetType() != LayoutObject::kFieldObject)
        return false;
    // A field drawn with active borders counts as focused here, even if its state says otherwise.
    if (state != OVStyle::kFocus && !(mBehavior && mBehavior->DrawsActiveBorders(false))) return false;
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!(layout && layout->IsClassicTheme()) && !IsTableView()) return false;
    // Only a transparent object takes the colour beneath it.
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), OVStyle::kSelf, state);
    // A colour that is at all opaque stays as it is. Without a style box nothing can be said about
    // transparency, so there is no override either.
    if (!box || box->backgroundLayers.backgroundColor.alpha > 0) return false;
    if (box->backgroundFillKind != StyleConverter::kNoFill &&
        box->backgroundFillKind != StyleConverter::kColorFill)
        return false;
    color = ColorBeneathObject();
    return true;
}

bool LayoutObjectView::FindConditionalColor(Component component, int32_t property, igColor& color) {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !mRenderProxy) return false;
    const std::vector<Quarn::ConditionalFormat>& formats = object->GetConditionalFormats();
    const std::vector<int32_t>& applying = mRenderProxy->GetConditionalFormatStyles();
    // The last format that applies wins.
    for (auto it = applying.rbegin(); it != applying.rend(); ++it) {
        // The list of applying formats was fetched earlier and may not match the object's present
        // formats; an index outside them is passed over.
        if (*it < 0 || static_cast<size_t>(*it) >= formats.size()) continue;
        // Looked up in the format's normal state whatever state the view is in. A format that
        // applies but does not set this colour is passed over, and the one before it gets its
        // turn.
        const OVStyle::Value* value =
            formats[*it].style.Find(component, OVStyle::kNormal, OVStyle::Property(property));
        if (const auto* found = value ? std::get_if<OVStyle::Color>(value) : nullptr) {
            color = StyleConverter::ToColor(*found);
            return true;
        }
    }
    return false;
}

bool LayoutObjectView::GetBackgroundColorOverride(Component component, State state, igColor& color) {
    // The two sources exclude each other: where conditional colours are held back, the focus rule
    // may still give a colour; where they count, it is not asked.
    if (ConditionalColorsSuppressed(state)) return FocusBackgroundOverride(component, state, color);
    return FindConditionalColor(component, OVStyle::kBackgroundColor, color);
}

bool LayoutObjectView::GetIconColorOverride(Component component, State state, igColor& color) {
    if (ConditionalColorsSuppressed(state)) return false;
    return FindConditionalColor(component, OVStyle::kIconColor, color);
}

// Image cache keys -------------------------------------------------------------------

LayoutObjectView::ImageKeyInputs LayoutObjectView::GatherImageKeyInputs() {
    // Collects what the picture depends on as plain numbers, so that BuildImageCacheKey can
    // compare it quickly. Anything new that changes the look has to be added here and to the key's
    // text, else views that look different get the same key.
    ImageKeyInputs in;
    in.object = mObjectKey;
    in.state = BehaviorState().value;
    if (mBehavior && mBehavior->IsRepeating()) {
        in.first = mBehavior->IsFirstRepetition();
        in.last = mBehavior->IsLastRepetition();
        // 0 stands for a view that does not repeat, 1 for a first or last repetition, 2 for one in
        // between. Only the middle ones put their size into the key.
        in.repetition = in.first || in.last ? 1 : 2;
        if (in.repetition == 2) {
            // Floats are kept as bit patterns and so compared exactly; BuildImageCacheKey turns
            // them back into numbers for the text.
            in.size[0] = std::bit_cast<uint32_t>(static_cast<float>(GetFrame().height));
            in.size[1] = std::bit_cast<uint32_t>(static_cast<float>(GetFrame().width));
        }
    }
    in.box = DrawsComponentBox(OVStyle::kSelf);
    in.activeBorders = mBehavior && mBehavior->DrawsActiveBorders(false);
    in.iconOrScrollbar = mBehavior && mBehavior->DrawsIconOrScrollbar();
    const LayoutObject* object = GetLayoutObject();
    if (object && object->HasConditionalFormatting()) {
        const auto keep = [&in](int at, const igColor& color) {
            for (float channel : {color.red, color.green, color.blue, color.alpha})
                in.colors[at++] = std::bit_cast<uint32_t>(channel);
        };
        igColor color;
        // The background's four channels fill places 0 to 3 and the icon's 4 to 7; the flags tell
        // whether the places are in use.
        if ((in.background = GetBackgroundColorOverride(OVStyle::kSelf, BehaviorState(), color))) keep(0, color);
        if ((in.icon = GetIconColorOverride(OVStyle::kIcon, BehaviorState(), color))) keep(4, color);
    }
    return in;
}

const Quarn::unistring& LayoutObjectView::BuildImageCacheKey() {
    // Asked for every picture a pass looks up: what the key is made from is
    // gathered each time, the text written only when that moved.
    ImageKeyInputs in = GatherImageKeyInputs();
    if (mImageKeyInputs && *mImageKeyInputs == in) return mImageKey;
    std::string key = "LOV[";
    AppendKeyForDebug(key, mObjectKey);
    key += "] state:";
    key += std::to_string(in.state);
    if (in.repetition == 1) {
        // A first repetition of several writes 1:1, the last writes 0:0, and an only one, both
        // first and last, writes 0:1.
        key += in.last ? " rep:0:" : " rep:1:";
        key += in.first ? '0' : '1';
    } else if (in.repetition == 2) {
        std::ostringstream size;
        // Height comes before width: a middle repetition 100 wide and 20 high writes {20, 100}.
        size << " rep:{" << std::bit_cast<float>(in.size[0]) << ", " << std::bit_cast<float>(in.size[1]) << "}";
        key += size.str();
    }
    if (in.box) key += " bordersAndBg";
    if (in.activeBorders) key += " activeBorders";
    if (in.iconOrScrollbar) key += " iconOrScrollbar";
    if (in.background || in.icon) {
        std::ostringstream colors;
        const auto color = [&in](int at) {
            return igColor{std::bit_cast<float>(in.colors[at]), std::bit_cast<float>(in.colors[at + 1]),
                           std::bit_cast<float>(in.colors[at + 2]), std::bit_cast<float>(in.colors[at + 3])};
        };
        if (in.background) {
            colors << " backgroundColor:";
            WriteColor(colors, color(0));
        }
        if (in.icon) {
            colors << " iconColor:";
            WriteColor(colors, color(4));
        }
        key += colors.str();
    }
    mImageKey = Quarn::unistring::FromUTF8(key);
    // Stored together with the text; the comparison at the top relies on both belonging to each
    // other.
    mImageKeyInputs = in;
    return mImageKey;
}

bool LayoutObjectView::CanCacheImage() {
    // Every view here has a backing picture of its own, so the view is only
    // asked whether it draws content.
    if (!GetLayoutObject() || !DoesDrawContent()) return false;
    // Views outside the active object may keep a picture; the tests below concern only the one
    // being edited.
    if (!BelongsToActiveObject(false)) return true;
    if (!mBehavior) return false;
    // A box drawn from a picture is not one to keep while it is edited.
    const StyleImagedBox* box =
        mSelfBlockView ? mSelfBlockView->GetStyleBox(std::optional<State>(BehaviorState())) : nullptr;
    return !box || box->backgroundFillKind != StyleConverter::kPictureFill;
}

ImageCacheEntry::Ptr LayoutObjectView::CreateImageCacheForView() {
    // A picture made while the layout is pending would show the old arrangement, so none is made
    // until LayoutIfNeeded has run.
    if (HasViewFlag(kNeedsBlockLayoutFlag) || !CanCacheImage()) return nullptr;
    const std::shared_ptr<IImageCacheEntryDelegate> delegate = CreateImageCacheEntryDelegate();
    // The delegate made here only shows whether this kind of view has one at all; the entry itself
    // comes from the base class.
    if (!delegate) return nullptr;
    return BaseView::CreateImageCacheForView();
}

void LayoutObjectView::RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) {
    // A view that stopped being cacheable (it became the active object, its
    // blocks await layout) lets its picture go and draws directly.
    if (HasViewFlag(kNeedsBlockLayoutFlag) || !CanCacheImage()) ReleaseImageCacheEntry();
    DragHandlerView::RenderContent(graphics, dirty);
}

IBlockImageCacheSource* LayoutObjectView::GetImageCacheSource() {
    return &mImageCacheSource;
}

Quarn::unistring LayoutObjectView::BlockImageCacheSource::GetImageCacheKey(Component component) const {
    // Pictures are shared within one layout view only: object keys repeat across files.
    LayoutView* layoutView = mView.GetEnclosingLayoutView();
    if (!layoutView || !mView.GetLayoutObject()) return {};
    const Quarn::unistring& base = mView.BuildImageCacheKey();
    auto kept = std::find_if(mKeys.begin(), mKeys.end(),
                             [component](const ScopedKey& k) { return k.component == component; });
    // The finished key is used again while layout view, object and base text are the same, so the
    // joining below happens only after a change.
    if (kept != mKeys.end() && kept->layoutView == layoutView->ID() && kept->object == mView.GetLayoutObjectKey() &&
        kept->base == base)
        return kept->key;
    // One entry is kept per component, added when that component is first asked for.
    if (kept == mKeys.end()) {
        kept = mKeys.emplace(mKeys.end());
        kept->component = component;
    }
    kept->layoutView = layoutView->ID();
    kept->object = mView.GetLayoutObjectKey();
    kept->base = base;
    // A view may answer another object's key (a tab control answers its first
    // panel's); the blocks' pictures are still their own object's.
    // What is added is ASCII (numbers and the key's hex digits), so it is
    // widened as it stands rather than decoded into a string of its own.
    std::string scope;
    scope.reserve(64);
    scope += " in:";
    scope += std::to_string(layoutView->ID());
    scope += " of:";
    AppendKeyForDebug(scope, mView.GetLayoutObjectKey());
    scope += " component:";
    scope += std::to_string(static_cast<int32_t>(component));
    kept->key.clear();
    kept->key.reserve(base.size() + scope.size());
    kept->key += base;
    kept->key.append(scope.begin(), scope.end());
    return kept->key;
}

// Messages -------------------------------------------------------------------------

bool LayoutObjectView::MustWaitForFrozenWindow() {
    LayoutView* layoutView = GetEnclosingLayoutView();
    // Printing does not wait for a frozen window, as its pages are needed now.
    if (!layoutView || layoutView->IsPrinting() || !mWindow) return false;
    auto* script = dynamic_cast<RunningScript*>(mWindow->GetScriptRuntime());
    // The window's own script comes first; without one, the script running at the moment is asked.
    if (!script) script = GetRunningScript();
    Quarn::ScriptRuntimeBase* runtime = script ? &script->GetRuntimeBase() : nullptr;
    if (!runtime || !runtime->IsRunning() || !script->IsWindowFrozen()) return false;
    // One runtime is observed at a time. A different one replaces the former, and asking again
    // during the same script adds no second observer.
    if (mObservedRuntime != runtime) {
        StopObservingScriptRuntime();
        runtime->AddObserver(*this);
        mObservedRuntime = runtime;
    }
    return true;
}

void LayoutObjectView::StopObservingScriptRuntime() {
    if (mObservedRuntime) mObservedRuntime->RemoveObserver(*this);
    mObservedRuntime = nullptr;
}

bool LayoutObjectView::CanReceiveMessages() {
    if (!IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(ID())) return false;
    // A row in the reuse pool stands for no record at the moment, so its views hold their messages
    // until it is used again.
    if (const PortalRowView* row = GetPortalRowView(); row && row->IsInReusePool()) return false;
    LayoutView* layoutView = GetEnclosingLayoutView();
    const bool printing = layoutView && layoutView->IsPrinting();
    // With a rebuild pending these views are about to be replaced; printing goes on with the ones
    // it has.
    if (!printing && mWindow && mWindow->IsViewRebuildPending()) return false;
    return FetchLayoutObject(true) != nullptr;
}

void LayoutObjectView::QueueMessage(uint64_t message, bool requestVisibility) {
    // A message already waiting is not added twice. Ten restyles while hidden are replayed as one,
    // in the place of the first.
    if (std::find(mPendingMessages.begin(), mPendingMessages.end(), message) == mPendingMessages.end())
        mPendingMessages.push_back(message);
    if (requestVisibility) NotifyWhenVisible();
}

// Sorts a message in a fixed order: removal, the became-visible message and the stay check come
// first and are not held back. What is left is queued if the view cannot take it or the window is
// frozen, handled if it is urgent or the view shows, and otherwise queued until it does.
void LayoutObjectView::OnMessage(void*, uint64_t message, int64_t, bool) {
    // A message may mean a new style or place, so the shadow is worked out again when next asked
    // for.
    mShadowCastMemo.known = false;
    if (IsBeingClosed() || message == Manager::kDeferredRemovalMessage) {
        // The parent may hold the last reference; without this hold the view could end inside
        // RemoveFromParent while its own method is still running.
        Viewkit::RetainView(this);
        RemoveFromParent();
        QueueMessage(message, false);
        Viewkit::AutoReleaseView(this);
        return;
    }
    if (message == Manager::kBecameVisibleMessage) {
        SetViewFlag(kVisibleMessagePendingFlag, false);
        ProcessPendingMessages();
        return;
    }
    if (message == Manager::kStayCheckMessage) {
        // The view stays if its behaviour still finds the object or, without a behaviour, if the
        // lookup by key does. Otherwise it is forgotten by the layout view and leaves the tree.
        if (FetchLayoutObjectIfAny(true) || (!mBehavior && GetLayoutObject())) return;
        if (LayoutView* layoutView = GetEnclosingLayoutView()) layoutView->ForgetObjectView(this);
        Viewkit::RetainView(this);
        RemoveFromParent();
        Viewkit::AutoReleaseView(this);
        return;
    }
    if (!CanReceiveMessages()) {
        // Asks to be told only if nothing of the view shows. One that already shows is waiting for
        // something else, such as the end of a rebuild.
        QueueMessage(message, !HasVisibleArea());
        return;
    }
    if (MustWaitForFrozenWindow()) {
        QueueMessage(message, false);
        return;
    }
    const bool atOnce = std::find(std::begin(kAtOnceMessages), std::end(kAtOnceMessages), message) !=
                        std::end(kAtOnceMessages);
    LayoutView* layoutView = GetEnclosingLayoutView();
    // A view of no width or height has no visible area; in print its messages are handled all the
    // same, since they may give it its size.
    const bool printingEmpty =
        layoutView && layoutView->IsPrinting() && (GetBounds().width == 0 || GetBounds().height == 0);
    const bool activePopover = layoutView && layoutView->GetActivePopoverView() == this;
    // An active object and an open popover are served even without a visible area, as the user is
    // at work in them.
    if (atOnce || printingEmpty || HasVisibleArea() || BehaviorIsActiveObject() || activePopover) {
        HandleViewMessage(message);
        return;
    }
    QueueMessage(message, true);
}

void LayoutObjectView::ProcessPendingMessages() {
    if (mWindow && mWindow->IsViewRebuildPending()) {
        LayoutView* layoutView = GetEnclosingLayoutView();
        if (!layoutView || !layoutView->IsPrinting()) return;
    }
    // Contents are built before the replay, so the queued messages find the views they are meant
    // for.
    BuildContentObjectViews(false, nullptr);
    std::vector<uint64_t> messages;
    // The queue is taken out first, because OnMessage may put a message back; looping over the
    // member itself would meet those again or lose its place.
    messages.swap(mPendingMessages);
    for (uint64_t message : messages)
        OnMessage(nullptr, message, 0, false);
}

namespace {

void HandPageBreakToTexts(IView& view, IPageBreakFunctor* breaks) {
    for (IView* child : view.GetChildren()) {
        // An object view inside this one is skipped with everything in it, so the break goes only
        // to the texts that belong to this object.
        if (dynamic_cast<LayoutObjectView*>(child)) continue;
        if (auto* text = dynamic_cast<TextContentView*>(child)) text->SetPageBreak(breaks);
        HandPageBreakToTexts(*child, breaks);
    }
}

} // namespace

void LayoutObjectView::PrepareForPageLayout(IPageBreakFunctor* breaks) {
    HandPageBreakToTexts(*this, breaks);
}

void LayoutObjectView::PrepareForPrintedPage() {
    if (!IsVisible()) return;
    // Nothing is waiting and the contents are there, so the page can be printed as it is.
    if (!mVisibilityRequested && !HasViewFlag(kVisibleMessagePendingFlag) && mPendingMessages.empty() &&
        HasViewFlag(kContentsBuiltFlag))
        return;
    // Printing cannot wait for a posted message to arrive: the request and its flag are cleared,
    // and the work that message would start is done right here.
    mVisibilityRequested = false;
    SetViewFlag(kVisibleMessagePendingFlag, false);
    ProcessPendingMessages();
}

void LayoutObjectView::HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) {
    ProcessPendingMessages();
    // If the window is still frozen, the replay has queued the messages again and the runtime goes
    // on being observed until the queue is empty.
    if (mPendingMessages.empty()) StopObservingScriptRuntime();
}

// Carries out a message that OnMessage has let through, by way of the table at the top. Most
// reactions look at the hide condition first, because a change in the data may show or hide the
// object.
void LayoutObjectView::HandleViewMessage(uint64_t message) {
    const MessageReaction* entry = FindReaction(message);
    if (!entry) return;
    switch (entry->reaction) {
    case Reaction::kRestyle:
        UpdateVisibility(false);
        RequestBlockLayout(true, false);
        Restyle();
        break;
    case Reaction::kRedisplay:
        UpdateVisibility(false);
        NeedsDisplay(true);
        break;
    case Reaction::kFieldRedisplay:
        UpdateVisibility(false);
        NeedsDisplay(false);
        break;
    case Reaction::kSyncFrame:
        SyncFrameWithObject();
        break;
    case Reaction::kLayout:
        LayoutIfNeeded(false);
        break;
    case Reaction::kAppearance:
        // Laid out at once, unlike a restyle, so that the selection refreshed below already finds
        // the object's new shape.
        RequestBlockLayout(true, true);
        // A selected object's look may change its frame: the knobs follow.
        if (mDelegate && IsLayoutModeWindow()) mDelegate->RefreshSelectionDisplay();
        if (mRenderProxy) mRenderProxy->ClearFetched();
        break;
    case Reaction::kNewFrame:
        UpdateVisibility(false);
        // Entered again, because the new frame may show another record in the object being edited.
        if (BehaviorIsActiveObject()) mBehavior->EnterObject(nullptr);
        NeedsDisplay(false);
        break;
    case Reaction::kPressedOn:
    case Reaction::kPressedOff:
        if (mBehavior) mBehavior->SetState(OVStyle::kPressed, entry->reaction == Reaction::kPressedOn);
        break;
    case Reaction::kRowStale:
        NeedsDisplay(false);
        break;
    case Reaction::kContents:
        NeedsDisplay(true);
        // A container passes the change on to the objects directly in it, limited to this view's
        // record and, in a portal, to its row, so other rows are not refreshed. OnMessage has made
        // sure beforehand that the object exists.
        if (mProxyManager && Quarn::ContainerLayoutObject::IsContainerType(GetLayoutObject()->GetType()))
            for (const LayoutObject* inner : mWindow->GetLayout()->GetObjectStore().GetChildren(mObjectKey))
                mProxyManager->RefreshObjectContentsInRow(inner->GetKey(), GetRecordID(),
                                                          IsInPortalRow() ? &mPortalRowKey : nullptr);
        break;
    case Reaction::kVisibility:
        UpdateVisibility(false);
        break;
    }
}

// Input -------------------------------------------------------------------------------

bool LayoutObjectView::RefusesMouseEvent(const ViewEvent& event) {
    const LayoutObject* object = GetLayoutObject();
    // Only the left button is refused for a locked object in layout mode; other buttons still get
    // through.
    return event.button == ViewEvent::kLeftButton && IsLayoutModeWindow() && object &&
           object->HasFlag(kLockedObjectFlag);
}

int32_t LayoutObjectView::GetDefaultCursor() const {
    return mBehavior ? mBehavior->GetDefaultCursor() : -1;
}

bool LayoutObjectView::OnMouseDown(const ViewEvent& event) {
    DragHandlerView::OnMouseDown(event);
    // A point the behaviour does not want goes to the parent, and the parent's answer is returned;
    // without a parent the event is not handled.
    if (BehaviorPassesToParent(event.location)) return GetParent() && PassEventToView(GetParent(), event);
    // The behaviour decides: in layout mode it selects the object and tells
    // the delegate, so that a drag moves it.
    return mBehavior && mBehavior->OnMouseDown(event);
}

bool LayoutObjectView::OnMouseUp(const ViewEvent& event) {
    DragHandlerView::OnMouseUp(event);
    if (BehaviorPassesToParent(event.location)) return GetParent() && PassEventToView(GetParent(), event);
    return mBehavior && mBehavior->OnMouseUp(event);
}

void LayoutObjectView::OnMouseDragBegin(const ViewEvent& event) {
    // Asked before the base class sees the drag, unlike in OnMouseDown: a drag that belongs to the
    // parent must not start one here too.
    if (BehaviorPassesToParent(event.location)) {
        if (GetParent()) PassEventToView(GetParent(), event);
        return;
    }
    DragHandlerView::OnMouseDragBegin(event);
    if (mBehavior) mBehavior->OnMouseDragBegin(event);
}

void LayoutObjectView::OnMouseDragEnd(const ViewEvent& event) {
    if (BehaviorPassesToParent(event.location)) {
        if (GetParent()) PassEventToView(GetParent(), event);
        return;
    }
    DragHandlerView::OnMouseDragEnd(event);
    if (mBehavior) mBehavior->OnMouseDragEnd(event);
}

bool LayoutObjectView::OnMouseDrag(const ViewEvent& event) {
    // The behaviour comes first here, and the base class gets the drag only if the behaviour does
    // not use it.
    if (mBehavior && mBehavior->OnMouseDrag(this, event)) return true;
    return DragHandlerView::OnMouseDrag(event);
}

bool LayoutObjectView::OnDragSourceDataRequest(uint32_t flavor, void* drag, uint32_t) {
    return mBehavior && mBehavior->OnDragSourceDataRequest(flavor, drag);
}

bool LayoutObjectView::OnMouseEnter(const ViewEvent& event) {
    if (!mBehavior || mBehavior->PassesEventsThrough(event.location)) return false;
    mBehavior->OnMouseEnter(event);
    return true;
}

bool LayoutObjectView::OnMouseLeave(const ViewEvent& event) {
    // Leaving is reported even where OnMouseEnter let the event through, so a behaviour must put
    // up with a leave that had no enter.
    if (!mBehavior) return false;
    mBehavior->OnMouseLeave(event);
    return true;
}

// Keys go to the behaviour through the active object's text views; the view
// itself hands them up the tree.
bool LayoutObjectView::OnKeyDown(const ViewEvent& event) {
    return DragHandlerView::OnKeyDown(event);
}

bool LayoutObjectView::OnKeyUp(const ViewEvent& event) {
    return DragHandlerView::OnKeyUp(event);
}

bool LayoutObjectView::OnModifiersChanged(const ViewEvent& event) {
    DragHandlerView::OnModifiersChanged(event);
    // There is no location to ask about, so the behaviour is asked with an empty point.
    if (BehaviorPassesToParent({}) && GetParent()) return PassEventToView(GetParent(), event);
    return true;
}

void LayoutObjectView::OnEndMouseTracking() {
    if (mBehavior) mBehavior->OnEndMouseTracking();
}

bool LayoutObjectView::CanBeDragTarget(void*) {
    return mBehavior && mBehavior->CanBeDragTarget();
}

void LayoutObjectView::OnDragTargetEntered(void* drag) {
    if (mBehavior) mBehavior->OnDragTargetEntered(drag);
}

void LayoutObjectView::OnDragTargetUpdated(void* drag) {
    if (mBehavior) mBehavior->OnDragTargetUpdated(drag);
}

void LayoutObjectView::OnDragTargetExited(void* drag) {
    if (mBehavior) mBehavior->OnDragTargetExited(drag);
}

bool LayoutObjectView::OnDragTargetDrop(void* drag) {
    return mBehavior && mBehavior->OnDragTargetDrop(drag);
}

Quarn::CoordPoint LayoutObjectView::GetAutoScrollDelta(Quarn::CoordPoint point) {
    // Scrolling along needs a scroll view around this one and a behaviour that permits it;
    // otherwise the delta is zero.
    if (!GetEnclosingScrollView() || !mBehavior || !mBehavior->AllowsAutoScroll()) return {};
    return DragHandlerView::GetAutoScrollDelta(point);
}

void LayoutObjectView::GoToObject() {
    if (!mWindow || !GetLayoutObject()) return;
    // The engine's error is not the view's to report.
    (void)mWindow->GotoObject(mObjectKey, BehaviorRepetition());
}

void LayoutObjectView::SetBuildContext(uint32_t extraFlags, bool buildFlag, PartsView* partsView,
                                       RowContext* row) {
    mExtraFlags = extraFlags;
    mBuildFlag = buildFlag;
    mPartsView = partsView ? partsView->ID() : 0;
    mRow = row;
}

PartsView* LayoutObjectView::GetPartsView() const {
    return ViewCast<PartsView>(IView::ViewByIDIfExists(mPartsView));
}

bool LayoutObjectView::BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder) {
    const LayoutObject* object = GetLayoutObject();
    if (object && object->GetType() == LayoutObject::kPopoverButtonObject && mWindow->GetLayout()) {
        // An open popover shows from the start.
        const LayoutObject* open = mWindow->GetLayout()->GetObjectStore().GetActivePopover();
        // Built only if the popover hangs on this very button and has no view yet, so building the
        // contents again does not make a second one.
        if (open && open->GetParentKey() == mObjectKey && !GetPopoverView(false))
            builder.BuildPopoverView(*open, *this);
    }
    return builder.BuildContainedObjectViews(*this, buildFlag, GetPartsView(), mRow);
}

// Gives the popover's view if it is still there; with build set, a missing one is made. Without
// build this is a plain lookup that changes nothing.
PopoverLayoutObjectView* LayoutObjectView::GetPopoverView(bool build) {
    if (auto* view = dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(mPopoverView)))
        return view;
    if (!build || !mWindow || !mWindow->GetLayout()) return nullptr;
    const LayoutObject* popover = nullptr;
    // The loop does not stop at the first match, so with several popovers under one button the
    // last child counts.
    for (const LayoutObject* child : mWindow->GetLayout()->GetObjectStore().GetChildren(mObjectKey))
        if (child->GetType() == LayoutObject::kPopoverObject) popover = child;
    LayoutView* layoutView = FindEnclosingLayoutView(this);
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    LayoutViewBuilder* builder = controller ? controller->GetOrCreateViewBuilder() : nullptr;
    if (!popover || !builder) return nullptr;
    return builder->BuildPopoverView(*popover, *this);
}

void LayoutObjectView::SetPopoverView(PopoverLayoutObjectView* view) {
    mPopoverView = view ? view->ID() : 0;
}

bool LayoutObjectView::TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) {
    const LayoutObject* object = GetLayoutObject();
    // A drag is refused where the start point belongs to the parent, and for a locked object in
    // layout mode. Otherwise it counts as taken, even without a behaviour to follow it.
    if (BehaviorPassesToParent(start)) return false;
    if (IsLayoutModeWindow() && object && object->HasFlag(kLockedObjectFlag)) return false;
    if (mBehavior) mBehavior->HandleDrag(start, current, modifiers);
    return true;
}

const Quarn::KTSerialKey<9>& SegmentedBarLayoutObjectView::GetAdjacentSegmentKey(const Quarn::KTAbstractKey& key,
                                                                                int32_t step) {
    // The result is a reference, so the answer for no neighbour must outlive the call; hence the
    // static key.
    static const Quarn::KTSerialKey<9> kNone;
    const LayoutObject* bar = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!bar || !layout) return kNone;
    const std::vector<LayoutObject*> segments = SegmentsOf(layout->GetObjectStore(), *bar);
    for (size_t index = 0; index < segments.size(); ++index) {
        if (!(segments[index]->GetKey() == key)) continue;
        // Signed, so that stepping back from the first segment gives -1 and is caught below, where
        // an unsigned index would wrap round. With three segments, a step of 1 from index 2 gives
        // 3 and also finds none.
        const auto next = static_cast<std::ptrdiff_t>(index) + step;
        if (next < 0 || next >= static_cast<std::ptrdiff_t>(segments.size())) return kNone;
        return segments[static_cast<size_t>(next)]->GetKey();
    }
    return kNone;
}

// Climbs from the given view, itself included, to the object view that sits directly in a
// segmented bar; null when there is no bar above it.
LayoutObjectView* SegmentedBarLayoutObjectView::FindSegmentView(IView* view) {
    for (IView* up = view; up; up = up->GetOwnerOrParent()) {
        auto* segment = dynamic_cast<LayoutObjectView*>(up);
        if (segment && dynamic_cast<SegmentedBarLayoutObjectView*>(segment->GetOwnerOrParent())) return segment;
    }
    return nullptr;
}

// Label picking ------------------------------------------------------------------

void LayoutObjectView::SetLabelPickingMode(int32_t mode) {
    auto* design = dynamic_cast<DesignLayoutObjectBehavior*>(mBehavior.get());
    if (!design || !IsLayoutModeWindow()) return;
    if (mode == 1) {
        PushOntoEventHookChain();
    } else {
        RemoveFromEventHookChain();
        ClearLabelPickingHighlight();
        LayoutObject* object = GetLayoutObject();
        if (mode == 0 && object) object->SetLabelKey(LayoutObject::kNoObjectKey);
    }
    // Set last and on the behaviour, where OnHookedEvent and the destructor read it to learn
    // whether picking is still on.
    design->SetLabelPickingMode(mode);
}

// While picking is on, sees mouse moves and clicks ahead of the views they are meant for. A move
// over a suitable text highlights it, a click takes it as the label and ends picking; the event
// then goes no further.
bool LayoutObjectView::OnHookedEvent(const ViewEvent& event) {
    const auto* design = dynamic_cast<const DesignLayoutObjectBehavior*>(mBehavior.get());
    if (!design || design->GetLabelPickingMode() != 1 || !IsLayoutModeWindow()) return false;
    const bool move = event.kind == ViewEvent::Kind::MouseMove;
    // Other events, keys for example, are let through and leave picking on.
    if (!move && event.kind != ViewEvent::Kind::MouseDown) return false;
    LayoutView* layoutView = GetEnclosingLayoutView();
    LayoutObjectView* under = layoutView ? FindEnclosingLayoutObjectView(layoutView->HitTest(
                                               ConvertPointToView(event.location, layoutView)))
                                         : nullptr;
    const LayoutObject* label = under ? under->GetLayoutObject() : nullptr;
    // Only a text object can be a label, and an object cannot be its own. Anything else counts as
    // empty ground: a move there clears the highlight, a click there ends picking without a
    // change.
    if (label && (label->GetType() != LayoutObject::kTextObject || label->GetKey() == mObjectKey))
        label = nullptr;
    if (move && label) {
        // The old highlight is redrawn only when the mouse reaches another view, so moving about
        // within one text causes no drawing.
        if (gLabelPickingHighlight != under->ID()) {
            ClearLabelPickingHighlight();
            gLabelPickingHighlight = under->ID();
            under->NeedsDisplay(true);
        }
        return true;
    }
    if (!move) {
        LayoutObject* object = GetLayoutObject();
        if (object && label) object->SetLabelKey(label->GetKey());
        // Picked or cancelled, picking is over; the label stays as it now is.
        SetLabelPickingMode(2);
    }
    ClearLabelPickingHighlight();
    return true;
}

LayoutObjectView* LayoutObjectView::GetLabelPickingHighlightedView() {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(gLabelPickingHighlight));
}

// The layout view's own active object view is preferred; the window's serves if the layout view
// has none or there is no layout view.
IView* LayoutObjectView::FindActiveObjectView() {
    if (LayoutView* layoutView = GetEnclosingLayoutView())
        if (IView* view = layoutView->GetActiveObjectView()) return view;
    return mWindow ? mWindow->GetActiveObjectView() : nullptr;
}

// True for a view that lies beneath the active object view. With strict set, the original in the
// layout also counts while a separate interactive copy of it is being edited.
bool LayoutObjectView::BelongsToActiveObject(bool strict) {
    IView* activeObjectView = FindActiveObjectView();
    if (activeObjectView && IsDescendantOf(activeObjectView)) return true;
    // The original view of an object edited in its interactive copy.
    return strict && mBehavior && mBehavior->GetOriginalView() == this && mBehavior->GetInteractiveView() &&
           mBehavior->GetInteractiveView() != this;
}

void LayoutObjectView::PrepareSubviewsForEditing(int32_t, int32_t, PartsView* partsView, int32_t) {
    // A parts view set earlier is kept; the given one only fills a gap.
    if (partsView && !GetPartsView()) mPartsView = partsView->ID();
    BuildSubviewsIfNeeded();
}

void LayoutObjectView::FinishEntryLayout(bool final) {
    // The final call forces a fresh layout, while the earlier ones only run what has been
    // requested.
    LayoutIfNeeded(final);
}

void LayoutObjectView::GetFocusStateFrame(Quarn::CoordRect& frame) {
    // The place stays that of the present frame; only the size is taken from the box drawn in the
    // focus state. Without such a box, or with an empty one, the frame is returned as it is.
    frame = GetFrame();
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), OVStyle::kSelf, OVStyle::kFocus);
    if (!box || box->rect.IsEmpty()) return;
    frame.width = box->rect.width;
    frame.height = box->rect.height;
}

bool LayoutObjectView::AcceptsActiveObjectEvent(const ViewEvent& event) {
    return mBehavior && mBehavior->CanEnterObject(&event);
}
