/*
 * Runs the view that hosts a window's layout: it keeps the backdrop laid out, finds and builds
 * object views on request, screens hooked events, and hands mouse, timer and drag input to the
 * controller. Object and popover views are remembered by id and looked up again at each use, so
 * one that has gone yields null, while the backdrop and the shared block views are held by
 * reference and released here. Initialize supplies the window, controller and backdrop; without
 * them many methods return early. Bounds changes only mark the layout as needed, and
 * LayoutIfNeeded does the work, repeating until nothing has asked for another pass.
 */
#include "layout/render/LayoutView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/SlideMgr.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewCast.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutObject;
using Quarn::LayoutPart;

namespace {

// Anchoring masks: an object is fixed on an axis when only its left (top)
// anchor of that axis is set.
constexpr uint32_t kHorizontalAnchors = LayoutObject::kAnchorLeft | LayoutObject::kAnchorRight;
constexpr uint32_t kVerticalAnchors = LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom;

constexpr float kFrameGrey = 0.7765f;
constexpr float kLayoutEndGrey = 0.4f;

// Looks at the ancestors at every depth, so an object in a group inside a popover counts too.
// HasAnchoredObjects tests separately for the popover object itself.
bool IsOwnedByPopover(const Quarn::LayoutObjectStore& store, const LayoutObject& object) {
    return std::ranges::any_of(store.GetAncestors(object), [](const LayoutObject* up) {
        return up->GetType() == LayoutObject::kPopoverObject;
    });
}

} // namespace

// The search starts with the view itself and climbs by owner or parent, so the nearest layout view
// wins. A null view gives null.
LayoutView* FindEnclosingLayoutView(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* layoutView = ViewCast<LayoutView>(v)) return layoutView;
    return nullptr;
}

LayoutView::~LayoutView() {
    StopDragTimer();
    ReleaseDragTimers();
    // The hook chain serves the whole program, so this view must leave it before it is gone, or a
    // later event would be offered to a destroyed object.
    RemoveFromEventHookChain();
    if (mBackgroundView) {
        // The backdrop may lie in the view that holds this one.
        if (mBackgroundView->GetParent()) mBackgroundView->RemoveFromParent();
        // Gives back the reference this view has held since Initialize created the backdrop.
        mBackgroundView->Release();
    }
}

void LayoutView::Initialize(DSDocWindow* window, LayoutViewController* controller) {
    mWindow = window;
    mController = controller;
    if (window) mLayoutKey = window->GetLayoutKey();
    // The backdrop is made once: a later call with another window keeps the one that exists.
    if (window && !mBackgroundView) {
        mBackgroundView = new LayoutBackgroundView(*window, *this);
        mBackgroundView->Init();
    }
    PushOntoEventHookChain();
}

// Decides whether object views are recorded at all. When this is false, RegisterObjectView stores
// nothing and FindViewForObjectKey returns null even when asked to build, because no link of its
// chain can be found in the map.
bool LayoutView::KeepsObjectMap() const {
    return IsPrinting() || (mWindow && mWindow->GetUserMode() == DataEntryView::kLayoutMode);
}

void LayoutView::RemoveAllChildren() {
    mPopoverInsertBelow = 0;
    mPartsView = nullptr;
    // The popover must be detached before its id is cleared below, since GetActivePopoverView
    // finds it through that id.
    if (IView* popover = GetActivePopoverView(); popover && popover->GetParent()) popover->RemoveFromParent();
    mActivePopoverView = 0;
    // The child list is read afresh on each turn because every removal changes it.
    while (!GetChildren().empty())
        GetChildren().back()->RemoveFromParent();
    mObjectViews.clear();
    ClearSharedBlockViews();
    // Flushing comes after the children, the map and the shared block views have been let go, so
    // views waiting in the pool are destroyed now and not at some later flush.
    Viewkit::ForceFlushAutoReleasedViews();
    Notify(0);
}

// Lays out by force on every call, even when the frame is the same as before.
void LayoutView::SetFrame(const CoordRect& frame) {
    DragHandlerView::SetFrame(frame);
    LayoutIfNeeded(true);
}

// Only records that work is due; LayoutIfNeeded carries it out. Without a backdrop the mark stays
// set until there is one.
void LayoutView::MarkBackgroundForLayout() {
    if (mBackgroundView) mBackgroundView->MarkContentForLayout();
    mNeedsLayout = true;
}

// Brings the backdrop's content up to date. With force, the backdrop is updated and marked first,
// so at least one pass runs; otherwise nothing happens unless a mark is pending.
void LayoutView::LayoutIfNeeded(bool force) {
    if (force && mBackgroundView) {
        mBackgroundView->Update();
        MarkBackgroundForLayout();
    }
    while (mBackgroundView && mNeedsLayout) {
        // The mark is cleared before the work, so that one set during LayoutContent or
        // OnLayoutDone leads to another pass. Clearing it afterwards would lose that request.
        mNeedsLayout = false;
        // When the content has no pending layout flags, the pass skips the layout and the
        // controller's callback and only asks for a redraw.
        if (mBackgroundView->GetContentLayoutFlags() & LayoutBackgroundView::kPendingLayoutFlags) {
            mBackgroundView->LayoutContent();
            if (mController) mController->OnLayoutDone(mBackgroundView->GetContentView());
            mBackgroundView->NeedsDisplay();
        }
        NeedsDisplay();
    }
}

void LayoutView::SetLayoutBounds(const CoordRect& bounds) {
    // Equal bounds set no mark, so setting the same bounds again during a layout pass does not
    // cause a further one.
    if (bounds == mLayoutBounds) return;
    mLayoutBounds = bounds;
    MarkBackgroundForLayout();
}

// The width is limited only in layout mode with the framed presentation. There, a layout 800 wide
// in a scroll view 600 wide gives 600; the height is never limited.
CoordRect LayoutView::GetLayoutBounds(bool limitToWindow) const {
    CoordRect bounds = mLayoutBounds;
    if (!limitToWindow || !mWindow || mWindow->GetUserMode() != DataEntryView::kLayoutMode ||
        !mWindow->HasFlag(kFramedPresentationFlag))
        return bounds;
    if (const ScrollView* scrollView = GetEnclosingScrollView())
        bounds.width = std::min<double>(bounds.width, scrollView->GetFrame().width);
    return bounds;
}

// Gives the area to draw in this view's coordinates, with its top at the visible part of the
// document. Lists outside layout mode also gain room for the header parts. In preview, a layout
// height of 500 with a title header of 30, a title footer of 20 and a header of 40 gives 590, and
// withNavigation moves the top up by 70.
CoordRect LayoutView::CalcDrawBounds(bool withNavigation) const {
    const CoordRect limited = GetLayoutBounds(true);
    CoordRect bounds{0, 0, limited.width, mLayoutBounds.height};
    if (!mWindow) return bounds;
    const int32_t mode = mWindow->GetUserMode();
    const bool listOutsideLayout = mWindow->IsListView() && mode != DataEntryView::kLayoutMode;
    // A list being printed keeps its top at 0, since the scroll position on screen has no bearing
    // on the page.
    if (!(IsPrinting() && listOutsideLayout))
        if (const ScrollView* scrollView = GetEnclosingScrollView();
            scrollView && scrollView->GetContentView())
            bounds.y = scrollView->GetContentView()
                           ->GetBoundingRectOfRectInTermsOfView(scrollView->GetVisibleDocumentRect(), this)
                           .y;
    const Quarn::OVLayout* layout = mWindow->GetLayout();
    if (!listOutsideLayout || !layout) return bounds;
    const Quarn::LayoutPartList& parts = layout->GetPartList();
    if (mode == DataEntryView::kPreviewMode || mode == DataEntryView::kPrintMode) {
        const Coord titleHeader = parts.GetPartHeight(LayoutPart::kTitleHeaderPart);
        bounds.height += titleHeader;
        if (withNavigation) bounds.y -= titleHeader;
        bounds.height += parts.GetPartHeight(LayoutPart::kTitleFooterPart);
    }
    const Coord header = parts.GetPartHeight(LayoutPart::kHeaderPart);
    bounds.height += header;
    if (withNavigation) bounds.y -= header;
    return bounds;
}

void LayoutView::RegisterObjectView(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                                    LayoutObjectView* view) {
    if (!KeepsObjectMap() || !view) return;
    // A later registration for the same object and repetition replaces the earlier one. The id is
    // stored, not a reference, so the map keeps no view alive.
    mObjectViews[{Quarn::KTSerialKey<9>(objectKey), repetition}] = view->ID();
}

LayoutObjectView* LayoutView::FindViewForObject(const LayoutObject& object, bool build) {
    // Fields are looked up under their first repetition, all other objects under 1; views must be
    // registered the same way to be found.
    const int16_t repetition =
        object.GetType() == LayoutObject::kFieldObject ? object.GetFirstRepetition() : 1;
    return FindViewForObjectKey(object.GetKey(), repetition, build);
}

// Returns the recorded view, or with build set creates the missing views from the outermost
// container inwards and then looks again. It returns null when the object is unknown or a
// container on the way has no view.
LayoutObjectView* LayoutView::FindViewForObjectKey(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                                                   bool build) {
    auto lookUp = [&]() -> LayoutObjectView* {
        if (!KeepsObjectMap()) return nullptr;
        const auto it = mObjectViews.find({Quarn::KTSerialKey<9>(objectKey), repetition});
        return it == mObjectViews.end()
                   ? nullptr
                   : dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(it->second));
    };
    if (LayoutObjectView* found = lookUp()) return found;
    if (!build || !mWindow || !mWindow->GetLayout() || !mController) return nullptr;
    const Quarn::LayoutObjectStore& store = mWindow->GetLayout()->GetObjectStore();
    const LayoutObject* object = store.Get(objectKey);
    if (!object) return nullptr;
    // The chain runs from the object outwards and is walked in reverse. For an object inside a
    // group inside a portal, the portal comes first, then the group, then the object, because each
    // container must build its contents before the next link can be found.
    std::vector<const LayoutObject*> chain{object};
    for (const LayoutObject* up : store.GetAncestors(*object))
        chain.push_back(up);
    LayoutViewBuilder* builder = mController->GetOrCreateViewBuilder();
    LayoutObjectView* view = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const LayoutObject& link = **it;
        if (link.GetType() == LayoutObject::kPopoverObject) {
            // A popover's view belongs to its button's view, which makes it on demand.
            view = view ? view->GetPopoverView(true) : nullptr;
        } else {
            view = FindViewForObject(link, false);
        }
        // Without this container's view nothing inside it can be built, so the walk stops and the
        // final lookup decides the answer.
        if (!view) break;
        // A portal's rows are built before its contained views are asked for.
        if (link.GetType() == LayoutObject::kPortalObject) view->BuildPortalRows();
        if (builder) view->BuildContainedObjectViews(true, *builder);
    }
    // The walk found the object by its first repetition, so the map is asked again for the
    // repetition the caller wanted.
    return lookUp();
}

void LayoutView::ForgetObjectView(const LayoutObjectView* view) {
    if (!view) return;
    // The search is by view id, not by object. If the object has since been registered with a
    // newer view, the old id is no longer in the map and the newer entry stays.
    const auto it =
        std::ranges::find_if(mObjectViews, [&](const auto& entry) { return entry.second == view->ID(); });
    if (it != mObjectViews.end()) mObjectViews.erase(it);
}

// Tells, for each axis with a non-null pointer, whether some object outside popovers is anchored
// other than to the left (top) alone. At least one pointer must be given for any object to be
// examined.
bool LayoutView::HasAnchoredObjects(bool* horizontal, bool* vertical) const {
    bool foundHorizontal = false;
    bool foundVertical = false;
    if (mWindow && mWindow->GetLayout()) {
        const Quarn::LayoutObjectStore& store = mWindow->GetLayout()->GetObjectStore();
        // The store holds every object, nested ones included, so one pass walks
        // the root list and each object list below it.
        for (const auto& object : store) {
            // Stops as soon as every axis asked for has been found; an axis with a null pointer
            // counts as settled.
            if ((!horizontal || foundHorizontal) && (!vertical || foundVertical)) break;
            if (object->GetType() == LayoutObject::kPopoverObject || IsOwnedByPopover(store, *object))
                continue;
            const uint32_t anchors = object->GetConstrainedAutoresizingFlags();
            // Left alone means fixed. Left with right, right alone, or neither all differ from
            // kAnchorLeft and count as anchored.
            if ((anchors & kHorizontalAnchors) != LayoutObject::kAnchorLeft) foundHorizontal = true;
            if ((anchors & kVerticalAnchors) != LayoutObject::kAnchorTop) foundVertical = true;
        }
    }
    if (horizontal) *horizontal = foundHorizontal;
    if (vertical) *vertical = foundVertical;
    return foundHorizontal || foundVertical;
}

IView* LayoutView::GetActiveObjectView() const {
    return mController ? mController->GetActiveObjectView() : nullptr;
}

// The layout's object store has the first word: when it names no active popover, the id remembered
// here is ignored, even if that view still exists.
PopoverLayoutObjectView* LayoutView::GetActivePopoverView() const {
    if (!mWindow || !mWindow->GetLayout() || !mWindow->GetLayout()->GetObjectStore().GetActivePopover())
        return nullptr;
    return dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(mActivePopoverView));
}

void LayoutView::SetActivePopoverView(PopoverLayoutObjectView* view) {
    mActivePopoverView = view ? view->ID() : 0;
}

IView* LayoutView::GetPopoverInsertBelow() const {
    return IView::ViewByIDIfExists(mPopoverInsertBelow);
}

void LayoutView::SetPopoverInsertBelow(IView* view) {
    mPopoverInsertBelow = view ? view->ID() : 0;
}

void LayoutView::SetPrintPage(const CoordRect& pageRect, int16_t partIndex, int32_t pageNumber) {
    mPrintPageRect = pageRect;
    mPrintPartIndex = partIndex;
    mPageNumber = pageNumber;
}

// Works in two phases: every view is prepared, including those that appear during preparation, and
// only then is any adjusted to the page break.
void LayoutView::PrepareObjectViewsForPagePrint(Coord breakPosition) {
    if (!mPartsView) return;
    // A container that builds its contents here brings views the walk before
    // did not meet: walk again until none is new.
    // A view that an earlier one's building took away is passed over: views
    // are held by their identities, never reached once gone.
    const auto alive = [](ViewID id) { return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id)); };
    std::vector<ViewID> prepared;
    // If the first walk meets three views and preparing them builds two more, the second walk
    // handles those two and a third finds nothing new and ends the loop.
    for (bool more = true; more;) {
        more = false;
        std::vector<LayoutObjectView*> views;
        CollectLayoutObjectViews(mPartsView, views, false);
        std::vector<ViewID> ids;
        for (const LayoutObjectView* view : views)
            ids.push_back(view->ID());
        for (const ViewID id : ids) {
            if (std::find(prepared.begin(), prepared.end(), id) != prepared.end()) continue;
            // The id is noted before the view is looked up, so a view that has already gone is not
            // tried again.
            prepared.push_back(id);
            if (LayoutObjectView* view = alive(id)) view->PrepareForPrintedPage();
            more = true;
        }
    }
    for (const ViewID id : prepared)
        if (LayoutObjectView* view = alive(id)) view->AdjustForPageBreak(breakPosition);
}

void LayoutView::PrepareObjectViewsForPageLayout(IPageBreakFunctor* breaks) {
    if (!mPartsView) return;
    // Blank form printing skips the preparation only when a break functor is given; a call without
    // one still prepares the views.
    if (breaks && (mPrintFlags & kBlankFormFlag)) return;
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(mPartsView, views, false);
    for (LayoutObjectView* view : views)
        view->PrepareForPageLayout(breaks);
}

// Passes the pending mark on to the build just made and clears it, so one mark describes one
// build. A second rebuild with no new mark in between reports false.
void LayoutView::NoteRebuild() {
    mLastBuildWasNewLayout = mNewLayoutPending;
    mNewLayoutPending = false;
}

bool LayoutView::OnHookedEvent(const ViewEvent& event) {
    // The hook chain is the whole program's: only events for this layout's views concern it.
    IView* target = IView::ViewByIDIfExists(event.target);
    if (!target || FindEnclosingLayoutView(target) != this) return false;
    // The answer is turned round: an event that may proceed returns false here, and one that was
    // held back or redirected returns true.
    return !MayEventProceed(event, *target);
}

// The checks run in order: an event target in the layout, layout mode's claim, right-click access,
// then the priority view. Each may settle the event before the later ones are reached.
bool LayoutView::MayEventProceed(const ViewEvent& event, IView& target) {
    using Kind = ViewEvent::Kind;
    const bool buttonDown = event.kind == Kind::MouseDown;
    // A press or release that has such a target passes before the mode and access checks, so it
    // neither claims the layout nor needs right-click access.
    if ((buttonDown || event.kind == Kind::MouseUp) && FindLayoutViewEventTarget(&target)) return true;
    if (!mWindow) return true;
    const int32_t mode = mWindow->GetUserMode();
    if (mode == DataEntryView::kLayoutMode && !MayProceedInLayoutMode(event)) return false;
    if (mode == DataEntryView::kBrowseMode && buttonDown && event.button == ViewEvent::kRightButton &&
        !mWindow->GetFileUser().HasAccess(kRightClickAccess))
        return false;
    if (buttonDown || event.kind == Kind::ScrollWheel) {
        // The converted copy serves only to find the receiver. PassEventToView is given the
        // original event with its locations unconverted.
        ViewEvent local = event;
        local.location = ConvertPointToView(event.location, &target);
        local.startLocation = ConvertPointToView(event.startLocation, &target);
        IView* receiver = Viewkit::FindEventPriorityView(&target, local);
        if (receiver != &target) {
            // The receiver gets the event here, so the original delivery must be stopped or the
            // event would be handled twice.
            PassEventToView(receiver, event);
            return false;
        }
    }
    return true;
}

// Only a mouse press or key press tries to open the layout for editing. Scrolling passes whether
// or not it is open, and all other events pass only if it is open already.
bool LayoutView::MayProceedInLayoutMode(const ViewEvent& event) {
    using Kind = ViewEvent::Kind;
    // Text typed arrives as key presses.
    const bool beginsEdit = event.kind == Kind::MouseDown || event.kind == Kind::KeyDown;
    if (!beginsEdit) return event.kind == Kind::ScrollWheel || mWindow->IsLayoutOpenForEditing();
    if (!mWindow->IsLayoutOpenForEditing()) {
        const Quarn::DBError claim = mWindow->OpenLayoutForEditing();
        if (claim.IsError()) {
            // Whatever kept the layout from being claimed, the user hears that it is in use.
            mWindow->GetSession().HandleError(claim == Quarn::DBError::kDefinitionInUse
                                                  ? claim
                                                  : Quarn::DBError(Quarn::DBError::kDefinitionInUse));
            return false;
        }
    }
    SelectionViewManager* selection = mController ? mController->GetSelectionViewManager() : nullptr;
    // The selection is reloaded on every press or key, also when the layout was already open, and
    // a failed reload holds the event back. Without a selection manager there is nothing to
    // reload.
    return !selection || selection->ReloadLayout();
}

void LayoutView::RenderContent(IGraphics& graphics, const CoordRect& dirty) {
    // Outside layout mode and preview the view draws nothing of its own
    // (see DrawView) unless a list prints its filler: a picture the size of
    // the layout would be made, cleared and found clear for every window.
    if (mWindow && !graphics.IsPrintEnvironment()) {
        const int32_t mode = mWindow->GetUserMode();
        if (mode != DataEntryView::kLayoutMode && mode != DataEntryView::kPreviewMode &&
            !(mWindow->IsTableView() && IsPrinting()))
            return;
    }
    DragHandlerView::RenderContent(graphics, dirty);
}

void LayoutView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    if (!mWindow) return;
    const int32_t mode = mWindow->GetUserMode();
    // A scale of zero or less is taken as 1, which keeps the divisions below valid. At a scale of
    // 2 the stroke is 0.5 wide and half is 0.25, so lines keep the same thickness on screen at any
    // zoom.
    const double scale = mWindow->GetScaleFactor() > 0 ? mWindow->GetScaleFactor() : 1.0;
    const double half = 0.5 / scale;

    graphics.SaveState();
    graphics.SetAntiAlias(false);
    graphics.SetStrokeWidth(1 / scale);
    if (mode == DataEntryView::kLayoutMode && mWindow->HasFlag(kFramedPresentationFlag)) {
        CoordRect margins;
        mWindow->GetPrintMargins(margins);
        // The rectangle is used as four distances, not as an area: x is the left margin, y the
        // top, width the right and height the bottom.
        const double left = margins.x, top = margins.y, right = margins.width, bottom = margins.height;
        const CoordRect frame{-left, -top, mWindow->GetLayoutContentWidth() + 2 * left + right,
                              mLayoutBounds.height + 2 * top + bottom};
        graphics.SetFillColor({kFrameGrey, kFrameGrey, kFrameGrey, 1});
        graphics.SetStrokeColor(igColor::kBlack);
        graphics.FillRect(frame);
        graphics.StrokeRect(frame);
        graphics.SetLineDash({{2, 2}, 0});
        graphics.StrokeRect(CalcDrawBounds(true).Outset(half, half));
    } else if (mode == DataEntryView::kLayoutMode && mWindow->GetLayoutAccess() != Quarn::kNoAccess) {
        // A line marks where the layout ends.
        const double y = (mPartsView ? double(mPartsView->CalcHeight()) : 0.0) + half;
        graphics.SetStrokeColor({kLayoutEndGrey, kLayoutEndGrey, kLayoutEndGrey, 1});
        // The line spans only the dirty area and never starts left of 0, the layout's own edge.
        graphics.StrokeLine({std::max<double>(dirty.x, 0), y}, {dirty.Right(), y});
    }
    graphics.RestoreState();

    // Preview on screen fills the dirty area and returns before the suppression flag is tested, so
    // that flag does not hold the grey back.
    if (mode == DataEntryView::kPreviewMode && !IsPrinting()) {
        graphics.SetFillColor({kPreviewGrey, kPreviewGrey, kPreviewGrey, 1});
        graphics.FillRect(dirty);
        return;
    }
    if (mSuppressDrawing) return;
    // The list view's filler below the rows comes with the row stack.
    if (mWindow->IsTableView() && mode != DataEntryView::kLayoutMode && IsPrinting()) {
        const Quarn::OVStyle::Color color = mWindow->GetTableViewBackgroundColor();
        const bool white = color.red == 1 && color.green == 1 && color.blue == 1 && color.alpha == 1;
        // A fully transparent or opaque white background would leave no mark on white paper, so
        // nothing is painted. White with an alpha of 0.5 is still filled.
        if (color.alpha > 0 && !white) {
            graphics.SetFillColor({color.red, color.green, color.blue, color.alpha});
            graphics.FillRect(dirty);
        }
    }
}

bool LayoutView::TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) {
    if (mController) mController->OnTrackDrag(start, current, modifiers, 0);
    return true;
}

int32_t LayoutView::GetDefaultCursor() const {
    return mController ? mController->GetDefaultCursor() : -1;
}

// The base class handles the event before the controller does, here and in the handlers below. The
// press counts as handled even without a controller.
bool LayoutView::OnMouseDown(const ViewEvent& event) {
    DragHandlerView::OnMouseDown(event);
    if (mController) mController->OnMouseDown(event);
    return true;
}

bool LayoutView::OnMouseUp(const ViewEvent& event) {
    DragHandlerView::OnMouseUp(event);
    if (mController) mController->OnMouseUp(event);
    return true;
}

bool LayoutView::OnModifiersChanged(const ViewEvent& event) {
    DragHandlerView::OnModifiersChanged(event);
    if (mController) mController->OnKeyModifiersChanged(event);
    // Unlike the mouse handlers, this one reports the change as not handled even after the
    // controller has seen it.
    return false;
}

void LayoutView::OnMouseDragBegin(const ViewEvent& event) {
    DragHandlerView::OnMouseDragBegin(event);
    if (mController) mController->OnMouseDragBegin(event);
}

void LayoutView::OnMouseDragEnd(const ViewEvent& event) {
    DragHandlerView::OnMouseDragEnd(event);
    if (mController) mController->OnMouseDragEnd(event);
}

void LayoutView::StartDragTimer(double seconds, int64_t value) {
    // Stopping first keeps it to one drag timer at a time. It also resets the value to 0, so the
    // new value has to be set afterwards.
    StopDragTimer();
    mDragTimer = AcquireTimer(seconds);
    mDragTimerValue = value;
}

void LayoutView::StopDragTimer() {
    // The member is zeroed before the timer is released, so OnTimer can no longer take that id for
    // a running drag timer.
    if (mDragTimer) ReleaseTimer(std::exchange(mDragTimer, 0));
    mDragTimerValue = 0;
}

void LayoutView::SetTrackingSourceDrag(bool on) {
    // A repeated call with the same state is ignored; otherwise each one would restart the timer
    // and put off its next tick.
    if (on == mTrackingSourceDrag) return;
    mTrackingSourceDrag = on;
    if (on)
        StartDragTimer(kDragTimerInterval, kBrowseDragTimer);
    else
        StopDragTimer();
}

void LayoutView::OnTimer(ViewTimerID timer) {
    // No drag timer is stored as 0, so a zero id must not match. The stored value goes to the
    // controller to tell it what the timer was started for; other timers go to the base class.
    if (timer != 0 && timer == mDragTimer) {
        if (mController) mController->OnDragTimer(mDragTimerValue);
        return;
    }
    DragHandlerView::OnTimer(timer);
}

bool LayoutView::CanBeDragTarget(void* drag) {
    // Without a controller every drag is refused.
    return mController && mController->CanBeDragTarget(drag);
}

void LayoutView::OnDragTargetEntered(void* drag) {
    if (mController) mController->OnDragTargetEntered(drag);
}

void LayoutView::OnDragTargetUpdated(void* drag) {
    if (mController) mController->OnDragTargetUpdated(drag);
}

void LayoutView::OnDragTargetExited(void* drag) {
    if (mController) mController->OnDragTargetExited(drag);
}

bool LayoutView::OnDragTargetDrop(void* drag) {
    return mController && mController->OnDragTargetDrop(drag);
}

// Shared block views -----------------------------------------------------------

LayoutView::SharedBlockViewEntry::~SharedBlockViewEntry() {
    // Gives back the references that SetView and SetShadowView took.
    for (const auto& [component, view] : mViews)
        view->Release();
    if (mShadowView) mShadowView->Release();
}

IView* LayoutView::SharedBlockViewEntry::GetView(int32_t component) const {
    const auto found = mViews.find(component);
    return found == mViews.end() ? nullptr : found->second;
}

// Holds one reference for each stored view. A null view removes the component's entry, and setting
// the same view again changes nothing, so the count stays balanced.
void LayoutView::SharedBlockViewEntry::SetView(int32_t component, IView* view) {
    IView* old = GetView(component);
    if (old == view) return;
    if (view) {
        view->AddReference();
        mViews[component] = view;
    } else {
        mViews.erase(component);
    }
    // The old view is released last, once the map no longer names it, so anything its destruction
    // sets off finds the entry already updated.
    if (old) old->Release();
}

// Takes the new reference before dropping the old one, and stores the new pointer before the
// release, for the same reason as in SetView.
void LayoutView::SharedBlockViewEntry::SetShadowView(IView* view) {
    if (view == mShadowView) return;
    if (view) view->AddReference();
    IView* old = mShadowView;
    mShadowView = view;
    if (old) old->Release();
}

// Only looks, and gives null when the pair has no entry; GetSharedBlockViewEntry creates one
// instead.
LayoutView::SharedBlockViewEntry* LayoutView::FindSharedBlockViewEntry(const Quarn::KTAbstractKey& objectKey,
                                                                       int16_t repetition) {
    const auto found = mSharedBlockViews.find({Quarn::KTSerialKey<9>(objectKey), repetition});
    return found == mSharedBlockViews.end() ? nullptr : found->second.get();
}

LayoutView::SharedBlockViewEntry& LayoutView::GetSharedBlockViewEntry(const Quarn::KTAbstractKey& objectKey,
                                                                      int16_t repetition) {
    // Indexing inserts an empty pointer for a new pair, which the next step fills. The entry lives
    // on the heap, so the returned reference stays valid when others are added, until this entry
    // is removed.
    auto& entry = mSharedBlockViews[{Quarn::KTSerialKey<9>(objectKey), repetition}];
    if (!entry) entry = std::make_unique<SharedBlockViewEntry>();
    return *entry;
}
