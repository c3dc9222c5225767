/*
 * Builds and lays out the scrolling part of a document window: a scroll view holding the document
 * view, the toggle area beside the horizontal scroll bar, and the bands, such as rulers, round the
 * content. The bands stand in one ordered list of raw pointers. Layout walks that list, gives each
 * band the rectangle the earlier ones left, and the content gets the rest. The scroll view calls
 * back through its delegate: a resize leads to Layout, while scrolling only makes the bands,
 * selection and rows follow. Scroll view and toggle area are kept by ID and looked up at each use.
 */
#include "docwindow/controllers/ScrollerViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/AuxRulerViewController.h"
#include "docwindow/auxviews/CVToggleArea.h"
#include "docwindow/auxviews/GutterViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/auxviews/UnitTileViewController.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocumentScrollBar.h"
#include "docwindow/controllers/ToggleViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DataEntryView;

namespace {

// The frame of a controller's container while it shows; none otherwise.
const IView* ShownContainer(const AuxRulerViewController* controller) {
    const IView* container = controller ? controller->GetContainerView() : nullptr;
    return container && container->IsVisible() ? container : nullptr;
}

// Counts a container as soon as its controller is attached, even while hidden. GetContentBounds
// and the overlay insets measure the rulers this way, whereas Layout makes room only for visible
// containers.
const IView* AttachedContainer(const AuxRulerViewController* controller) {
    return controller && controller->IsAttached() ? controller->GetContainerView() : nullptr;
}

} // namespace

// The top-level view must not be null: its bounds size everything made here, and both the scroll
// view and the toggle area become its children.
ScrollerViewController::ScrollerViewController(OVDocWindow& window, IView* topLevelView,
                                               bool autohideScrollers)
    : XViewController(nullptr), mWindow(window) {
    const CoordRect bounds = topLevelView->GetBounds();

    auto* scrollView = new ScrollView;
    Viewkit::AutoReleaseView(scrollView);
    SetView(scrollView);
    // The ID is kept instead of a pointer, so that later lookups, the destructor's included, can
    // find that the view no longer exists.
    mScrollViewID = scrollView->ID();
    scrollView->SetFrame(bounds);
    scrollView->SetAutoresizingMask(kAutoresizingMask);
    // From here on the scroll view can call back while the document and toggle controllers are not
    // made yet, which is one reason the methods below test both pointers.
    scrollView->SetDelegate(this);
    topLevelView->AddChild(scrollView);

    auto* documentView = new NDSDocumentView;
    Viewkit::AutoReleaseView(documentView);
    documentView->Init(true);
    scrollView->SetDocumentView(documentView);

    mDocViewController = std::make_unique<DocViewController>(&mWindow, documentView, this);

    auto* toggleArea = new CVToggleArea(mWindow);
    Viewkit::AutoReleaseView(toggleArea);
    mToggleAreaID = toggleArea->ID();
    const Coord height = GetScrollerSize();
    // The strip lies along the bottom edge, one scroller size high. In bounds 600 high from y 0,
    // with a scroller size of 17, it starts at y 583.
    toggleArea->InitWithPositionAndSize({bounds.x, bounds.Bottom() - height}, {bounds.width, height}, true);
    topLevelView->AddChild(toggleArea);
    mToggleViewController = std::make_unique<ToggleViewController>(mWindow, toggleArea);
    toggleArea->SetWidthFromScroller(scrollView);
    // The strip shows the window's zoom and mode from its first picture.
    mToggleViewController->Refresh();
    mToggleViewController->SetUserMode(mWindow.GetUserMode());

    mWindow.SetNeedsAutoresize();
    mDocViewController->SetNeedsUpdate(1);
    // The scroller can only be placed now, since its left end comes from the width of the toggle
    // area set up above.
    if (!autohideScrollers) PositionHorizontalScroller();
    mAutohide = autohideScrollers;
    mToggleViewController->HideToggleArea(autohideScrollers);
}

ScrollerViewController::~ScrollerViewController() {
    // The scroll view tells no one of what happens to it while its controllers go.
    if (ScrollView* scrollView = GetScrollView()) scrollView->SetDelegate(nullptr);
    // The rulers leave the list before they are destroyed, because the list holds raw pointers and
    // removal still calls into the controller.
    for (RulerViewController* ruler : {mHorizontalRuler.get(), mVerticalRuler.get()})
        if (ruler) RemoveAuxiliaryController(ruler);
    mHorizontalRuler.reset();
    mVerticalRuler.reset();
    mUnitTile.reset();
    mToggleViewController.reset();
    mDocViewController.reset();
    // Drops the remaining pointers without destroying the controllers behind them.
    mAuxiliaryControllers.clear();
    if (CVToggleArea* toggleArea = GetToggleArea()) toggleArea->RemoveFromParent();
    if (ScrollView* scrollView = GetScrollView()) scrollView->RemoveFromParent();
    SetView(nullptr);
}

ScrollView* ScrollerViewController::GetScrollView() const {
    return dynamic_cast<ScrollView*>(IView::ViewByIDIfExists(mScrollViewID));
}

CVToggleArea* ScrollerViewController::GetToggleArea() const {
    return dynamic_cast<CVToggleArea*>(IView::ViewByIDIfExists(mToggleAreaID));
}

NDSDocumentView* ScrollerViewController::GetDocumentView() const {
    ScrollView* scrollView = GetScrollView();
    return scrollView ? dynamic_cast<NDSDocumentView*>(scrollView->GetDocumentView()) : nullptr;
}

int32_t ScrollerViewController::GetPreferredScrollerStyle() const {
    return IViewScroller::GetPlatformPreferredScrollerStyle();
}

Coord ScrollerViewController::GetScrollerSize() const {
    return IViewScroller::GetPlatformPreferredScrollerSize();
}

// Null is never listed, as AddAuxiliaryController refuses it, so this also serves as the null
// check for removing and moving.
bool ScrollerViewController::IsListed(const AuxRulerViewController* controller) const {
    return std::find(mAuxiliaryControllers.begin(), mAuxiliaryControllers.end(), controller) !=
           mAuxiliaryControllers.end();
}

// The place in the list decides which band takes its room first. With the background alone in the
// list and given as `before`, a ruler goes in ahead of it. A null or unlisted `before` makes the
// search end at the end of the list, so the controller is appended. A second call for a listed
// controller does nothing, so that it is not attached twice.
void ScrollerViewController::AddAuxiliaryController(AuxRulerViewController* controller,
                                                    AuxRulerViewController* before) {
    if (!controller || IsListed(controller)) return;
    mAuxiliaryControllers.insert(
        std::find(mAuxiliaryControllers.begin(), mAuxiliaryControllers.end(), before), controller);
    ScrollView* scrollView = GetScrollView();
    controller->AttachTo(scrollView);
    if (IView* container = controller->GetContainerView(); container && scrollView) {
        scrollView->AddChild(container);
        container->NeedsDisplay(true);
    }
    // The controller is marked attached before its content is built, so a rebuild that asks
    // IsAttached sees the final state.
    controller->SetAttached(true);
    controller->RebuildPartContent();
}

// Takes the controller out of the list and its container out of the view tree, but does not
// destroy it: a ruler switched off stays in its member and is attached again when wanted.
void ScrollerViewController::RemoveAuxiliaryController(AuxRulerViewController* controller) {
    if (!IsListed(controller)) return;
    controller->AttachTo(nullptr);
    if (IView* container = controller->GetContainerView(); container && container->GetParent())
        container->RemoveFromParent();
    std::erase(mAuxiliaryControllers, controller);
    controller->SetAttached(false);
}

// The controller at the end is laid out last, in what the others have left. Attachment and
// container are untouched, and the new order shows at the next Layout.
void ScrollerViewController::MoveAuxiliaryControllerToEnd(AuxRulerViewController* controller) {
    if (!IsListed(controller)) return;
    std::erase(mAuxiliaryControllers, controller);
    mAuxiliaryControllers.push_back(controller);
}

void ScrollerViewController::HideAuxiliaryView(AuxRulerViewController* controller) {
    if (IView* container = controller ? controller->GetContainerView() : nullptr)
        container->SetVisible(false);
}

void ScrollerViewController::ShowAuxiliaryView(AuxRulerViewController* controller) {
    if (IView* container = controller ? controller->GetContainerView() : nullptr) container->SetVisible(true);
}

// Carries each controller's own IsShown over to its container. No layout is done here; Layout then
// gives room to visible containers only.
void ScrollerViewController::ApplyAuxiliaryVisibility() {
    for (AuxRulerViewController* controller : mAuxiliaryControllers) {
        if (controller->IsShown())
            ShowAuxiliaryView(controller);
        else
            HideAuxiliaryView(controller);
    }
}

void ScrollerViewController::SetFrame(const CoordRect& frame) {
    XViewController::SetFrame(frame);
    // With autohide on, the horizontal bar is not moved here to make room for the toggle area.
    if (!mAutohide) PositionHorizontalScroller();
}

// The ruler is made at the first request and is not attached by it; SyncRulerVisibility puts it
// into the list when the window wants it.
RulerViewController* ScrollerViewController::GetHorizontalRulerController() {
    if (!mHorizontalRuler) mHorizontalRuler = std::make_unique<RulerViewController>(&mWindow, true);
    return mHorizontalRuler.get();
}

RulerViewController* ScrollerViewController::GetVerticalRulerController() {
    if (!mVerticalRuler) mVerticalRuler = std::make_unique<RulerViewController>(&mWindow, false);
    return mVerticalRuler.get();
}

UnitTileViewController* ScrollerViewController::GetUnitTileController() {
    if (!mUnitTile) {
        mUnitTile = std::make_unique<UnitTileViewController>(mWindow);
        // A new tile gets its units at once, so a caller never receives one that was not updated.
        mUnitTile->UpdateUnits(true);
    }
    return mUnitTile.get();
}

// Asking for the tile makes it if need be, even when it turns out not to be shown and is left as
// it is.
void ScrollerViewController::RefreshUnitTile() {
    UnitTileViewController* tile = GetUnitTileController();
    if (tile->IsTileShown()) tile->UpdateUnits(true);
}

void ScrollerViewController::RefreshToggleArea() {
    if (mToggleViewController) mToggleViewController->Refresh();
}

CoordRect ScrollerViewController::GetDocumentVisibleBounds() const {
    return mDocViewController ? mDocViewController->GetVisibleBounds() : CoordRect{};
}

void ScrollerViewController::UpdateRulers() {
    for (RulerViewController* ruler : {mHorizontalRuler.get(), mVerticalRuler.get()})
        if (ruler) ruler->UpdateLayout();
}

// False both when there is no horizontal ruler yet and when its layout reports false.
bool ScrollerViewController::UpdateHorizontalRuler() {
    return mHorizontalRuler && mHorizontalRuler->UpdateLayout();
}

// Attaches or removes the rulers until they match the window's settings, and tells whether
// anything changed. The horizontal ruler serves both settings, the vertical one only the layout
// rulers: with AreRulersShown true and AreLayoutRulersShown false, only the horizontal one is
// attached. Room for them is not made here, so the callers decide about Layout from the result.
bool ScrollerViewController::SyncRulerVisibility() {
    const bool layoutRulers = mWindow.AreLayoutRulersShown();
    const struct {
        RulerViewController* ruler;
        bool wanted;
    } rulers[] = {{GetHorizontalRulerController(), mWindow.AreRulersShown() || layoutRulers},
                  {GetVerticalRulerController(), layoutRulers}};
    bool changed = false;
    for (const auto& [ruler, wanted] : rulers) {
        if (wanted == ruler->IsAttached()) continue;
        changed = true;
        if (!wanted) {
            RemoveAuxiliaryController(ruler);
            continue;
        }
        // Before the background, which then takes what the rulers leave.
        AuxRulerViewController* background =
            mDocViewController ? mDocViewController->GetBackgroundController() : nullptr;
        AddAuxiliaryController(ruler, background);
    }
    return changed;
}

void ScrollerViewController::Update(bool quiet) {
    // The ruler check has to stay first in the condition, because it does the attaching and must
    // run whether or not the document view waits for an update.
    if (SyncRulerVisibility() && mDocViewController && mDocViewController->NeedsUpdate()) Layout();
    if (mDocViewController) mDocViewController->RelayoutAuxiliaryViews();
    // Quiet leaves out the toggle area only; bands and rulers are brought up to date either way.
    if (!quiet) RefreshToggleArea();
    UpdateRulers();
}

void ScrollerViewController::SetUserMode(int32_t mode) {
    // The width is read before and after the mode change, as the strip may be wider or narrower in
    // the new mode. Without a toggle controller both are 0 and only the rulers can ask for a
    // layout.
    const Coord oldWidth = mToggleViewController ? mToggleViewController->GetToggleAreaWidth() : Coord{0};
    if (mToggleViewController) mToggleViewController->SetUserMode(mode);
    const Coord newWidth = mToggleViewController ? mToggleViewController->GetToggleAreaWidth() : Coord{0};
    // SyncRulerVisibility comes first on purpose: the other way round, a changed width would end
    // the condition early and the rulers would keep the state of the old mode.
    if (SyncRulerVisibility() || newWidth != oldWidth)
        Layout();
    else
        PositionHorizontalScroller();
}

// Rebuilds the listed controllers that have a part kind. Only table headers take the bits, and
// they get them before their rebuild so that it can use them; the others are simply rebuilt.
void ScrollerViewController::SetAuxiliaryUpdateBits(uint8_t bits) {
    // A rebuild may change the list; the bits go to those listed now.
    const std::vector<AuxRulerViewController*> listed = mAuxiliaryControllers;
    for (AuxRulerViewController* controller : listed) {
        if (controller->GetViewPartKind() == kNoPartKind) continue;
        if (auto* tableHeader = dynamic_cast<TableHeaderViewController*>(controller))
            tableHeader->AddRebuildFlags(bits);
        controller->RebuildPartContent();
    }
}

// Works out the room for content from the scroll view's bounds without moving anything. With
// classic bars of 17, bounds of 800 by 600 give 783 by 583; an attached horizontal ruler 20 high
// then leaves a top of 20 and a height of 563. Without a scroll view the result is empty.
CoordRect ScrollerViewController::GetContentBounds(bool withRulers) const {
    const ScrollView* scrollView = GetScrollView();
    if (!scrollView) return {};
    CoordRect bounds = scrollView->GetBounds();
    if (GetPreferredScrollerStyle() == IViewScroller::kOverlayStyle) {
        // Overlay bars take no room of their own, so only a visible toggle area shortens the
        // bounds.
        if (const CVToggleArea* toggleArea = GetToggleArea(); toggleArea && toggleArea->IsVisible())
            bounds.height -= toggleArea->GetFrame().height;
    } else {
        bounds.width -= GetScrollerSize();
        bounds.height -= GetScrollerSize();
    }
    if (!withRulers) return bounds;
    if (const IView* ruler = AttachedContainer(mHorizontalRuler.get()))
        bounds.SetTop(bounds.y + ruler->GetFrame().height);
    if (const IView* ruler = AttachedContainer(mVerticalRuler.get()))
        bounds.SetLeft(bounds.x + ruler->GetFrame().width);
    return bounds;
}

// Sets the extent that can be scrolled. For multi-row views it only requests a row rebuild, so the
// document bounds are not yet new when this returns.
void ScrollerViewController::UpdateDocumentBounds() {
    if (ShouldDisplayAnyMultiRowViews(mWindow)) {
        // The rows' own pass sizes the document of a multi-row view.
        mWindow.GetRefreshCoordinator().RequestRowRebuild(false);
        return;
    }
    ScrollView* scrollView = GetScrollView();
    if (!scrollView) return;
    Coord width;
    Coord height;
    mWindow.GetContentSize(width, height, true, false);
    scrollView->SetDocumentBounds({0, 0, width, height});
}

// The document view gets its new scale before the scroll view is told that the transform changed,
// and the document bounds are set again after both.
void ScrollerViewController::ApplyScaleFactor() {
    if (!mDocViewController) return;
    mDocViewController->SetZoom(float(mWindow.GetScaleFactor()));
    if (ScrollView* scrollView = GetScrollView()) scrollView->DocumentTransformChanged();
    // The bands take the scale with the document's next arrangement, at once
    // unless the document view waits for its update pass anyway.
    mDocViewController->RelayoutAuxiliaryViews();
    UpdateDocumentBounds();
    RefreshToggleArea();
}

CoordRect ScrollerViewController::GetScrollableBounds() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? scrollView->GetVisibleDocumentRect() : CoordRect{};
}

// Hands out the scroll view's area from the outside in: scroll bars and toggle area first, then
// the bands in list order, and the rest to the content. Nothing happens before the scroll view has
// its content view.
void ScrollerViewController::Layout() {
    ScrollView* scrollView = GetScrollView();
    CVScrollableContent* content = scrollView ? scrollView->GetContentView() : nullptr;
    if (!content) return;
    // From the whole scroll view each time, where the scroll view puts its
    // content view first: laid out again, the content must not shrink again.
    CoordRect rect{0, 0, scrollView->GetBounds().width, scrollView->GetBounds().height};
    // The scroll bars along the edges take their room; the toggle area lies
    // beside the horizontal one, in the same strip.
    const IViewScroller* horizontal = scrollView->GetNativeScroller(ScrollView::kHorizontal);
    const IViewScroller* vertical = scrollView->GetNativeScroller(ScrollView::kVertical);
    const bool legacy = GetPreferredScrollerStyle() == IViewScroller::kLegacyStyle;
    if (horizontal && legacy) {
        rect.height = std::max<double>(0, rect.height - GetScrollerSize());
    } else if (const CVToggleArea* toggleArea = mToggleViewController ? GetToggleArea() : nullptr) {
        // Both frames are measured in the top-level view, their common parent, so the difference
        // is the strip's top within the scroll view. With the scroll view at y 0 and the strip at
        // 583, the content area ends at 583.
        const Coord top = toggleArea->GetFrame().y - scrollView->GetFrame().y;
        rect.height = std::max<double>(0, top - rect.y);
    }
    // Classic bars take their room whether or not they are made yet.
    if (legacy) rect.width = std::max<double>(0, rect.width - GetScrollerSize());
    if (legacy && !vertical && !horizontal) rect.height = std::max<double>(0, rect.height - GetScrollerSize());
    // The content takes its final frame once: a passing larger frame would
    // pull a position at the document's end back by the bands' room.
    for (AuxRulerViewController* controller : mAuxiliaryControllers) {
        // Starting from 783 by 583, a top ruler 20 high leaves y 20 and height 563, and a left
        // ruler 18 wide then leaves x 18 and width 765. Changing the list order changes which band
        // runs the full length and which starts beside it.
        controller->LayoutInRect(rect);
        // A hidden band is still laid out but takes nothing from the rectangle.
        if (const IView* container = ShownContainer(controller)) {
            const CoordRect taken = container->GetFrame();
            switch (controller->GetEdge()) {
            case AuxRulerViewController::kTopEdge:
                rect.SetTop(rect.y + taken.height);
                break;
            case AuxRulerViewController::kBottomEdge:
                rect.height -= taken.height;
                break;
            case AuxRulerViewController::kLeftEdge:
                rect.SetLeft(rect.x + taken.width);
                break;
            // A controller with no such edge, like one that fills the remaining area, leaves the
            // rectangle whole for the content.
            default:
                break;
            }
            // Snapping after each band makes the next one start at an edge on whole pixels. The
            // clamps below keep a small window from passing a negative size on.
            scrollView->SnapRectToPhysicalPixels_ToEnsureAbuttment(rect);
            rect.width = std::max<double>(0, rect.width);
            rect.height = std::max<double>(0, rect.height);
        }
    }
    content->SetFrame(rect);
    IView* documentView = GetDocumentView();
    // The bands are lined up only now, because giving the content its frame can move the scroll
    // position.
    for (AuxRulerViewController* controller : mAuxiliaryControllers) controller->FollowDocumentScroll(documentView);
}

// Makes the horizontal bar begin where the toggle area ends. With a strip 120 wide, a bar from 0
// to 783 becomes one from 120 to 783, 663 long. Overlay bars are left alone, and so is a bar
// already in place, which saves laying out the thumb again.
void ScrollerViewController::PositionHorizontalScroller() {
    ScrollView* scrollView = GetScrollView();
    IViewScroller* native = scrollView ? scrollView->GetNativeScroller(ScrollView::kHorizontal) : nullptr;
    IView* scroller = native ? native->GetView() : nullptr;
    if (!scroller || !mToggleViewController || GetPreferredScrollerStyle() == IViewScroller::kOverlayStyle)
        return;
    const Coord start = mToggleViewController->GetToggleAreaWidth();
    CoordRect frame = scroller->GetFrame();
    if (frame.x == start) return;
    frame.SetLeft(start);
    scroller->SetFrame(frame);
    // The thumb is laid out again for the bar's new length.
    scrollView->SetScroller(ScrollView::kHorizontal, native);
}

// The horizontal values are narrowed to float while the vertical ones stay Coord, so tall
// documents keep their full precision. Without a scroll view all six getters give 0.
float ScrollerViewController::GetHorizontalScrollPosition() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? float(scrollView->GetCurScrollPos().x) : 0;
}

float ScrollerViewController::GetHorizontalScrollMaximum() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? float(scrollView->GetMaxScrollPos().x) : 0;
}

float ScrollerViewController::GetHorizontalScrollMinimum() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? float(scrollView->GetMinScrollPos().x) : 0;
}

Coord ScrollerViewController::GetVerticalScrollPosition() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? scrollView->GetCurScrollPos().y : Coord{0};
}

Coord ScrollerViewController::GetVerticalScrollMaximum() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? scrollView->GetMaxScrollPos().y : Coord{0};
}

Coord ScrollerViewController::GetVerticalScrollMinimum() const {
    const ScrollView* scrollView = GetScrollView();
    return scrollView ? scrollView->GetMinScrollPos().y : Coord{0};
}

// Scrolls along one axis by passing the current position of the other back in; the vertical setter
// does the same.
void ScrollerViewController::SetHorizontalScrollPosition(float x) {
    if (ScrollView* scrollView = GetScrollView())
        scrollView->ScrollTo({x, scrollView->GetCurScrollPos().y}, true);
}

void ScrollerViewController::SetVerticalScrollPosition(Coord y) {
    if (ScrollView* scrollView = GetScrollView())
        scrollView->ScrollTo({scrollView->GetCurScrollPos().x, y}, true);
}

// The bar finds its scroll view through its parent when it scrolls, so it works only as a direct
// child of the scroll view.
IViewScroller* ScrollerViewController::CreateNativeScroller(IView*, bool horizontal) {
    // The window's own bars, in the look of the bars inside its layouts.
    auto* bar = new DocumentScrollBar(&mWindow, horizontal);
    Viewkit::AutoReleaseView(bar);
    return bar;
}

CVScrollableContent* ScrollerViewController::CreateScrollableContent(IView* view) {
    auto* content = new CVScrollableContent;
    Viewkit::AutoReleaseView(content);
    content->Init(view, this, true);
    return content;
}

// A document scroll bar asks this before each step and ignores the press or drag when the answer
// is false.
bool ScrollerViewController::CanScroll() const {
    return mWindow.IsValidActiveDocWindow();
}

void ScrollerViewController::DidScrollByUser() {
    mWindow.ForwardToActiveObject(false, false);
}

// Also called by the document scroll bar when a thumb drag ends, after the interactive flag is
// cleared, so that work put off during the drag is asked for again.
void ScrollerViewController::ScrollPositionChanged() {
    IView* documentView = GetDocumentView();
    for (AuxRulerViewController* controller : mAuxiliaryControllers)
        controller->FollowDocumentScroll(documentView);
    SelectionViewManager* selection =
        mDocViewController ? mDocViewController->GetSelectionViewManager() : nullptr;
    // Only layout mode has its selection views moved along with the document here.
    if (mWindow.GetUserMode() == DataEntryView::kLayoutMode && selection) selection->FollowScroll();
    if (ShouldDisplayAnyMultiRowViews(mWindow)) mWindow.GetRefreshCoordinator().RequestRowRebuild(false);
}

// Both calls are needed, since Layout does not move the horizontal bar itself.
void ScrollerViewController::DidResize() {
    PositionHorizontalScroller();
    Layout();
}

bool ScrollerViewController::PrefersDrawnScrollers() const {
    // No view here asks for a native view of its own.
    return true;
}

// The right inset is never written. With classic bars top and bottom are not written either,
// although the result is true, so the caller must give them starting values.
bool ScrollerViewController::GetScrollIndicatorInsets(Coord& left, Coord& top, Coord&, Coord& bottom) const {
    const CVToggleArea* toggleArea = mToggleViewController ? GetToggleArea() : nullptr;
    if (GetPreferredScrollerStyle() != IViewScroller::kOverlayStyle) {
        left = toggleArea ? toggleArea->GetFrame().width : Coord{0};
        return true;
    }
    left = 0;
    // The gutter's controller and container are used unchecked, so GetGutterShown may be true only
    // while both exist.
    if (mDocViewController && mDocViewController->GetGutterShown())
        left += mDocViewController->GetGutterController()->GetContainerView()->GetFrame().width;
    if (const IView* ruler = AttachedContainer(mVerticalRuler.get())) left += ruler->GetFrame().width;
    const IView* horizontalRuler = AttachedContainer(mHorizontalRuler.get());
    top = horizontalRuler ? horizontalRuler->GetFrame().Bottom() : Coord{0};
    bottom = toggleArea && toggleArea->IsVisible() ? toggleArea->GetFrame().height : Coord{0};
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // Outside layout mode the navigation parts add to the insets: a ruler ending at 20 and a top
    // part 30 high give a top of 50.
    if (layout && mWindow.GetUserMode() != DataEntryView::kLayoutMode) {
        top += layout->GetTopNavPartHeight();
        bottom += layout->GetBottomNavPartHeight();
    }
    return true;
}
