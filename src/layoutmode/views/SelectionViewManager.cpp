#include "layoutmode/views/SelectionViewManager.h"

#include "viewkit/UIAutomation.h"

#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/PartManager.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/ViewHitCollection.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <optional>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

bool IsPanel(const LayoutObject& object) {
    return object.GetType() == LayoutObject::kTabPanelObject ||
           object.GetType() == LayoutObject::kSlidePanelObject;
}

LayoutObjectView* ViewOf(ViewID id) {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id));
}

/// The view's object frame in its enclosing layout view's coordinates.
CoordRect FrameInLayoutView(LayoutObjectView& view) {
    IView* parent = view.GetParent();
    if (!parent) return {};
    return parent->GetBoundingRectOfRectInTermsOfView(view.GetObjectFrame(), view.GetEnclosingLayoutView());
}

} // namespace

std::vector<LayoutObjectView*> SelectionViewManager::GetSelectedViews() const {
    std::vector<LayoutObjectView*> views;
    for (ViewID id : mSelection)
        if (LayoutObjectView* view = ViewOf(id)) views.push_back(view);
    return views;
}

LayoutObjectView* SelectionViewManager::GetPrimarySelectedView() const {
    for (ViewID id : mSelection)
        if (LayoutObjectView* view = ViewOf(id)) return view->GetLayoutObject() ? view : nullptr;
    return nullptr;
}

CoordRect SelectionViewManager::GetSelectionBounds() const {
    std::optional<CoordRect> bounds;
    for (LayoutObjectView* view : GetSelectedViews()) {
        const CoordRect frame = FrameInLayoutView(*view);
        // A line has no height or no width and still counts.
        if (frame.width <= 0 && frame.height <= 0) continue;
        bounds = bounds ? bounds->Union(frame) : frame;
    }
    return bounds.value_or(CoordRect{});
}

void SelectionViewManager::SetGlowLayer(IView* layer) {
    mGlowLayer = layer ? layer->ID() : 0;
}

void SelectionViewManager::FlushSelectionRestyles() {
    if (IView* glow = mRestyles.empty() ? nullptr : IView::ViewByIDIfExists(mGlowLayer)) glow->NeedsDisplay();
    MarkKnobsDirty();
    for (ViewID id : mRestyles) {
        IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kAppearanceDirtyMessage, 0);
        IView::PostMessage(id, nullptr, LayoutObjectRenderProxyManager::kRedisplayMessage, 0);
    }
    mRestyles.clear();
}

void SelectionViewManager::NoteChanged(ViewID view) {
    mRestyles.push_back(view);
    // The inspector reads the selection again when next asked.
    if (mWindow) mWindow->GetSelectionPropMgr().SetDirty();
}

void SelectionViewManager::RebuildViews() {
    // The engine keeps its objects selected; only what named the old views goes.
    mSelection.clear();
    mMarqueeStart.clear();
    mRestyles.clear();
    mGesturePanels.clear();
    mPopoverSelected = false;
    mPopoverContentCount = 0;
    mGestureStartsInPopover = false;
    mMoveRecords.clear();
    mKnobsDirty = true;
    mHasSelection = false;
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (layoutView && layout) {
        // What the layout holds selected is what the views show selected; an
        // object the rules no longer admit (inside a group, beside a popover)
        // loses its mark, so that the next command does not reach it unseen.
        // One without a view now (on a panel not shown) keeps it.
        mBatch = true;
        for (const auto& object : layout->GetObjectStore()) {
            if (!object->IsSelected()) continue;
            LayoutObjectView* view = layoutView->FindViewForObject(*object, true);
            if (view && !AddViewToSelection(*view, false)) object->Select(false);
        }
        mBatch = false;
    }
    RefreshSelectionDisplay();
}

void SelectionViewManager::RefreshSelectionDisplay() {
    if (IView* glow = IView::ViewByIDIfExists(mGlowLayer)) glow->NeedsDisplay();
    MarkKnobsDirty();
}

bool SelectionViewManager::ReloadLayout() {
    return mWindow && mWindow->GetLayout() && !mWindow->OpenLayoutForEditing().IsError();
}

bool SelectionViewManager::IsViewSelected(const LayoutObjectView& view) const {
    return mSelection.contains(view.ID());
}

bool SelectionViewManager::MayJoin(LayoutObjectView& view) const {
    // A selected popover is the whole selection.
    if (mPopoverSelected) return false;
    if (dynamic_cast<PopoverLayoutObjectView*>(&view)) return mSelection.empty() && !mClickGesture;
    // Objects inside a popover and outside it are never selected together, and
    // a click gesture stays on the side of the popover it began on.
    const bool inside = FindEnclosingPopoverView(view.GetParent()) != nullptr;
    if (mClickGesture && !mGestureStartsInPopover) return !inside && mPopoverContentCount == 0;
    if (inside) return mSelection.size() == mPopoverContentCount;
    return !mGestureStartsInPopover && mPopoverContentCount == 0;
}

bool SelectionViewManager::AddViewToSelection(LayoutObjectView& view, bool force) {
    LayoutObject* object = view.GetLayoutObject();
    if (!object || !mWindow || !mWindow->GetLayout()) return false;
    if (!force) {
        for (const LayoutObject* ancestor : mWindow->GetLayout()->GetObjectStore().GetAncestors(*object))
            if (ancestor->GetType() == LayoutObject::kGroupObject) return false;
    }
    if (IsViewSelected(view)) return true;
    if (!MayJoin(view)) return false;
    if (IsPanel(*object)) {
        // A panel is selected with its control.
        if (std::find(mGesturePanels.begin(), mGesturePanels.end(), object->GetKey()) == mGesturePanels.end())
            mGesturePanels.push_back(object->GetKey());
        LayoutObjectView* control =
            view.GetParent() ? FindEnclosingLayoutObjectView(view.GetParent()) : nullptr;
        if (control && AddViewToSelection(*control, force) && control->GetLayoutObject())
            control->GetLayoutObject()->Select(true);
    }
    mSelection.insert(view.ID());
    // An object selected ends the part selection: menus and the Inspector follow the objects.
    if (mPartManager && mWindow->GetSelectedPartIndex() >= 0) mPartManager->ClearPartSelection();
    // Assistive tools follow the user's selection, not a rebuild's.
    if (!mBatch) mWindow->NotifyAutomationFocus(UIAutomationProxyForIView::kFocusChangedEvent, &view);
    if (dynamic_cast<PopoverLayoutObjectView*>(&view))
        mPopoverSelected = true;
    else if (FindEnclosingPopoverView(view.GetParent()))
        ++mPopoverContentCount;
    NoteChanged(view.ID());
    return true;
}

void SelectionViewManager::RemoveViewFromSelection(LayoutObjectView& view) {
    LayoutObject* object = view.GetLayoutObject();
    if (object && IsPanel(*object)) {
        std::erase(mGesturePanels, object->GetKey());
        bool otherPanel = false;
        for (LayoutObjectView* selected : GetSelectedViews()) {
            const LayoutObject* other = selected->GetLayoutObject();
            otherPanel = otherPanel || (selected != &view && other && IsPanel(*other) &&
                                        other->GetParentKey() == object->GetParentKey());
        }
        // The last panel of a control takes the control out with it.
        LayoutObjectView* control =
            view.GetParent() ? FindEnclosingLayoutObjectView(view.GetParent()) : nullptr;
        if (!otherPanel && control && IsViewSelected(*control)) {
            RemoveViewFromSelection(*control);
            if (control->GetLayoutObject()) control->GetLayoutObject()->Select(false);
        }
    }
    if (mSelection.erase(view.ID()) == 0) return;
    if (dynamic_cast<PopoverLayoutObjectView*>(&view))
        mPopoverSelected = false;
    else if (FindEnclosingPopoverView(view.GetParent()) && mPopoverContentCount > 0)
        --mPopoverContentCount;
    NoteChanged(view.ID());
}

bool SelectionViewManager::SelectView(LayoutObjectView& view, bool clearFirst, bool force) {
    if (clearFirst) ClearSelection();
    if (!AddViewToSelection(view, force)) {
        // The engine and the views agree on what is selected.
        if (LayoutObject* object = view.GetLayoutObject()) object->Select(false);
        return false;
    }
    MarkKnobsDirty();
    UpdateSelectionListener();
    return true;
}

void SelectionViewManager::DeselectView(LayoutObjectView& view) {
    RemoveViewFromSelection(view);
    if (mSelection.empty()) mPickedState = Quarn::OVStyle::kNormal;
    MarkKnobsDirty();
    UpdateSelectionListener();
}

void SelectionViewManager::ClearSelection() {
    mPastePlacement.SelectionCleared();
    mPopoverSelected = false;
    mPopoverContentCount = 0;
    for (ViewID id : mSelection)
        NoteChanged(id);
    mSelection.clear();
    mPickedState = Quarn::OVStyle::kNormal;
    mInspector.subComponent = Quarn::OVStyle::kSelf;
    if (mWindow && mWindow->GetLayout()) {
        // Objects selected before the views were rebuilt are cleared as well.
        LayoutObjectRenderProxyManager* proxies = mWindow->GetRenderProxyManager();
        for (const auto& object : mWindow->GetLayout()->GetObjectStore()) {
            if (!object->IsSelected()) continue;
            object->Select(false);
            if (proxies) proxies->RedrawObjectViews(object->GetKey());
        }
    }
    FlushSelectionRestyles();
    UpdateSelectionListener();
}

void SelectionViewManager::BeginClickSelection(CoordPoint point) {
    mClickGesture = true;
    mGesturePanels.clear();
    mGestureStartsInPopover = false;
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    PopoverLayoutObjectView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr;
    if (popover && FrameInLayoutView(*popover).Contains(point)) {
        mGestureStartsInPopover = true;
        // A gesture inside the open popover selects within it, not the popover.
        if (IsViewSelected(*popover)) popover->SetSelected(false, false);
    }
}

void SelectionViewManager::EndClickSelection() {
    mClickGesture = false;
    mGesturePanels.clear();
    mGestureStartsInPopover = false;
    FlushSelectionRestyles();
}

void SelectionViewManager::BeginMarquee() {
    mMarqueeStart = mSelection;
}

void SelectionViewManager::EndMarquee() {
    mMarqueeStart.clear();
}

void SelectionViewManager::SelectViewsInRect(const CoordRect& rect, uint64_t modifiers) {
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    if (!layoutView) return;
    // Ctrl asks for the objects the marquee holds whole, else those it touches.
    const ViewHitMode mode =
        (modifiers & kEnclosedHitModifier) != 0 ? ViewHitMode::kEnclosing : ViewHitMode::kTouching;
    LayoutObjectViewVisitor visitor;
    std::vector<IView*> views;
    GetAllViewsHit(*layoutView, rect, visitor, mode, views);
    std::set<ViewID> hit;
    for (IView* view : views) hit.insert(view->ID());
    const std::set<ViewID> current = mSelection;
    // The knobs are laid out once, after the whole marquee step.
    mBatch = true;
    const auto select = [](ViewID id, bool on) {
        if (LayoutObjectView* view = ViewOf(id)) view->SetSelected(on, false);
    };
    // The marquee toggles what it covers against the selection it started from.
    for (ViewID id : hit)
        if (!mMarqueeStart.contains(id) && !current.contains(id)) select(id, true);
    for (ViewID id : current)
        if (!mMarqueeStart.contains(id) && !hit.contains(id)) select(id, false);
    for (ViewID id : mMarqueeStart) {
        if (hit.contains(id))
            select(id, false);
        else if (!current.contains(id))
            select(id, true);
    }
    mBatch = false;
    FlushSelectionRestyles();
}

bool SelectionViewManager::SelectionFrameChanged() {
    mFrameChanged = true;
    UpdateSelectionListener();
    return true;
}

Quarn::OVStyle::State SelectionViewManager::GetSelectedObjectState(const LayoutObject& object) {
    return object.IsSelected() ? mPickedState : Quarn::OVStyle::kNormal;
}
