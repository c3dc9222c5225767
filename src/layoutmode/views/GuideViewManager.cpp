/*
 * Turns guide lists into line views and mouse drags back into list edits. RebuildGuideViews reads
 * the layout's list and the window's, makes a view per guide and records the views by ID, so a
 * view that has gone is found as null instead of through a stale pointer. A press goes through
 * BeginGuideDrag, which finds the guide behind the view and stores it in mCurrent; the drag steps,
 * the release and the menu commands then reach the guide through CurrentGuideInList. A drag out of
 * a ruler uses a temporary line held in mNewGuideView, and the list changes at its release. Undo
 * snapshots have to be pushed before the list is touched.
 */
#include "layoutmode/views/GuideViewManager.h"

#include "ui/dialogs/AppUIState.h"
#include "basekit/RefCountedObj.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::GuideList;
using Quarn::LayoutGuide;

namespace {

// Null when the view has gone or is of another class, so callers test the result before using it.
GuideView* GuideOf(ViewID id) {
    return dynamic_cast<GuideView*>(IView::ViewByIDIfExists(id));
}

} // namespace

GuideViewManager::~GuideViewManager() {
    // The lines hold this manager as their delegate: they let it go with it.
    for (const std::vector<ViewID>* views : {&mLayoutViews, &mGlobalViews})
        for (ViewID id : *views)
            if (GuideView* view = GuideOf(id)) view->SetDelegate(nullptr);
    if (GuideView* view = GuideOf(mNewGuideView)) view->SetDelegate(nullptr);
}

// The lines belong to the old layer, so they are taken down before the new ID is stored. The same
// host again changes nothing, and the lines are not built here: the caller follows with
// RebuildGuideViews.
void GuideViewManager::SetHost(IView* host) {
    if (mHost != (host ? host->ID() : 0)) {
        RemoveAllGuideViews();
        mHost = host ? host->ID() : 0;
    }
}

IView* GuideViewManager::GetHost() const {
    return mHost ? IView::ViewByIDIfExists(mHost) : nullptr;
}

// Null without a window, or for the layout's list when the window has no layout. The pointer leads
// into the live list, so writing through it changes the guides themselves.
GuideList* GuideViewManager::ListOf(bool global) const {
    if (!mWindow) return nullptr;
    if (global) return &mWindow->GetGlobalGuides();
    Quarn::OVLayout* layout = mWindow->GetLayout();
    return layout ? &layout->GetGuides() : nullptr;
}

// Never zero or negative, because ShowPositionTip divides by it.
double GuideViewManager::ScaleFactor() const {
    const double scale = mWindow ? mWindow->GetScaleFactor() : 1.0;
    return scale > 0 ? scale : 1.0;
}

// Without a host, controller or layout view the point comes back unchanged, so callers get no sign
// that nothing was converted.
CoordPoint GuideViewManager::LayoutToHost(CoordPoint point) const {
    IView* host = GetHost();
    const DocViewController* controller = mWindow ? mWindow->GetDocViewController() : nullptr;
    const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    const LayoutView* layoutView = layout ? layout->GetLayoutView() : nullptr;
    return host && layoutView ? layoutView->ConvertPointToView(point, host) : point;
}

CoordPoint GuideViewManager::HostToLayout(CoordPoint point) const {
    IView* host = GetHost();
    const DocViewController* controller = mWindow ? mWindow->GetDocViewController() : nullptr;
    const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    const LayoutView* layoutView = layout ? layout->GetLayoutView() : nullptr;
    return host && layoutView ? host->ConvertPointToView(point, layoutView) : point;
}

// Building the lines -------------------------------------------------------------------

void GuideViewManager::RebuildGuideViews() {
    // The old lines go before the tests below, so a call while the guides are hidden leaves none
    // on screen.
    RemoveAllGuideViews();
    if (!mWindow || !GetHost() || !mWindow->HasGuideFlag(kGuidesShownFlag) || mBuilt) return;
    if (const GuideList* list = ListOf(false)) BuildGuideViews(*list, false);
    BuildGuideViews(mWindow->GetGlobalGuides(), true);
    mBuilt = true;
}

void GuideViewManager::BuildGuideViews(const GuideList& list, bool global) {
    IView* host = GetHost();
    if (!host) return;
    const CoordRect frame = host->GetFrame();
    for (const LayoutGuide& guide : list.GetGuides()) {
        // A guide has one coordinate, so it is given as both x and y and the axis that matters is
        // read from the result. A vertical guide at 72 converts (72, 72) and keeps the x.
        const CoordPoint at = LayoutToHost({guide.position, guide.position});
        // The line lies on a whole host coordinate, which can be slightly off the guide's exact
        // place. FindGuideForView allows for this by testing the line's whole frame.
        const double position = std::round(guide.vertical ? double(at.x) : double(at.y));
        const double length = guide.vertical ? double(frame.height) : double(frame.width);
        if (GuideView* view = CreateGuideView(guide.vertical, position, length, global, guide.locked))
            AddGuideView(*view, global);
    }
}

// Makes a line that is not yet in any layer or ID list; AddGuideView does both. Position and
// length are in host coordinates, and the length is the host's height for a vertical guide and its
// width for a horizontal one.
GuideView* GuideViewManager::CreateGuideView(bool vertical, double position, double length, bool global,
                                             bool locked) {
    auto* view = new GuideView;
    Viewkit::AutoReleaseView(view);
    view->SetGuideFrame(position, length, ScaleFactor(), vertical, 0);
    view->SetCursorKind(vertical ? GuideView::kVerticalCursor : GuideView::kHorizontalCursor);
    view->SetDelegate(this);
    Recolour(*view, global, locked);
    return view;
}

// Locked wins over global when the colour is chosen, so a locked global guide has the locked
// colour. FindGuideForView reads the lock state back from that colour, so the two must stay in
// step.
void GuideViewManager::Recolour(GuideView& view, bool global, bool locked) {
    const igColor& colour = locked   ? GuideView::kLockedGuideColor
                            : global ? GuideView::kGlobalGuideColor
                                     : GuideView::kLayoutGuideColor;
    if (view.SetColor(colour)) view.NeedsDisplay(true);
    view.SetCursorEnabled(!locked);
}

void GuideViewManager::AddGuideView(GuideView& view, bool global) {
    IView* host = GetHost();
    std::vector<ViewID>& views = ViewsOf(global);
    // A view already recorded is not added twice.
    if (!host || std::find(views.begin(), views.end(), view.ID()) != views.end()) return;
    // The window's guides lie above the layout's.
    IView* firstGlobal = nullptr;
    // IDs of views that have gone are passed over until a living global line is found.
    for (ViewID id : mGlobalViews)
        if ((firstGlobal = GuideOf(id))) break;
    // A layout line goes just under the lowest global line, also when it is added later, as the
    // line of a ruler drag is. Without a global line in this host it goes on top.
    if (!global && firstGlobal && firstGlobal->GetParent() == host)
        host->InsertChildViewBelowChildView(&view, firstGlobal);
    else
        host->AddChild(&view);
    views.push_back(view.ID());
}

// The delegate is cleared because the view may outlive its removal while someone still holds it,
// and must not call back here. Removing it from the parent comes last, since that may release the
// view.
void GuideViewManager::RemoveGuideView(GuideView& view, bool global) {
    std::erase(ViewsOf(global), view.ID());
    view.SetDelegate(nullptr);
    if (view.GetParent()) view.RemoveFromParent();
}

void GuideViewManager::RemoveAllGuideViews() {
    for (bool global : {false, true}) {
        // A copy, because RemoveGuideView erases from the very list being walked.
        const std::vector<ViewID> views = ViewsOf(global);
        for (ViewID id : views)
            if (GuideView* view = GuideOf(id)) RemoveGuideView(*view, global);
        // Drops the IDs whose views had already gone, which the loop skipped.
        ViewsOf(global).clear();
    }
    mBuilt = false;
}

// Matches by place, not by a stored link, so it must run while the line still lies where it was
// built. The frame's corners are taken to layout coordinates, and the first guide of the same
// direction and lock state between them is the answer. Two such guides within one line's thickness
// both resolve to the earlier one.
int32_t GuideViewManager::FindGuideForView(const GuideView& view, const GuideList& list) const {
    const IView* parent = view.GetParent();
    if (!parent) return -1;
    const CoordRect frame = view.GetFrame();
    const CoordPoint a = HostToLayout(frame.Origin());
    const CoordPoint b = HostToLayout({frame.Right(), frame.Bottom()});
    const auto& guides = list.GetGuides();
    for (size_t i = 0; i < guides.size(); ++i) {
        const LayoutGuide& guide = guides[i];
        if (guide.vertical != view.IsVertical() || guide.locked != view.IsLockedColor()) continue;
        const double lo = view.IsVertical() ? double(a.x) : double(a.y);
        const double hi = view.IsVertical() ? double(b.x) : double(b.y);
        if (guide.position >= lo && guide.position <= hi) return int32_t(i);
    }
    return -1;
}

// Tests just the axis a guide moves along: a horizontal guide is outside above or below the
// visible area, however far left or right the pointer is. The edges count as inside. Without a
// host or a visible area everything is outside, which on release means that no guide is made or
// that the dragged one is deleted.
bool GuideViewManager::IsOutside(CoordPoint screen, bool horizontal) const {
    IView* host = GetHost();
    if (!host) return true;
    const CoordPoint at = host->ConvertPointFromView(screen, nullptr);
    const CoordRect visible = host->GetVisibleBounds();
    if (visible.IsEmpty()) return true;
    return horizontal ? (at.y < visible.y || at.y > visible.Bottom())
                      : (at.x < visible.x || at.x > visible.Right());
}

// `position` is the line's place in host coordinates; it is converted so that the Inspector and
// the tip show layout values. The Inspector gets the exact value, the tip the rounded one.
void GuideViewManager::ShowPositionTip(CoordPoint screen, double position, bool horizontal) {
    IView* host = GetHost();
    if (!host || !mWindow) return;
    const CoordPoint layout = HostToLayout({position, position});
    const double value = horizontal ? double(layout.y) : double(layout.x);
    // The Inspector's position fields show the guide while it moves.
    mWindow->GetSelectionPropMgr().SetObjectBoundsProps(horizontal ? CoordRect{0, value, 0, 1}
                                                                   : CoordRect{value, 0, 1, 0});
    Quarn::unistring text = Quarn::DBResource::GetResourceString(129, horizontal ? 1256 : 1255);
    Quarn::DBResource::SetParamText(
        text, SelectionViewManager::FormatRulerValue(*mWindow, std::round(value), 0), 0);
    // Beside the pointer along the guide, on the guide across it.
    const CoordPoint pointer = host->ConvertPointFromView(screen, nullptr);
    // Divided by the scale so that the tip keeps the same distance on screen at any zoom: at scale
    // 2 the offset is 3.5 host units, at scale 0.5 it is 14.
    const double offset = 7 / ScaleFactor();
    const CoordPoint at = horizontal ? CoordPoint{double(pointer.x) + offset, position + offset}
                                     : CoordPoint{position + offset, double(pointer.y) + offset};
    ShowTrackingToolTip(text, host, at);
}

// Dragging out of a ruler ----------------------------------------------------------------

bool GuideViewManager::CanEditGuides() const {
    return mWindow && mWindow->GetLayout();
}

// The flag has to be set before the rebuild, which makes no lines while it is clear.
void GuideViewManager::ShowGuidesForRulerDrag() {
    if (!mWindow || mWindow->HasGuideFlag(kGuidesShownFlag)) return;
    mWindow->SetGuideFlag(kGuidesShownFlag, true);
    RebuildGuideViews();
}

GuideView* GuideViewManager::GetNewGuideView() const {
    return GuideOf(mNewGuideView);
}

// Called for each step of the drag. The temporary line is made the first time the pointer is
// inside the visible area, then moved; outside it is hidden but kept, so coming back shows the
// same line again. The guide list is not touched until EndNewGuideDrag.
void GuideViewManager::DragNewGuide(bool vertical, CoordPoint screen) {
    IView* host = GetHost();
    if (!host) return;
    GuideView* view = GetNewGuideView();
    if (IsOutside(screen, !vertical)) {
        if (view) view->SetVisible(false);
        HideTrackingToolTip();
        return;
    }
    const CoordPoint at = host->ConvertPointFromView(screen, nullptr);
    if (!view) {
        const CoordRect frame = host->GetFrame();
        view = CreateGuideView(vertical, vertical ? double(at.x) : double(at.y),
                               vertical ? double(frame.height) : double(frame.width), false, false);
        // Recorded among the layout's lines, so a rebuild during the drag takes it down with the
        // others.
        AddGuideView(*view, false);
        mNewGuideView = view->ID();
    }
    view->SetVisible(true);
    view->MoveTo(vertical ? double(at.x) : double(at.y));
    // The position is read back from the view after the move, so the tip tells where the line is
    // rather than where the pointer is.
    ShowPositionTip(screen, view->GetPosition(), !vertical);
}

void GuideViewManager::EndNewGuideDrag(bool vertical, CoordPoint screen) {
    GuideView* view = GetNewGuideView();
    // Cleared before any return below, so that the next drag starts with a line of its own.
    mNewGuideView = 0;
    HideTrackingToolTip();
    if (!view) return;
    // Keeps the view alive while RemoveGuideView takes it from its parent.
    Quarn::RefCountedObjPtr<IView> hold(view);
    const double position = view->GetPosition();
    // The temporary line goes in every case. If a guide is made, its lasting line comes from the
    // rebuild.
    RemoveGuideView(*view, false);
    // Let go outside the layout's visible area: no guide.
    if (IsOutside(screen, !vertical) || !mWindow || mWindow->OpenLayoutForEditing().IsError()) return;
    GuideList* list = ListOf(false);
    if (!list) return;
    (void)PushLayoutUndoSnapshot(*mWindow, Quarn::kUndoGuides, 0);
    const CoordPoint layout = HostToLayout({position, position});
    // Guides made by dragging lie on whole layout units within 0 and the limit: 120.6 becomes 121,
    // and -3.4 becomes 0.
    const double at =
        std::clamp(std::round(vertical ? double(layout.x) : double(layout.y)), 0.0, GuideList::kLimit);
    list->Add({vertical, at, false});
    RebuildGuideViews();
    (void)RevealLayoutSelection(*mWindow, true, false);
}

// Reads the lists, not the views, so hidden guides are included. The values are neither sorted nor
// freed of duplicates.
void GuideViewManager::CollectGuidePositions(std::vector<double>& xs, std::vector<double>& ys) const {
    for (bool global : {false, true}) {
        const GuideList* list = ListOf(global);
        if (!list) continue;
        for (const LayoutGuide& guide : list->GetGuides())
            (guide.vertical ? xs : ys).push_back(guide.position);
    }
}

// The lines' delegate --------------------------------------------------------------------

bool GuideViewManager::IgnoresMouse() {
    return mWindow && mWindow->GetCurrentTool() != ProLayoutViewController::kPointerTool;
}

// The dialog is tested first, so that a press behind an open modeless dialog does not open the
// layout for editing.
bool GuideViewManager::CanBeginDrag() {
    if (GetCurrentModelessDialog()) return false;
    return mWindow && !mWindow->OpenLayoutForEditing().IsError();
}

void GuideViewManager::ShowContextMenu(CoordPoint screen) {
    if (!mWindow) return;
    const LayoutGuide* guide = CurrentGuideInList();
    ShowGuideContextMenu(*mWindow, screen, mCurrent.global, guide && guide->locked);
}

// The layout's zero line expressed in host coordinates, the ones a line's position is in.
double GuideViewManager::GetMinimumPosition(GuideView& view) {
    const CoordPoint zero = LayoutToHost({0, 0});
    return view.IsVertical() ? double(zero.x) : double(zero.y);
}

double GuideViewManager::GetMaximumPosition(GuideView&) {
    return GuideList::kLimit;
}

void GuideViewManager::BeginGuideDrag(GuideView& view) {
    // Reset first, so that a line matching no guide leaves index -1 and later commands find
    // nothing to act on.
    mCurrent = {};
    // The window's guides are tried first, as their lines lie on top where two coincide.
    for (bool global : {true, false}) {
        const GuideList* list = ListOf(global);
        const int32_t index = list ? FindGuideForView(view, *list) : -1;
        if (index < 0) continue;
        // The guide is stored by value as well as by index; CurrentGuideInList compares the two to
        // notice a list that has changed since.
        mCurrent = {global, index, view.ID(), list->At(size_t(index))};
        return;
    }
}

// The pointer leads into the list and holds until a guide is added or removed. Whoever edits the
// guide through it must copy the new state to mCurrent.guide, or the next call returns null.
LayoutGuide* GuideViewManager::CurrentGuideInList() const {
    if (mCurrent.index < 0) return nullptr;
    GuideList* list = ListOf(mCurrent.global);
    if (!list || size_t(mCurrent.index) >= list->GetCount()) return nullptr;
    // The guide pressed may have gone or moved since, by an undo or another
    // command: a different guide at the same index is left alone.
    LayoutGuide& guide = list->At(size_t(mCurrent.index));
    return guide == mCurrent.guide ? &guide : nullptr;
}

void GuideViewManager::GuideDragged(CoordPoint screen) {
    GuideView* view = GuideOf(mCurrent.view);
    if (mCurrent.index < 0 || !view) return;
    // A line dragged out of the visible area disappears, which shows that letting go there deletes
    // the guide.
    view->SetVisible(!IsOutside(screen, !view->IsVertical()));
    ShowPositionTip(screen, view->GetPosition(), !view->IsVertical());
}

// Takes no undo snapshot itself: a step for this drag must already have been pushed, through
// WillChangeGuide, since the unchanged case below removes the latest one.
void GuideViewManager::EndGuideDrag(CoordPoint screen) {
    GuideView* view = GuideOf(mCurrent.view);
    LayoutGuide* guide = CurrentGuideInList();
    if (!view || !guide) {
        EndDrag();
        return;
    }
    if (IsOutside(screen, !view->IsVertical())) {
        DeleteGuide();
    } else {
        const CoordPoint layout = HostToLayout({view->GetPosition(), view->GetPosition()});
        const double at = std::clamp(std::round(view->IsVertical() ? double(layout.x) : double(layout.y)),
                                     0.0, GuideList::kLimit);
        if (at == guide->position) {
            // Moved back onto its own place: nothing changed, no step is left.
            DropLastUndo();
        } else {
            guide->position = at;
            // Keeps the record equal to the list, so that a command after the drag still finds the
            // guide.
            mCurrent.guide = *guide;
        }
    }
    EndDrag();
}

void GuideViewManager::EndDrag() {
    HideTrackingToolTip();
    if (mWindow) (void)RevealLayoutSelection(*mWindow, true, false);
    // Puts the lines back where the lists say, including one that was hidden or moved without its
    // guide changing.
    RebuildGuideViews();
}

// Scrolls by the distance the pointer is past the visible edge, so pulling further scrolls faster.
// The distance is in host units and is multiplied by the scale: 10 units past the edge at scale 2
// scroll by 20. A vertical guide scrolls sideways only, a horizontal one up and down only.
void GuideViewManager::AutoScroll(GuideView& view, CoordPoint screen) {
    IView* host = GetHost();
    if (!host || !mWindow) return;
    const CoordPoint at = host->ConvertPointFromView(screen, nullptr);
    const CoordRect visible = host->GetVisibleBounds();
    if (visible.IsEmpty()) return;
    const double scale = ScaleFactor();
    if (view.IsVertical()) {
        double dx = 0;
        if (at.x < visible.x) dx = double(at.x - visible.x);
        if (at.x > visible.Right()) dx = double(at.x - visible.Right());
        if (dx != 0) mWindow->ScrollBy(int32_t(std::lround(dx * scale)), 0);
    } else {
        double dy = 0;
        if (at.y < visible.y) dy = double(at.y - visible.y);
        if (at.y > visible.Bottom()) dy = double(at.y - visible.Bottom());
        if (dy != 0) mWindow->ScrollBy(0, dy * scale);
    }
}

void GuideViewManager::ToggleGuideGlobal() {
    LayoutGuide* guide = CurrentGuideInList();
    GuideList* from = ListOf(mCurrent.global);
    GuideList* to = ListOf(!mCurrent.global);
    if (!guide || !from || !to) return;
    // Copied before the removal, because `guide` points into the list it is removed from.
    const LayoutGuide copy = *guide;
    from->Remove(size_t(mCurrent.index));
    to->Add(copy);
    // The record follows the guide to its new place, so that the next
    // command of the same menu still finds it.
    mCurrent.global = !mCurrent.global;
    // Relies on Add putting the guide at the end of the list.
    mCurrent.index = int32_t(to->GetCount()) - 1;
    RebuildGuideViews();
}

void GuideViewManager::ToggleGuideLock() {
    LayoutGuide* guide = CurrentGuideInList();
    if (!guide) return;
    guide->locked = !guide->locked;
    mCurrent.guide = *guide;
    RebuildGuideViews();
}

void GuideViewManager::DeleteGuide() {
    GuideList* list = ListOf(mCurrent.global);
    if (!CurrentGuideInList() || !list) return;
    list->Remove(size_t(mCurrent.index));
    // The line is taken down before the record is cleared, as the record tells which view and
    // which list it belongs to. The other lines stay, so no rebuild is needed.
    if (GuideView* view = GuideOf(mCurrent.view)) RemoveGuideView(*view, mCurrent.global);
    mCurrent = {};
}

bool GuideViewManager::IsGuideGlobal() {
    return mCurrent.index >= 0 && mCurrent.global;
}

bool GuideViewManager::IsGuideLocked() {
    const LayoutGuide* guide = CurrentGuideInList();
    return guide && guide->locked;
}

// Must be called before the list changes, so that the snapshot holds the guides as they were.
void GuideViewManager::WillChangeGuide() {
    if (mWindow) (void)PushLayoutUndoSnapshot(*mWindow, Quarn::kUndoGuides, 2);
}

void GuideViewManager::DropLastUndo() {
    if (mWindow) mWindow->GetLayoutUndoManager().DeleteLastCommand(true, false);
}

IView* GuideViewManager::GetEventTarget() {
    const DocViewController* controller = mWindow ? mWindow->GetDocViewController() : nullptr;
    return controller ? controller->GetDocumentView() : nullptr;
}

// The guide menu's commands --------------------------------------------------------------

void GuideViewManager::DoGuideCommand(uint32_t command) {
    const LayoutGuide* guide = CurrentGuideInList();
    // A guide no longer where it was pressed takes no command and leaves no step.
    if (!mWindow || !guide || mWindow->OpenLayoutForEditing().IsError()) return;
    // Each known command pushes its own snapshot just before its edit, so an unknown command
    // leaves no undo step.
    switch (command) {
    case kGuideGlobalCommand:
        (void)PushLayoutUndoSnapshot(*mWindow, Quarn::kUndoGuides, 0);
        ToggleGuideGlobal();
        break;
    // The undo name comes from the state before the toggle: a locked guide is about to be
    // unlocked.
    case kGuideLockCommand:
        (void)PushLayoutUndoSnapshot(*mWindow, guide->locked ? Quarn::kUndoUnlock : Quarn::kUndoLock, 0);
        ToggleGuideLock();
        break;
    case kGuideDeleteCommand:
        (void)PushLayoutUndoSnapshot(*mWindow, Quarn::kUndoDelete, 0);
        DeleteGuide();
        break;
    default:
        break;
    }
}

bool GuideViewManager::IsGuideCommandChecked(uint32_t command) {
    if (command == kGuideGlobalCommand) return IsGuideGlobal();
    if (command == kGuideLockCommand) return IsGuideLocked();
    return false;
}
