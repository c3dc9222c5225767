#include "layoutmode/views/SelectionViewManager.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

LayoutObjectView* ViewOf(ViewID id) {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id));
}

/// The view's object frame in its enclosing layout view's coordinates.
CoordRect FrameInLayoutView(LayoutObjectView& view) {
    IView* parent = view.GetParent();
    if (!parent) return {};
    return parent->GetBoundingRectOfRectInTermsOfView(view.GetObjectFrame(), view.GetEnclosingLayoutView());
}

/// Where along one side a handle sits, for the edge it moves.
Coord HandleCentre(Coord origin, Coord length, int8_t edge) {
    return origin + length * (edge + 1) / 2;
}

/// One side of a frame after its moving edge went by `delta`; never narrower
/// than one unit, the edge that stays keeping its place.
void ResizeSide(Coord& origin, Coord& length, int8_t edge, Coord delta) {
    constexpr double kMinimum = 1;
    if (edge < 0) {
        const Coord end = origin + length;
        origin = std::min(origin + delta, end - kMinimum);
        length = end - origin;
    } else if (edge > 0) {
        length = std::max(length + delta, kMinimum);
    }
}

} // namespace

std::vector<LayoutObjectView*> SelectionViewManager::GetSelectedViews() const {
    std::vector<LayoutObjectView*> views;
    for (ViewID id : mSelection)
        if (LayoutObjectView* view = ViewOf(id)) views.push_back(view);
    return views;
}

void SelectionViewManager::FlushSelectionRestyles() {
    for (ViewID id : mRestyles) {
        IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kAppearanceDirtyMessage, 0);
        IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kRedisplayMessage, 0);
    }
    mRestyles.clear();
}

bool SelectionViewManager::EnsureLayoutOpen() {
    return mWindow && mWindow->GetLayout();
}

bool SelectionViewManager::SelectView(LayoutObjectView& view, bool exclusive, bool allowGrouped) {
    if (exclusive) {
        // Deselecting a view calls back into DeselectView, which edits the list.
        const std::vector<ViewID> previous = mSelection;
        for (ViewID id : previous)
            if (LayoutObjectView* selected = ViewOf(id); selected && selected != &view)
                selected->SetSelected(false, false);
        std::erase_if(mSelection, [&](ViewID id) { return id != view.ID(); });
    }
    const LayoutObject* object = view.GetLayoutObject();
    if (!object) return false;
    if (!allowGrouped && object->GetParentKey() != LayoutObject::kNoObjectKey) {
        const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
        const LayoutObject* parent = layout ? layout->GetObjectStore().Get(object->GetParentKey()) : nullptr;
        if (parent && parent->GetType() == LayoutObject::kGroupObject) return false;
    }
    if (std::find(mSelection.begin(), mSelection.end(), view.ID()) == mSelection.end())
        mSelection.push_back(view.ID());
    mRestyles.push_back(view.ID());
    UpdateSelectionListener();
    return true;
}

void SelectionViewManager::DeselectView(LayoutObjectView& view) {
    std::erase(mSelection, view.ID());
    mRestyles.push_back(view.ID());
    if (mSelection.empty()) mPickedState = Quarn::OVStyle::kNormal;
    UpdateSelectionListener();
}

bool SelectionViewManager::SelectionFrameChanged() {
    mFrameChanged = true;
    UpdateSelectionListener();
    return true;
}

Quarn::OVStyle::State SelectionViewManager::GetSelectedObjectState(const LayoutObject& object) {
    return object.IsSelected() ? mPickedState : Quarn::OVStyle::kNormal;
}

void SelectionViewManager::ObjectMouseButton(LayoutObjectView&, CoordPoint point, bool down) {
    if (!down) {
        EndObjectDrag();
        mHasPress = false;
        return;
    }
    mHasPress = true;
    mPressPoint = point;
    mMoved = {};
    mResizedView = 0;
    Handle handle{0, 0};
    ViewID view = 0;
    if (FindHandleAt(point, view, handle)) {
        mResizedView = view;
        mHandle = handle;
        if (const LayoutObject* object = ViewOf(view)->GetLayoutObject())
            mResizeStartBounds = object->GetBounds();
    }
}

void SelectionViewManager::BeginObjectDrag(CoordPoint point) {
    if (mDragging) return;
    if (!mHasPress) {
        mHasPress = true;
        mPressPoint = point;
        mMoved = {};
        mResizedView = 0;
    }
    mDragging = true;
    for (LayoutObjectView* view : GetSelectedViews())
        view->BeginInteractiveChange();
}

void SelectionViewManager::HandleObjectDrag(CoordPoint start, CoordPoint current, uint64_t) {
    if (mSelection.empty() || !EnsureLayoutOpen()) return;
    BeginObjectDrag(start);
    // Every step is measured from the press, so a step told twice moves nothing more.
    const CoordPoint offset{current.x - mPressPoint.x, current.y - mPressPoint.y};
    if (mResizedView)
        ResizeTo(offset);
    else
        MoveSelectionTo(offset);
}

void SelectionViewManager::EndObjectDrag() {
    if (!mDragging) return;
    mDragging = false;
    for (LayoutObjectView* view : GetSelectedViews())
        view->EndInteractiveChange();
    mFrameChanged = false;
    EndDragUndoPoint();
    FlushSelectionRestyles();
}

void SelectionViewManager::BeginDragUndoPoint(int32_t kind) {
    if (mDragPointRecorded || !mWindow) return;
    Quarn::CommandManager& manager = mWindow->GetLayoutUndoManager();
    mSnapshotsWereEnabled = manager.IsSnapshotEnabled();
    if (mSnapshotsWereEnabled) (void)PushLayoutUndoSnapshot(*mWindow, kind);
    manager.SetEnableSnapshot(false);
    mDragPointRecorded = true;
}

void SelectionViewManager::EndDragUndoPoint() {
    if (!mDragPointRecorded || !mWindow) return;
    mDragPointRecorded = false;
    mWindow->GetLayoutUndoManager().SetEnableSnapshot(mSnapshotsWereEnabled);
}

bool SelectionViewManager::FindHandleAt(CoordPoint point, ViewID& viewID, Handle& handle) const {
    static constexpr Handle kHandles[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    const Coord half = kHandleSize / 2;
    for (LayoutObjectView* view : GetSelectedViews()) {
        const CoordRect frame = FrameInLayoutView(*view);
        if (frame.IsEmpty()) continue;
        for (const Handle& h : kHandles) {
            const CoordRect square{HandleCentre(frame.x, frame.width, h.x) - half,
                                   HandleCentre(frame.y, frame.height, h.y) - half, kHandleSize, kHandleSize};
            if (!square.Contains(point)) continue;
            viewID = view->ID();
            handle = h;
            return true;
        }
    }
    return false;
}

void SelectionViewManager::MoveSelectionTo(CoordPoint offset) {
    const CoordPoint step{offset.x - mMoved.x, offset.y - mMoved.y};
    if (step.x == 0 && step.y == 0) return;
    BeginDragUndoPoint(Quarn::kUndoMove);
    for (LayoutObjectView* view : GetSelectedViews())
        view->MoveObjectBy(step, nullptr);
    mMoved = offset;
}

void SelectionViewManager::ResizeTo(CoordPoint offset) {
    LayoutObjectView* view = ViewOf(mResizedView);
    if (!view || !view->GetLayoutObject()) return;
    BeginDragUndoPoint(Quarn::kUndoResize);
    CoordRect bounds = mResizeStartBounds;
    ResizeSide(bounds.x, bounds.width, mHandle.x, offset.x);
    ResizeSide(bounds.y, bounds.height, mHandle.y, offset.y);
    view->ResizeObjectBy(bounds, 0, 0, false, false);
}
