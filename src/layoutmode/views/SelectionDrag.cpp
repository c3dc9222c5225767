// The selection view manager's knobs and its two drags: moving the selected
// objects and resizing them by a knob.
#include "layoutmode/views/SelectionViewManager.h"

#include "dbcore/DBResource.h"
#include "docwindow/LayoutRulerMarks.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/ITextBaselineAlignable.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/PartManager.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::ShapeLayoutObject;

namespace {

// Drag records keep view IDs instead of pointers and resolve them here at each use, so a record
// whose ID finds no object view gives null and its user skips it.
LayoutObjectView* ViewByID(ViewID id) {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id));
}

/// The view's first text baseline in its layout view's coordinates, when it has one.
std::optional<Coord> BaselineInLayoutView(LayoutObjectView& view) {
    // Two things can leave a view without a baseline: it is of a kind that cannot be aligned by
    // one, or it can but reports none at present. Both give nullopt, so callers need a single
    // test.
    auto* alignable = dynamic_cast<ITextBaselineAlignable*>(&view);
    CoordPoint point;
    if (!alignable || !alignable->GetFirstBaseline(point)) return std::nullopt;
    return view.ConvertPointToView(point, view.GetEnclosingLayoutView()).y;
}

// The object's frame is in its parent's coordinates, so the parent does the conversion. A view
// outside the view tree gives an empty rectangle.
CoordRect FrameInLayoutView(LayoutObjectView& view) {
    IView* parent = view.GetParent();
    if (!parent) return {};
    return parent->GetBoundingRectOfRectInTermsOfView(view.GetObjectFrame(), view.GetEnclosingLayoutView());
}

// Rounds the four edges and derives the size from them, so rectangles that share an edge still
// share it afterwards. With x 10.4 and width 5.2 the edges 10.4 and 15.6 become 10 and 16, a width
// of 6, where rounding the width itself would give 5.
CoordRect Rounded(const CoordRect& r) {
    const double left = std::round(double(r.x)), top = std::round(double(r.y));
    return {left, top, std::round(double(r.Right())) - left, std::round(double(r.Bottom())) - top};
}

CoordRect ExpandedToIntegers(const CoordRect& r) {
    const double left = std::floor(double(r.x)), top = std::floor(double(r.y));
    return {left, top, std::ceil(double(r.Right())) - left, std::ceil(double(r.Bottom())) - top};
}

/// The line's own direction bits, flipped by each mirroring drag.
constexpr uint32_t kLineRightwardsFlag = ShapeLayoutObject::kLineMirroredAcross;
constexpr uint32_t kLineDownwardsFlag = ShapeLayoutObject::kLineMirroredDown;

bool IsLineSlopePositive(const LayoutObject& line) {
    return ShapeLayoutObject::IsLineSlopePositive(line.GetFlags());
}

/// The single line of a selection of one view: the line itself, or the one line a group holds.
const LayoutObject* SingleLineOf(const std::vector<LayoutObjectView*>& views, const OVDocWindow* window) {
    // The views must be exactly one, with an object behind it. Below, a group qualifies only when
    // its sole child is itself a line; a group within a group does not.
    if (views.size() != 1 || !views.front()->GetLayoutObject()) return nullptr;
    const LayoutObject* object = views.front()->GetLayoutObject();
    if (object->GetType() == LayoutObject::kLineObject) return object;
    if (object->GetType() != LayoutObject::kGroupObject || !window || !window->GetLayout()) return nullptr;
    const auto children = window->GetLayout()->GetObjectStore().GetChildren(object->GetKey());
    return children.size() == 1 && children.front()->GetType() == LayoutObject::kLineObject ? children.front()
                                                                                             : nullptr;
}

} // namespace

// Without a window or a layout view controller there is still a selection layer to ask for knobs,
// which is why the methods below test both pointers before using them.
SelectionViewManager::SelectionViewManager() : mSelectionLayer(new SelectionLayer) {
    mSelectionLayer->SetSource(this, this, this);
}

SelectionViewManager::SelectionViewManager(OVDocWindow& window, ProLayoutViewController& layoutViewController)
    : mWindow(&window), mLayoutViewController(&layoutViewController), mSelectionLayer(new SelectionLayer),
      mPartManager(std::make_unique<PartManager>(window, *this)) {
    mSelectionLayer->SetSource(this, this, this);
    mSnapper.GetGuideViewManager().SetWindow(&window);
}

SelectionViewManager::~SelectionViewManager() {
    if (!mTrackingTip.empty()) ::HideTrackingToolTip();
    // The layer may outlive the manager in a view tree still being released.
    mSelectionLayer->SetSource(nullptr, nullptr);
    // The layer leaves the view tree before the manager lets go of its own hold on it; the grid
    // view below is taken down in the same order.
    if (mSelectionLayer->GetParent()) mSelectionLayer->RemoveFromParent();
    mSelectionLayer->Release();
    if (mGridView->GetParent()) mGridView->RemoveFromParent();
    mGridView->Release();
}

void SelectionViewManager::UpdateGrid() {
    if (mWindow) mGridView->UpdateFromWindow(*mWindow);
    // The guides show or hide with the window's guide switch.
    mSnapper.GetGuideViewManager().RebuildGuideViews();
}

// Walks the layout view's tree with an explicit stack and returns the views a dragged selection
// may align with. Views that show no object are not candidates themselves, but their children are
// still visited.
std::vector<LayoutObjectView*> SelectionViewManager::CollectSnapCandidateViews() const {
    std::vector<LayoutObjectView*> candidates;
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    if (!layoutView) return candidates;
    std::vector<IView*> pending(layoutView->GetChildren().begin(), layoutView->GetChildren().end());
    while (!pending.empty()) {
        IView* next = pending.back();
        pending.pop_back();
        // Skipping here drops the whole subtree, so what lies inside a hidden view or a
        // layout-mode layer is no candidate either.
        if (!next->IsVisible() || dynamic_cast<LayoutModeLayer*>(next)) continue;
        auto* view = dynamic_cast<LayoutObjectView*>(next);
        const LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
        // A selected object moves along; what lies inside a group counts as the group.
        if (view && IsViewSelected(*view)) continue;
        // Only views that have an object are added; RefreshGuideTargets relies on this when it
        // dereferences the object of each candidate.
        if (object) candidates.push_back(view);
        if (object && object->GetType() == LayoutObject::kGroupObject) continue;
        for (IView* child : next->GetChildren())
            pending.push_back(child);
    }
    return candidates;
}

// Gathers what the dynamic guides compare against. It runs once at the start of a move or a
// resize, so the targets stay fixed while the selection moves; the selected objects themselves are
// left out by CollectSnapCandidateViews.
void SelectionViewManager::RefreshGuideTargets() {
    if (!LayoutSnapper::AreDynamicGuidesOn(mWindow)) return;
    std::vector<CoordRect> objects;
    std::vector<uint32_t> edges;
    std::vector<std::optional<Coord>> baselines;
    // The three lists run in parallel: entry i of each belongs to the same view, so a view without
    // a baseline still adds an empty entry.
    for (LayoutObjectView* view : CollectSnapCandidateViews()) {
        objects.push_back(FrameInLayoutView(*view));
        edges.push_back(LayoutSnapper::GetCountingEdges(*view->GetLayoutObject()));
        baselines.push_back(BaselineInLayoutView(*view));
    }
    std::vector<CoordRect> parts;
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    // Parts are entered as bands across the full width of the layout view, whatever the objects in
    // them cover.
    const double width = layoutView ? double(layoutView->GetBounds().width) : 0;
    const Quarn::LayoutPartList& list = mWindow->GetLayout()->GetPartList();
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (const Quarn::LayoutPart* part = list.GetPart(int32_t(i)))
            parts.push_back({0, part->GetTop(), width, part->GetHeight()});
    mSnapper.CollectDynamicGuideTargets(objects, edges, parts, baselines);
}

// Succeeds only for a selection of one view that has a baseline. On false, y is left as the caller
// had it, so callers either preset it or read it only after true.
bool SelectionViewManager::GetSingleTextBaseline(Coord& y) const {
    const std::vector<LayoutObjectView*> views = GetSelectedViews();
    if (views.size() != 1) return false;
    const std::optional<Coord> baseline = BaselineInLayoutView(*views.front());
    if (baseline) y = *baseline;
    return baseline.has_value();
}

// The knobs ------------------------------------------------------------------------------

void SelectionViewManager::MarkKnobsDirty() {
    // Only the flag is set here; the positions are worked out when UpdateKnobLayout next runs.
    // During a batch the layer is not told, so many changes cost one update.
    mKnobsDirty = true;
    if (!mBatch) mSelectionLayer->UpdateKnobs();
}

bool SelectionViewManager::IsSingleLineSelected() const {
    return SingleLineOf(GetSelectedViews(), mWindow) != nullptr;
}

// Recomputes the eight knob records from the selection's bounds, and does nothing while they are
// still current. The flag is cleared first, so later calls return at once until MarkKnobsDirty
// sets it again.
void SelectionViewManager::UpdateKnobLayout() {
    if (!mKnobsDirty) return;
    mKnobsDirty = false;
    const std::vector<LayoutObjectView*> views = GetSelectedViews();
    mHasSelection = !views.empty();
    if (!mHasSelection) {
        mGradientStart = mGradientEnd = CoordRect{};
        return;
    }
    const CoordRect bounds = GetSelectionBounds();
    const LayoutObject* line = SingleLineOf(views, mWindow);
    Coord size = bounds.width < 24 || bounds.height < 24 ? kSmallKnobSize : kKnobSize;
    if (line) size = std::hypot(double(bounds.width), double(bounds.height)) < 24 * std::sqrt(2.0) ? kSmallKnobSize
                                                                                                 : kKnobSize;
    // One unlocked object, or a view without an object, is enough to keep the knobs usable. The
    // selection is not empty at this point, so true really means that every selected object is
    // locked.
    bool allLocked = true;
    for (LayoutObjectView* view : views)
        allLocked = allLocked && view->GetLayoutObject() && view->GetLayoutObject()->IsLocked();
    // The knob numbering: 0 to 2 run along the top from left to right, 3 and 4 are the middles of
    // the left and right sides, 5 to 7 run along the bottom. The edge table in ResizeSelection is
    // in the same order, so the two must change together.
    const double xs[] = {0, 0.5, 1, 0, 1, 0, 0.5, 1};
    const double ys[] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    // A rising line has its ends at the top right and bottom left, knobs 2 and 5; any other line
    // uses the top left and bottom right, knobs 0 and 7.
    const bool rising = line && IsLineSlopePositive(*line);
    for (int32_t index = 0; index < 8; ++index) {
        SelectionKnobRecord& record = mKnobRecords[size_t(index)];
        record.tag = index;
        record.crossed = allLocked;
        const double cx = bounds.x + bounds.width * xs[index], cy = bounds.y + bounds.height * ys[index];
        record.rect = Rounded({cx - size / 2, cy - size / 2, size, size});
        // A line shows knobs only at its two ends.
        record.visible = !line || (rising ? (index == 2 || index == 5) : (index == 0 || index == 7));
    }
    PositionGradientKnobs();
}

// Asking this also brings the knob records up to date. GetKnobRecord hands out what is stored
// without refreshing it, so this call has to come first after a change.
bool SelectionViewManager::AreKnobsShown() {
    UpdateKnobLayout();
    return mHasSelection;
}

// An index outside 0 to 7 gives a default record instead of reading past the array.
SelectionKnobRecord SelectionViewManager::GetKnobRecord(int32_t index) {
    return index >= 0 && index < 8 ? mKnobRecords[size_t(index)] : SelectionKnobRecord{};
}

SelectionKnobView* SelectionViewManager::GetKnob(int32_t index) const {
    for (SelectionKnobView* knob : mSelectionLayer->GetKnobs())
        if (knob->GetIndex() == index) return knob;
    return nullptr;
}

// A knob takes no drag when it is crossed, which UpdateKnobLayout asks for when all selected
// objects are locked, nor while a modeless dialog is up.
bool SelectionViewManager::IsKnobDisabled(const SelectionKnobView& knob) {
    return knob.GetStyle() == SelectionKnobView::kCrossed || !mWindow || mWindow->HasModelessDialog();
}

IView* SelectionViewManager::GetKnobEventView() {
    return mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
}

bool SelectionViewManager::DrawKnobsAliased() {
    return !mWindow || mWindow->GetScaleFactor() >= 1;
}

// The lowest y a drag may reach. With no parts view, or parts of no height, it falls back to the
// general layout limit; returning 0 would make the clamps of both drags squash everything against
// the top.
Coord SelectionViewManager::GetPartsBottom() const {
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    PartsView* parts = layoutView ? layoutView->GetPartsView() : nullptr;
    const Coord height = parts ? parts->CalcHeight(false) : Coord{0};
    return height > 0 ? height : kLayoutLimit;
}

// The undo step of a drag ----------------------------------------------------------------------

void SelectionViewManager::BeginDragUndoPoint(int32_t kind) {
    // Records one undo step for the whole drag, before anything has changed. A second call before
    // EndDragUndoPoint does nothing, so the first state recorded is the one undo goes back to.
    if (mDragPointRecorded || !mWindow) return;
    Quarn::CommandManager& manager = mWindow->GetLayoutUndoManager();
    mSnapshotsWereEnabled = manager.IsSnapshotEnabled();
    mDragPointPushed = false;
    if (mSnapshotsWereEnabled) {
        const size_t before = manager.GetUndoCount();
        // The step counts as pushed only if the undo list really grew. EndDragUndoPoint deletes
        // the last command on the strength of this flag, and without the count it could delete a
        // step that belongs to earlier work.
        mDragPointPushed = !PushLayoutUndoSnapshot(*mWindow, kind).IsError() && manager.GetUndoCount() > before;
    }
    // Snapshots stay off until the drag ends, so that the many small changes on the way do not
    // each add an undo step.
    manager.SetEnableSnapshot(false);
    mDragPointRecorded = true;
}

void SelectionViewManager::EndDragUndoPoint(bool changed) {
    if (!mDragPointRecorded || !mWindow) return;
    mDragPointRecorded = false;
    Quarn::CommandManager& manager = mWindow->GetLayoutUndoManager();
    // A drag released where it began would leave an undo step that undoes
    // nothing, and a layout marked changed that is not: leaving layout mode
    // would ask to save it.
    if (mDragPointPushed && !changed) {
        // The dirty state is restored through the command, so this has to happen before the
        // command is deleted.
        if (Quarn::ILayoutCommand* point = manager.GetLastUndoCommand()) point->RestoreDirtyState();
        manager.DeleteLastCommand(true, true);
    }
    mDragPointPushed = false;
    // Puts back the setting found at the start instead of simply switching snapshots on, so a drag
    // run while they were off leaves them off.
    manager.SetEnableSnapshot(mSnapshotsWereEnabled);
}

// Widens the layout when the selection ends past its right side. Both drags call it before
// EndDragUndoPoint, while snapshots are still off, which is what keeps the new width within the
// drag's own step.
void SelectionViewManager::GrowLayoutToSelection() {
    Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!layout) return;
    // What lies past the layout's width is cut off, knobs and all: the layout
    // takes the width of what was moved or stretched there, as dragging its
    // width handle would, in the same undo step. The views are built again at
    // the new width, and the scroller's document with them.
    const double right = std::ceil(double(GetSelectionBounds().Right()));
    // The width only ever grows here, and not beyond the layout limit. In a layout 612 wide, a
    // selection ending at 640.3 makes it 641; one ending at 600 changes nothing.
    if (right <= double(layout->GetBaseWidth()) || right > double(kLayoutLimit)) return;
    layout->SetBaseWidth(Coord(right));
    if (DocViewController* controller = mWindow->GetDocViewController()) controller->SetNeedsUpdate(1);
    mWindow->GetSelectionPropMgr().SetDirty();
}

// Moving ---------------------------------------------------------------------------------

void SelectionViewManager::ObjectMouseButton(LayoutObjectView&, CoordPoint point, bool down) {
    // A release ends the move before the press is forgotten. EndMove returns at once when no drag
    // is under way, so a plain click passes through here without effect on the objects.
    if (!down) {
        EndMove();
        mHasPress = false;
        return;
    }
    mHasPress = true;
    mPressPoint = point;
    // A press on an object is a click in the layout like any other: the
    // context-menu key and a paste at the click go by it.
    if (mWindow) {
        mWindow->GetOperations().SetLastClickPoint(point);
        mWindow->GetOperations().SetClickFlag(true);
    }
}

// Sets the point TrackMove measures from without a mouse press on an object. Switching it off
// clears the point, and the next BeginMove then takes the one it is given.
void SelectionViewManager::SetMoveReference(CoordPoint point, bool on) {
    mHasPress = on;
    mPressPoint = on ? point : CoordPoint{};
}

// TrackMove calls this at every step, but only the first call of a drag gets past the first line.
// It opens the undo step, notes where each object starts and collects the guide targets, all
// before anything moves.
void SelectionViewManager::BeginMove(CoordPoint point) {
    if (mDragging) return;
    if (!mHasPress) {
        mHasPress = true;
        mPressPoint = point;
    }
    mDragging = true;
    mAxisLock = 0;
    BeginDragUndoPoint(Quarn::kUndoMove);
    mMoveRecords.clear();
    const std::vector<LayoutObjectView*> views = GetSelectedViews();
    const auto isSelected = [&](const LayoutObject& object) {
        return std::any_of(views.begin(), views.end(),
                           [&](LayoutObjectView* view) { return view->GetLayoutObject() == &object; });
    };
    for (LayoutObjectView* view : views) {
        // Each selected view is told, even one whose object will not move, because EndMove ends
        // the interactive change on all selected views in the same way.
        view->BeginInteractiveChange();
        LayoutObject* object = view->GetLayoutObject();
        // Locked objects and popovers get no move record, and TrackMove moves only what has one,
        // so they stay in place while the rest of the selection moves.
        if (!object || object->IsLocked() || object->GetType() == LayoutObject::kPopoverObject) continue;
        // An object moves with a selected object that holds it, not by itself as well.
        bool owned = false;
        if (mWindow && mWindow->GetLayout())
            for (const LayoutObject* ancestor : mWindow->GetLayout()->GetObjectStore().GetAncestors(*object))
                owned = owned || isSelected(*ancestor);
        // Without the ancestor test, a button selected together with its group would move twice: a
        // step of 10 would carry it 10 with the group and another 10 by itself.
        if (!owned) mMoveRecords.push_back({view->ID(), object->GetBounds()});
    }
    mMoveStartOrigin = GetSelectionBounds().Origin();
    RefreshGuideTargets();
}

void SelectionViewManager::TrackMove(CoordPoint start, CoordPoint current, uint64_t modifiers) {
    // With nothing selected, or when the layout cannot be reloaded, the step ends before
    // BeginMove, so no undo step is opened for it.
    if (mSelection.empty() || !ReloadLayout()) return;
    BeginMove(start);
    const bool noSnap = (modifiers & kAltModifier) != 0;
    const CoordRect rect = GetSelectionBounds();
    // Every step aims at the pointer's distance from the press, so a step
    // told twice moves nothing more and snapping never accumulates.
    const CoordPoint total{std::round(double(current.x - mPressPoint.x)),
                           std::round(double(current.y - mPressPoint.y))};
    // With Shift held the move keeps to one axis. The value 1 means still undecided and is settled
    // at once: 3 for across when the horizontal distance is greater, otherwise 7 for up and down,
    // which also wins a tie. The choice then holds until Shift is released, even if the pointer
    // later goes further the other way.
    if (modifiers & kShiftModifier) {
        mAxisLock |= 1;
        if (mAxisLock == 1) mAxisLock = std::abs(double(total.x)) > std::abs(double(total.y)) ? 3 : 7;
    } else {
        mAxisLock = 0;
    }
    // What remains to be moved is the distance wanted less the distance already covered. With the
    // pointer 30 from the press and the selection moved from x 50 to x 70, this step moves it by
    // 10.
    CoordPoint delta{total.x - (rect.x - mMoveStartOrigin.x), total.y - (rect.y - mMoveStartOrigin.y)};
    // The lock zeroes this step's movement on the other axis, so a distance covered there before
    // Shift was pressed stays as it is.
    if (mAxisLock == 3) delta.y = 0;
    if (mAxisLock == 7) delta.x = 0;
    if (!noSnap && mSnapper.IsAnySnappingOn(mWindow)) {
        Coord baseline{0};
        const uint32_t withBaseline = GetSingleTextBaseline(baseline) ? LayoutSnapper::kBaseline : 0;
        // The low three bits are the horizontal alignments, left 0x1, right 0x2 and centre 0x4;
        // 0x38 holds the vertical ones. The masks below keep all of 0x38 and a single horizontal
        // bit, so left-aligned text, for example, gets 0x39.
        uint32_t mask = 0x3F;
        const std::vector<LayoutObjectView*> views = GetSelectedViews();
        const LayoutObject* only = views.size() == 1 ? views.front()->GetLayoutObject() : nullptr;
        if (only && only->GetType() == LayoutObject::kTextObject) {
            // A text object snaps by the side its lines keep to.
            const auto* value =
                only->GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kTextAlign);
            // Only an alignment set on the object's own style narrows the mask. With none, or a
            // value of another type, all six edges and centres go on taking part.
            const int32_t* align = value ? std::get_if<int32_t>(value) : nullptr;
            if (align && *align == Quarn::OVStyle::kAlignLeft) mask = 0x39;
            if (align && *align == Quarn::OVStyle::kAlignCenter) mask = 0x3C;
            if (align && *align == Quarn::OVStyle::kAlignRight) mask = 0x3A;
        }
        delta = mSnapper.SnapRect(*this, mask | withBaseline, rect, baseline, delta, false);
    }
    // Half a point or less on both axes is not worth a redraw. Nothing is lost, because the next
    // step measures from the press again and includes it.
    if (std::abs(double(delta.x)) <= 0.5 && std::abs(double(delta.y)) <= 0.5) return;
    // Nothing goes left of or above the layout, past its right end or below the parts.
    const double bottom = GetPartsBottom();
    // The limits are applied to the distance, so the selection stops at the boundary with its size
    // and inner spacing intact. With its bottom at 400 and the parts ending at 420, a wanted 50
    // downwards becomes 20.
    delta.x = std::max<double>(delta.x, -double(rect.x));
    delta.y = std::max<double>(delta.y, -double(rect.y));
    delta.x = std::min<double>(delta.x, double(kLayoutLimit) - rect.Right());
    delta.y = std::min<double>(delta.y, bottom - rect.Bottom());
    if (delta.x == 0 && delta.y == 0) return;
    // All records move by the same distance, which keeps the objects' places relative to each
    // other. A view that can no longer be found is skipped.
    for (const MoveRecord& record : mMoveRecords)
        if (LayoutObjectView* view = ViewByID(record.view)) view->MoveObjectBy(delta, nullptr);
    // The refresh comes before the tip, so that the bounds read for the tip are those after the
    // move.
    RefreshSelection();
    RefreshSelectionDisplay();
    ShowTrackingTip(GetSelectionBounds(), true, 0);
    if (noSnap)
        ClearGuideMarks(false, false);
    else if (LayoutSnapper::AreDynamicGuidesOn(mWindow))
        UpdateGuideMarks(0x7F, false, {});
}

// Closes a move: ends the interactive change, decides whether anything really changed, settles the
// objects in their containers and finishes the undo step. Repeated calls do nothing, as the drag
// flag is cleared at the top.
void SelectionViewManager::EndMove() {
    if (!mDragging) return;
    mDragging = false;
    for (LayoutObjectView* view : GetSelectedViews())
        view->EndInteractiveChange();
    // Both drag-out flags are read and reset in one go, so that they cannot leak into the next
    // move. A drag out that landed in this layout counts as a change even if the recorded objects
    // kept their bounds.
    bool changed = std::exchange(mDragOutLandedHere, false);
    for (const MoveRecord& record : mMoveRecords) {
        const LayoutObjectView* view = ViewByID(record.view);
        const LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
        // Compares against the bounds from BeginMove, so an object dragged away and brought back
        // exactly counts as unchanged and the undo step is dropped.
        changed = changed || (object && !(object->GetBounds() == record.startBounds));
    }
    ClearGuideMarks(true, true);
    // A move that became a drag out of the window left the objects where they were.
    if (!std::exchange(mDragOutDone, false)) {
        (void)ReparentMovedSelection();
        // The paste placement is given where the selection began and where it ended, which is why
        // the bounds are read here, after the last step and before the records are cleared.
        mPastePlacement.LearnPasteOffset(mMoveStartOrigin, GetSelectionBounds().Origin());
    }
    mMoveRecords.clear();
    mAxisLock = 0;
    mFrameChanged = false;
    // The order matters: the layout must grow while the drag's undo step is still open, since
    // EndDragUndoPoint turns snapshots back on.
    if (changed) GrowLayoutToSelection();
    EndDragUndoPoint(changed);
    FlushSelectionRestyles();
}

// Resizing -------------------------------------------------------------------------------

void SelectionViewManager::CollectResizeRecords() {
    // Notes the starting frame of every object the resize will change, including what lies inside
    // groups. ResizeSelection works from these records at each step and not from the frames of the
    // step before.
    mResizeRecords.clear();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!layout) return;
    // An object can be reached twice, once selected by itself and once as the child of a selected
    // group. The key test keeps it to one record, so it is resized once per step.
    const auto recorded = [&](const LayoutObject& object) {
        return std::any_of(mResizeRecords.begin(), mResizeRecords.end(),
                           [&](const ResizeRecord& r) { return r.key == object.GetKey(); });
    };
    // Objects keep their bounds in the layout's coordinates: everything,
    // grouped objects too, scales about the selection's top-left.
    const CoordPoint reference = mDragStartBounds.Origin();
    std::vector<std::pair<const LayoutObject*, int32_t>> pending;
    for (LayoutObjectView* view : GetSelectedViews())
        if (const LayoutObject* object = view->GetLayoutObject()) pending.push_back({object, view->GetRepetition()});
    while (!pending.empty()) {
        const auto [object, repetition] = pending.back();
        pending.pop_back();
        // A locked object is left out along with everything inside it, because its children are
        // not put on the stack.
        if (object->IsLocked() || recorded(*object)) continue;
        const CoordRect frame = object->GetBounds();
        // The flags are kept beside the frame because mirroring a line may change only its
        // direction; OnKnobMouseUp compares both to tell whether anything changed.
        mResizeRecords.push_back({object->GetKey(), repetition, frame, reference,
                                  {frame.x - reference.x, frame.y - reference.y}, object->GetFlags()});
        // A portal grows by rows; the fields in its rows keep their size.
        if (object->GetType() == LayoutObject::kPortalObject) continue;
        for (const LayoutObject* child : layout->GetObjectStore().GetChildren(object->GetKey()))
            pending.push_back({child, repetition});
    }
    // The order by key is also the order in which ResizeSelection handles the objects;
    // OnKnobMouseUp goes through the records from the other end.
    std::sort(mResizeRecords.begin(), mResizeRecords.end(),
              [](const ResizeRecord& a, const ResizeRecord& b) { return a.key < b.key; });
}

void SelectionViewManager::OnKnobMouseDown(SelectionKnobView& knob, CoordPoint) {
    mSelectionLayer->SetHighlightedKnob(knob.GetIndex());
    // When the layout cannot be reloaded the resize is not started: the resizing flag is set only
    // on the last line, and without it the drag and release handlers do nothing.
    if (!ReloadLayout()) return;
    BeginDragUndoPoint(Quarn::kUndoResize);
    // Has to be set before the records are collected, since they measure each object's offset from
    // this rectangle's top left corner.
    mDragStartBounds = GetSelectionBounds();
    CollectResizeRecords();
    RefreshGuideTargets();
    mMinimumScale = {};
    for (const ResizeRecord& record : mResizeRecords) {
        const LayoutObject* object = mWindow->GetLayout()->GetObjectStore().Get(record.key);
        if (!object || object->GetType() != LayoutObject::kFieldObject) continue;
        // A field never gets lower (or, turned on its side, narrower) than its text needs.
        const Quarn::CoordSize minimum = mWindow->CalcMinimumFieldSize(*object);
        const bool sideways = object->GetRotation() == 900 || object->GetRotation() == 2700;
        // The scale floor is the strictest of all the fields. One 20 high that needs 15 asks for
        // 0.75, another 30 high that needs 24 asks for 0.8, so the selection cannot shrink below
        // 0.8 of its height. Frames without extent are passed over, as they would divide by zero.
        if (sideways && record.startFrame.width > 0)
            mMinimumScale.x = std::max<double>(mMinimumScale.x, minimum.width / record.startFrame.width);
        if (!sideways && record.startFrame.height > 0)
            mMinimumScale.y = std::max<double>(mMinimumScale.y, minimum.height / record.startFrame.height);
    }
    for (LayoutObjectView* view : GetSelectedViews())
        view->BeginInteractiveChange();
    mFlippedHorizontally = mFlippedVertically = false;
    mResizing = true;
}

void SelectionViewManager::OnKnobDrag(SelectionKnobView& knob, CoordPoint start, CoordPoint current,
                                      uint64_t modifiers) {
    if (mResizing) (void)ResizeSelection(knob.GetIndex(), start, current, modifiers, false);
}

// Ends a resize: one last step in final mode, text refitted to its new frames, then the width, the
// undo step and the display.
void SelectionViewManager::OnKnobMouseUp(SelectionKnobView* knob, CoordPoint start, CoordPoint current,
                                         uint64_t modifiers) {
    if (!mResizing) return;
    // A release where the press was made skips the last step, so merely clicking a knob does not
    // round a frame to whole points. With no knob given, the frames stay as the last drag step
    // left them.
    if (knob && !(start == current)) (void)ResizeSelection(knob->GetIndex(), start, current, modifiers, true);
    mResizing = false;
    for (LayoutObjectView* view : GetSelectedViews())
        view->EndInteractiveChange();
    bool changed = false;
    for (auto record = mResizeRecords.rbegin(); record != mResizeRecords.rend(); ++record) {
        LayoutObject* object = mWindow ? mWindow->GetLayout()->GetObjectStore().Get(record->key) : nullptr;
        if (!object) continue;
        // Text follows its new frame: the object's bounds fit the text again.
        const int32_t type = object->GetType();
        if (type == LayoutObject::kTextObject || type == LayoutObject::kButtonObject ||
            type == LayoutObject::kPopoverButtonObject) {
            LayoutTextEditContext context(*mWindow->GetLayout(), *object, Quarn::OVStyle::kNormal);
            (void)context.ApplyBounds(false, false, false, false);
        }
        // Tested after the text has been refitted, since refitting may alter the bounds once more.
        // The flags catch a line that was mirrored onto its own frame.
        changed = changed || !(object->GetBounds() == record->startFrame) ||
                  object->GetFlags() != record->startFlags;
    }
    mSelectionLayer->SetHighlightedKnob(-1);
    ClearGuideMarks(true, true);
    if (changed) GrowLayoutToSelection();
    EndDragUndoPoint(changed);
    RefreshSelection();
    RefreshSelectionDisplay();
}

// Computes every frame from the bounds and records taken at the press, so rounding does not build
// up over the steps and going back to the start restores the sizes. In turn it applies snapping,
// flips, the modifier keys, the limits and the scale, and returns the selection's bounds
// afterwards.
CoordRect SelectionViewManager::ResizeSelection(int32_t knob, CoordPoint start, CoordPoint current,
                                                uint64_t modifiers, bool final) {
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    if (!mWindow || !mWindow->GetLayout() || !layoutView) return GetSelectionBounds();
    // One mask for each knob, numbered as in UpdateKnobLayout: 0x1 left, 0x2 right, 0x8 top and
    // 0x10 bottom. Knob 0 at the top left is therefore 0x9 and knob 7 at the bottom right 0x12.
    static constexpr uint32_t kKnobEdges[] = {0x9, 0x8, 0xA, 0x1, 0x2, 0x11, 0x10, 0x12};
    // A number that is no knob is treated as the bottom right corner, so the table is not read out
    // of range.
    const int32_t index = knob >= 0 && knob < 8 ? knob : 7;
    const uint32_t edges = kKnobEdges[index];
    CoordPoint delta{current.x - start.x, current.y - start.y};
    // The knobs in the middle of a side change one dimension only; the pointer's movement along
    // that side is dropped before snapping sees it.
    if (index == 1 || index == 6) delta.x = 0;
    if (index == 3 || index == 4) delta.y = 0;
    const bool noSnap = (modifiers & kAltModifier) != 0;
    const bool shift = (modifiers & kShiftModifier) != 0, ctrl = (modifiers & kControlModifier) != 0;
    const bool singleLine = IsSingleLineSelected();
    const CoordRect rect = mDragStartBounds;
    if (!noSnap && !singleLine && mSnapper.IsAnySnappingOn(mWindow))
        delta = mSnapper.SnapRect(*this, edges, rect, 0, delta, true);
    delta = {std::round(double(delta.x)), std::round(double(delta.y))};

    // The raw rectangle may run backwards: the dragged edge went past the other one.
    const auto side = [](double origin, double length, double d, bool near, bool far, double& newOrigin,
                         double& newLength) {
        newOrigin = origin;
        newLength = length;
        // The left or top edge is dragged. From 100 with length 50, moving it by 70 passes the far
        // edge at 150: the length becomes -20 and the origin 150, so the rectangle covers 150 to
        // 170.
        if (near) {
            newLength = length - d;
            newOrigin = newLength > 0 ? origin + d : origin + length;
        } else if (far) {
            // The right or bottom edge is dragged. From 100 with length 50, moving it by -70 gives
            // length -20 and origin 80, so the rectangle covers 80 to 100.
            newLength = length + d;
            newOrigin = newLength > 0 ? origin : origin + length + d;
        }
    };
    double x, width, y, height;
    side(rect.x, rect.width, delta.x, edges & 0x1, edges & 0x2, x, width);
    side(rect.y, rect.height, delta.y, edges & 0x8, edges & 0x10, y, height);
    const bool flippedH = width < 0, flippedV = height < 0;
    const bool flipChangedH = flippedH != mFlippedHorizontally, flipChangedV = flippedV != mFlippedVertically;
    mFlippedHorizontally = flippedH;
    mFlippedVertically = flippedV;
    CoordRect work{x, y, std::abs(width), std::abs(height)};
    // After a flip the dragged knob lies on the other side of the fixed edge. The tests below for
    // which edge stays put use this mirrored number, because they concern the rectangle as it now
    // lies.
    const int32_t effective = MirrorKnobIndex(index, flippedH, flippedV);

    // With Control and Shift together every object grows by the same number of points instead of
    // by the same factor. The empty branch below keeps the line and square rules from applying as
    // well.
    const bool perObject = ctrl && shift;
    bool proportional = false;
    if (perObject) {
    } else if (singleLine) {
        // A lone line straightens by its end knobs only.
        if (IsCornerKnob(effective) && (shift || ctrl)) {
            bool horizontal = false, vertical = false, diagonal = false;
            // Shift makes the line level or upright, whichever its longer side suggests; equal
            // sides give a level line.
            if (shift) {
                horizontal = work.width >= work.height;
                vertical = !horizontal;
            } else {
                const double w = width, h = height, root2 = 1.41421;
                // With Control the line takes the nearest of four directions. The entries are its
                // end's distances from the level, the upright and the two diagonals, using signed
                // sizes. For 100 by 90 they are 90, 100, about 7.1 and about 134, so a diagonal
                // wins; for 100 by 10 the first, 10, makes it level.
                const double choices[] = {std::abs(h), std::abs(w), std::abs(h - w) / root2, std::abs(h + w) / root2};
                const size_t best = size_t(std::min_element(std::begin(choices), std::end(choices)) - choices);
                horizontal = best == 0;
                vertical = best == 1;
                diagonal = best >= 2;
            }
            if (horizontal) {
                // The line collapses onto the end that stays. The y must be set before the height
                // is zeroed, since Bottom() needs the old height: y 10 with height 40 gives 50.
                if (KnobKeepsBottomEdge(effective)) work.y = work.Bottom();
                work.height = 0;
            } else if (vertical) {
                if (KnobKeepsRightEdge(effective)) work.x = work.Right();
                work.width = 0;
            } else if (diagonal) {
                // A diagonal line fills a square on its longer side, built outwards from the fixed
                // corner.
                const Coord sideLength = std::max<double>(work.width, work.height);
                if (KnobKeepsRightEdge(effective)) work.x = work.Right() - sideLength;
                if (KnobKeepsBottomEdge(effective)) work.y = work.Bottom() - sideLength;
                work.width = work.height = sideLength;
            }
        }
    } else {
        // Shift keeps the proportions at corner knobs only, and is applied later through the
        // scale. Control alone makes the rectangle square at once, on its longer side and from any
        // knob: 80 by 50 becomes 80 by 80, growing upwards by 30 if the bottom edge is the one
        // that stays.
        proportional = IsCornerKnob(effective) && shift;
        if (ctrl && work.height > work.width) {
            if (KnobKeepsRightEdge(effective)) work.x = work.Right() - work.height;
            work.width = work.height;
        } else if (ctrl && work.width > work.height) {
            if (KnobKeepsBottomEdge(effective)) work.y = work.Bottom() - work.width;
            work.height = work.width;
        }
    }
    mSelectionLayer->SetHighlightedKnob(effective);

    // The limits: inside the layout's area and above the bottom of the parts.
    const double bottomLimit = GetPartsBottom();
    {
        // The edges are clamped, not the origin and size, so an edge dragged out stops at the
        // limit while the opposite one keeps its place: -10 to 70 becomes 0 to 70.
        const double left = std::clamp<double>(work.x, 0, kLayoutLimit);
        const double right = std::clamp<double>(work.Right(), 0, kLayoutLimit);
        const double top = std::clamp<double>(work.y, 0, bottomLimit);
        const double bottom = std::clamp<double>(work.Bottom(), 0, bottomLimit);
        work = {left, top, right - left, bottom - top};
    }
    if (!singleLine) {
        // A selection at the layout's left or top edge has no room to flip past it. When clamping
        // has left it without extent there, the flip is cancelled and it is treated as merely
        // squeezed.
        if (work.x == 0 && work.width == 0) mFlippedHorizontally = false;
        if (work.y == 0 && work.height == 0) mFlippedVertically = false;
        // Anything but a lone line keeps at least one point each way, and the two lines after this
        // pull the origin back so that this point still lies within the limits. A lone line may be
        // flat.
        work.width = std::max<double>(work.width, 1);
        work.height = std::max<double>(work.height, 1);
        if (work.x >= kLayoutLimit) work.x = kLayoutLimit - 1;
        if (work.y >= bottomLimit) work.y = bottomLimit - 1;
    }
    const bool flipH = mFlippedHorizontally, flipV = mFlippedVertically;

    // A start size of zero, as a level or upright line has, counts as 1 to avoid dividing by zero;
    // the scale is then the new length itself.
    const double startWidth = rect.width > 0 ? double(rect.width) : 1;
    const double startHeight = rect.height > 0 ? double(rect.height) : 1;
    double sx = std::max<double>(work.width / startWidth, mMinimumScale.x);
    double sy = std::max<double>(work.height / startHeight, mMinimumScale.y);
    // Takes the smaller factor so that the result fits inside the dragged rectangle: 100 by 50
    // dragged to 200 by 75 gives 2 and 1.5, hence 150 by 75.
    if (proportional) sx = sy = std::min(sx, sy);
    // The signed change in points for the mode that treats each object alone. A width of 100
    // flipped to 20 counts as -20, a change of -120.
    const double dw = (flipH ? -double(work.width) : double(work.width)) - rect.width;
    const double dh = (flipV ? -double(work.height) : double(work.height)) - rect.height;
    // What the selection fills: the working rectangle, or less of it when a
    // minimum or the proportions hold it back, against the edges that stay.
    const double fillWidth = rect.width * sx, fillHeight = rect.height * sy;
    // When a minimum holds the size back, the fixed edge still has to hold. With the right edge at
    // 200, a start width of 100 and a factor held at 0.5, the selection fills 150 to 200 even if
    // the pointer is at 180.
    const double fillX = KnobKeepsRightEdge(effective) ? work.Right() - fillWidth : double(work.x);
    const double fillY = KnobKeepsBottomEdge(effective) ? work.Bottom() - fillHeight : double(work.y);

    CoordRect changedUnion;
    bool anyChanged = false;
    const size_t selectedCount = GetSelectedViews().size();
    for (const ResizeRecord& record : mResizeRecords) {
        // Views are looked up by key and repetition at each step, and a record whose view is not
        // found is passed over.
        LayoutObjectView* view = layoutView->FindViewForObjectKey(record.key, int16_t(record.repetition), false);
        LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
        if (!object) continue;
        if (object->IsLocked()) {
            view->ResizeObjectBy(object->GetBounds(), 0, 0, true, false);
            continue;
        }
        const CoordRect& from = record.startFrame;
        CoordRect frame;
        if (perObject) {
            double fx = from.x, fy = from.y, fw = from.width + dw, fh = from.height + dh;
            if (KnobKeepsRightEdge(effective)) fx -= dw;
            if (KnobKeepsBottomEdge(effective)) fy -= dh;
            // An object narrower than the change is turned over about its own fixed edge. At x 10
            // with width 40, a change of -60 leaves -20, which becomes x -10 with width 20.
            if (fw < 0) fx += fw, fw = -fw;
            if (fh < 0) fy += fh, fh = -fh;
            frame = {fx, fy, std::max(fw, 1.0), std::max(fh, 1.0)};
        } else {
            const bool isLine = object->GetType() == LayoutObject::kLineObject;
            // An object without width counts as one point wide as soon as the scale changes, or it
            // could never grow: a lone upright line dragged to 30 wide has a factor of 30 and so
            // gets 30. Lines among other objects stay flat.
            const double w = from.width == 0 && sx != 1 && !(isLine && !singleLine) ? 1.0 : double(from.width);
            const double h = from.height == 0 && sy != 1 && !(isLine && !singleLine) ? 1.0 : double(from.height);
            // Mirrored objects keep their distance from the side they started from.
            const double across = flipH ? rect.Right() - from.Right() : from.x - rect.x;
            const double down = flipV ? rect.Bottom() - from.Bottom() : from.y - rect.y;
            frame = {fillX + across * sx, fillY + down * sy, w * sx, h * sy};
        }
        // Only on release, and only for a single selected view, are frames widened to whole
        // points. Several objects keep their exact fractions, so the gaps between them scale
        // evenly.
        if (final && (selectedCount == 1)) frame = ExpandedToIntegers(frame);
        if (object->GetType() == LayoutObject::kLineObject && singleLine) {
            // The line's direction follows each flip of the drag.
            const bool rightwards = (record.startFlags & kLineRightwardsFlag) != 0;
            const bool downwards = (record.startFlags & kLineDownwardsFlag) != 0;
            // The bits are set from the flags at the press and the present flip, not toggled from
            // their current state, so repeated steps in the same flipped position leave the
            // direction alone.
            object->SetFlag(kLineRightwardsFlag, rightwards != flipH);
            object->SetFlag(kLineDownwardsFlag, downwards != flipV);
        }
        (void)flipChangedH;
        (void)flipChangedV;
        view->ResizeObjectBy(frame, 0, 0, false, false);
        changedUnion = anyChanged ? changedUnion.Union(frame) : frame;
        anyChanged = true;
    }
    RefreshSelection();
    RefreshSelectionDisplay();
    ShowTrackingTip(anyChanged ? changedUnion : Rounded(work), false, 0);
    // The marks name the edges where they now lie, after a flip.
    uint32_t guideMask = edges;
    // The exclusive or swaps left with right, and below top with bottom, when exactly one of the
    // pair is being dragged. A top left drag, 0x9, flipped across becomes 0xA, so the marks appear
    // on the right.
    if (mFlippedHorizontally && (edges & 0x3) != 0 && (edges & 0x3) != 0x3) guideMask ^= 0x3;
    if (mFlippedVertically && (edges & 0x18) != 0 && (edges & 0x18) != 0x18) guideMask ^= 0x18;
    if (noSnap)
        ClearGuideMarks(false, false);
    else if (LayoutSnapper::AreDynamicGuidesOn(mWindow) && guideMask != 0)
        UpdateGuideMarks(guideMask, true, {});
    return GetSelectionBounds();
}

// The tracking tip --------------------------------------------------------------------------

Quarn::unistring SelectionViewManager::FormatRulerValue(const OVDocWindow& window, Coord length, int32_t) {
    // Lengths are in points, 72 to the inch. Unit 0 shows inches, 1 centimetres, and any other
    // value leaves points: 90 reads 1.25, 3.175 or 90.
    const int32_t units = window.GetRulerUnits();
    double value = length;
    if (units == 0) value = value / 72;
    if (units == 1) value = value / 72 * 2.54;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.3f", value);
    std::string text = buffer;
    // Trailing zeros say nothing, nor does a point with nothing after it.
    if (text.find('.') != std::string::npos) {
        // Turns 12.500 into 12.5 and 12.000 into 12. The loop cannot eat zeros of the whole
        // number, because it stops at the point, which is then removed separately.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // A tiny negative length prints as -0.000 and is trimmed to -0, so the sign is dropped here.
    if (text == "-0") text = "0";
    const int32_t name = units == 1 ? 1251 : units == 2 ? 1252 : 1250;
    return Quarn::unistring(text.begin(), text.end()) + u" " + Quarn::DBResource::GetResourceString(129, name);
}

// Builds the text beside the dragged rectangle: its position for a move, its size for a resize,
// with a row height added only when it is above zero. The rectangle is rounded first, so the tip
// and the ruler marks agree.
void SelectionViewManager::ShowTrackingTip(const CoordRect& rect, bool isMove, Coord rowHeight) {
    if (!mWindow) return;
    const CoordRect r = Rounded(rect);
    const auto line = [&](int32_t id, Coord value) {
        Quarn::unistring text = Quarn::DBResource::GetResourceString(129, id);
        Quarn::DBResource::SetParamText(text, FormatRulerValue(*mWindow, value, 0), 0);
        return text;
    };
    if (isMove) {
        mTrackingTip = line(1255, r.x) + u"\r" + line(1256, r.y);
    } else {
        mTrackingTip = line(1253, r.width) + u"\r" + line(1254, r.height);
        if (rowHeight > 0) mTrackingTip += u"\r" + line(1257, rowHeight);
    }
    // Beside the rectangle's bottom-right corner, the same distance on screen at any zoom.
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    // A scale of zero or less counts as 1, since the offsets are divided by it. At double zoom the
    // 10 becomes 5 layout points, which is again 10 on the screen.
    const double scale = mWindow->GetScaleFactor() > 0 ? mWindow->GetScaleFactor() : 1.0;
    ShowTrackingToolTip(mTrackingTip, layoutView, {r.Right() + 10 / scale, r.Bottom() - 40 / scale});
    // The rulers mark the rectangle too.
    ShowLayoutRulerMarks(*mWindow, r);
}

void SelectionViewManager::HideTrackingTip() {
    // The destructor takes an empty text to mean that no tip is showing, so the text must be
    // cleared whenever the tip is hidden.
    mTrackingTip.clear();
    ::HideTrackingToolTip();
    if (mWindow) HideLayoutRulerMarks(*mWindow);
}

// The guide marks ------------------------------------------------------------------------------

void SelectionViewManager::SetDynamicGuideLayer(DynamicGuideLayer* layer) {
    // The layer is remembered by ID and looked up again for each repaint, so a layer that has
    // since gone is simply not found. No layer is stored as 0.
    mDynamicGuideLayer = layer ? layer->ID() : 0;
    if (layer) layer->SetSource(this);
}

// Rebuilds the list of marks for the edges in the mask and has the layer redraw. A zero rectangle
// stands for the selection's own bounds, which is what both drags pass.
void SelectionViewManager::UpdateGuideMarks(uint32_t mask, bool resizing, const CoordRect& rect) {
    const bool had = !mGuideMarks.empty();
    mGuideMarks.clear();
    // The selection's bounds as the views have them: alignments are matched
    // loosely, as they need not have snapped.
    const bool fromSelection = rect == CoordRect::kZero;
    CoordRect bounds = fromSelection ? GetSelectionBounds() : rect;
    const std::vector<LayoutObjectView*> selected = GetSelectedViews();
    const LayoutObject* only = selected.size() == 1 ? selected.front()->GetLayoutObject() : nullptr;
    if (only && (only->GetRotation() == 900 || only->GetRotation() == 2700))
        bounds = {std::round(double(bounds.x)), std::round(double(bounds.y)), std::round(double(bounds.width)),
                  std::round(double(bounds.height))};
    Coord baseline;
    std::optional<Coord> line;
    // The baseline is handed on only when there is one; otherwise the variable was not filled in
    // and must not be read.
    if (GetSingleTextBaseline(baseline)) line = baseline;
    mSnapper.CollectGuideMarks(mGuideMarks, mask, resizing, bounds, line, fromSelection);
    // A redraw is also needed when the new list is empty but the old one was not, or the old marks
    // would remain visible.
    if (had || !mGuideMarks.empty())
        if (auto* layer = dynamic_cast<DynamicGuideLayer*>(IView::ViewByIDIfExists(mDynamicGuideLayer)))
            layer->Invalidate();
}

// The first argument has no effect. The second decides whether the tip and the ruler marks go too:
// the drag steps keep them, the end of a drag hides them.
void SelectionViewManager::ClearGuideMarks(bool, bool hideTip) {
    if (hideTip) HideTrackingTip();
    const bool had = !mGuideMarks.empty();
    mGuideMarks.clear();
    // Whatever the caller asks, marks gone from the list never stay on the screen.
    if (had)
        if (auto* layer = dynamic_cast<DynamicGuideLayer*>(IView::ViewByIDIfExists(mDynamicGuideLayer)))
            layer->Invalidate();
}
