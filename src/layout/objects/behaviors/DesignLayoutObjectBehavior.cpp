#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

#include "layout/window/DSDocWindow.h"
#include "ovengine/OVLayout.h"

#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutViewController.h"
#include "viewkit/ViewEvent.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kPointerTool = 1, kTextTool = 2, kFormatPainterTool = 11;

int32_t ToolOf(const Quarn::OVWindowModel* window) {
    const auto* docWindow = dynamic_cast<const DSDocWindow*>(window);
    return docWindow ? docWindow->GetCurrentTool() : kPointerTool;
}

bool IsInGroup(const Quarn::OVWindowModel* window, const Quarn::LayoutObject& object) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (layout)
        for (const Quarn::LayoutObject* ancestor : layout->GetObjectStore().GetAncestors(object))
            if (ancestor->GetType() == Quarn::LayoutObject::kGroupObject) return true;
    return false;
}

} // namespace

bool DesignLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || IsActiveObject(false)) return false;
    // A click in a group is the group's.
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (IsInGroup(window, *object)) return true;
    // A drawing tool draws over the object.
    const int32_t tool = ToolOf(window);
    if (tool != kPointerTool && tool != kFormatPainterTool) return true;
    return PassesEventsThrough(point);
}

// Clicks and drags ---------------------------------------------------------------------

namespace {

/// The view a layout-mode event reached and its delegate, when both are
/// there and the window is in layout mode.
struct DesignTarget {
    LayoutObjectView* view{nullptr};
    ILayoutObjectViewDelegate* delegate{nullptr};

    explicit DesignTarget(LayoutObjectView* reached) {
        if (!reached || !reached->IsLayoutModeWindow() || !reached->GetDelegate()) return;
        view = reached;
        delegate = reached->GetDelegate();
    }
    explicit operator bool() const { return delegate != nullptr; }
    /// A point of the view in the enclosing layout view's coordinates.
    Quarn::CoordPoint InLayoutView(Quarn::CoordPoint point) const {
        LayoutView* layoutView = view->GetEnclosingLayoutView();
        return layoutView ? view->ConvertPointToView(point, layoutView) : point;
    }
};

} // namespace

bool DesignLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    mDragVetoed = false;
    const DesignTarget target(GetOriginalView());
    if (!target || !target.delegate->IsActive()) return false;
    LayoutObjectView& view = *target.view;
    // A press on another object ends the editing of a text.
    LayoutView* layoutView = view.GetEnclosingLayoutView();
    if (LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr) {
        const Quarn::LayoutObject* pressed = GetLayoutObject();
        if (!pressed || !controller->IsEditingText(*pressed)) controller->EndTextEditing();
    }
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (event.button == ViewEvent::kRightButton) {
        // A right click makes the object the selection unless it is in it,
        // then the layout view opens the object's menu.
        if (!object) return false;
        if (!(object->IsSelected() && target.delegate->IsViewSelected(view))) (void)view.SetSelected(true, true);
        target.delegate->RefreshSelection();
        return layoutView && view.PassEventToView(layoutView, event);
    }
    if (event.button != ViewEvent::kLeftButton) return false;
    // A locked object's click is a click on the empty layout.
    if (view.RefusesMouseEvent(event)) return layoutView && view.PassEventToView(layoutView, event);
    if (!object) return false;
    // Shift toggles the object in the selection; a plain click makes it the
    // selection. An object left selected by views since rebuilt counts as
    // selected once this view is in the selection again.
    const bool toggle = (event.modifiers & ViewEvent::kShift) != 0;
    const bool selected = object->IsSelected() && target.delegate->IsViewSelected(view);
    const bool wish = !toggle || !selected;
    if (selected != wish && (!view.SetSelected(wish, !toggle) || !wish)) mDragVetoed = true;
    target.delegate->ObjectMouseButton(view, target.InLayoutView(event.location), true);
    if (ToolOf(GetWindowModel()) == kFormatPainterTool)
        if (LayoutViewController* controller = GetLayoutViewController()) controller->ApplyFormatPainter();
    return true;
}

bool DesignLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const DesignTarget target(GetOriginalView());
    if (!target || event.button != ViewEvent::kLeftButton) return false;
    target.delegate->ObjectMouseButton(*target.view, target.InLayoutView(event.location), false);
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (event.clickCount >= 2 && ToolOf(GetWindowModel()) == kPointerTool && object &&
        object->GetType() == Quarn::LayoutObject::kGroupObject)
        (void)EditMemberTextAt(target.InLayoutView(event.location));
    return true;
}

bool DesignLayoutObjectBehavior::EditMemberTextAt(Quarn::CoordPoint point) {
    const Quarn::LayoutObject* group = GetLayoutObject();
    const Quarn::OVLayout* layout = GetWindowModel() ? GetWindowModel()->GetLayout() : nullptr;
    LayoutObjectView* view = GetOriginalView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    if (!group || !layout || !layoutView) return false;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    // The members of nested groups too; a later member lies in front of an earlier one.
    std::vector<const Quarn::LayoutObject*> texts;
    std::vector<const Quarn::LayoutObject*> pending{group};
    while (!pending.empty()) {
        const Quarn::LayoutObject* parent = pending.back();
        pending.pop_back();
        for (const Quarn::LayoutObject* member : store.GetChildren(parent->GetKey())) {
            if (member->GetType() == Quarn::LayoutObject::kGroupObject) pending.push_back(member);
            if (member->GetType() == Quarn::LayoutObject::kTextObject) texts.push_back(member);
        }
    }
    // The store lists the objects back to front: the frontmost text at the point is edited.
    for (size_t index = store.GetCount(); index-- > 0;) {
        const Quarn::LayoutObject* text = store.GetAt(index);
        if (std::ranges::find(texts, text) == texts.end()) continue;
        LayoutObjectView* member = layoutView->FindViewForObjectKey(text->GetKey(), 1, false);
        if (!member || !member->GetParent() || !member->GetBehavior()) continue;
        const Quarn::CoordRect frame = member->GetParent()->GetBoundingRectOfRectInTermsOfView(member->GetFrame(), layoutView);
        if (!frame.Contains(point)) continue;
        ViewEvent click;
        click.kind = ViewEvent::Kind::MouseUp;
        click.button = ViewEvent::kLeftButton;
        click.location = layoutView->ConvertPointToView(point, member);
        return member->GetBehavior()->EnterObject(&click);
    }
    return false;
}

void DesignLayoutObjectBehavior::HandleDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) {
    const DesignTarget target(GetOriginalView());
    if (!target || mDragVetoed) return;
    // The delegate measures each step from the press it was told of, so the
    // start point is only a fallback.
    target.delegate->TrackMove(target.InLayoutView(start), target.InLayoutView(current), modifiers);
}

void DesignLayoutObjectBehavior::OnMouseDragBegin(const ViewEvent& event) {
    const DesignTarget target(GetOriginalView());
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!target || mDragVetoed || !target.delegate->IsActive() || !object || !object->IsSelected()) return;
    target.delegate->BeginMove(target.InLayoutView(event.location));
}

void DesignLayoutObjectBehavior::OnMouseDragEnd(const ViewEvent&) {
    const DesignTarget target(GetOriginalView());
    if (target && !mDragVetoed) target.delegate->EndMove();
}

bool DesignLayoutObjectBehavior::OnMouseDrag(IView*, const ViewEvent& event) {
    const DesignTarget target(GetOriginalView());
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!target || (event.modifiers & ViewEvent::kControl) == 0 || !object || !object->IsSelected()) return false;
    return target.delegate->DragSelectedObject(*target.view, event);
}

bool DesignLayoutObjectBehavior::OnDragSourceDataRequest(uint32_t flavor, void* data) {
    const DesignTarget target(GetOriginalView());
    return target && target.delegate->ProvideDragData(flavor, data);
}

LayoutObjectView* DesignLayoutObjectBehavior::FindObjectView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    LayoutView* layoutView = GetOriginalView() ? FindEnclosingLayoutView(GetOriginalView()) : nullptr;
    if (!object || !layoutView) return nullptr;
    const int16_t first =
        object->GetType() == Quarn::LayoutObject::kFieldObject ? object->GetFirstRepetition() : 1;
    return layoutView->FindViewForObjectKey(GetObjectKey(), first, false);
}

LayoutViewController* DesignLayoutObjectBehavior::GetLayoutViewController() {
    LayoutObjectView* view = GetOriginalView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    return layoutView ? layoutView->GetController() : nullptr;
}

int32_t DesignLayoutObjectBehavior::GetDefaultCursor() {
    const LayoutViewController* controller = GetLayoutViewController();
    return controller ? controller->GetDefaultCursor() : LayoutObjectBehavior::GetDefaultCursor();
}

bool DesignLayoutObjectBehavior::CanEnterObject(const ViewEvent*) {
    if (ToolOf(GetWindowModel()) != kTextTool) return false;
    const LayoutViewController* controller = GetLayoutViewController();
    return !controller || !controller->IsEditingAnyText() || controller->AllowsActiveTextSwitch();
}

// An object's own text edited in place -------------------------------------------------

void DesignLayoutObjectBehavior::ExitEditedObject() {
    SetState(Quarn::OVStyle::kFocus, false);
    // Only the object being edited is left here; another one keeps its look.
    LayoutObjectView* view = FindObjectView();
    const Quarn::LayoutObject* object = GetLayoutObject();
    const LayoutViewController* controller = GetLayoutViewController();
    if (!view || !object || !controller || !controller->IsEditingText(*object)) return;
    // The editor changes the text in its view and never grows the view, so
    // the object keeps its bounds: it is restyled around its new text.
    // The restyle may build the layout's views again: the views found
    // before it are looked up again by their ids, and one gone is left alone.
    const ViewID shown = view->ID();
    const ViewID original = GetOriginalView() ? GetOriginalView()->ID() : shown;
    const DSDocWindow* window = GetDocWindow();
    if (LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr)
        manager->RestyleObject(GetObjectKey(), true);
    if (!IView::ViewByIDIfExists(original) || !IView::ViewByIDIfExists(shown)) return;
    SetState(Quarn::OVStyle::kFocus, false, GetOriginalView());
    if (LayoutObjectRenderProxy* proxy = view->GetRenderProxy()) proxy->ClearFetched();
}

bool DesignLayoutObjectBehavior::IsTextBeingEdited() {
    LayoutObjectView* view = FindObjectView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    return controller && object && controller->IsEditingText(*object);
}

bool DesignLayoutObjectBehavior::EnterTextEditing(const ViewEvent* event) {
    LayoutObjectView* view = FindObjectView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    if (!controller) return false;
    if (!event) return controller->BeginTextEditing(*view, nullptr);
    const Quarn::CoordPoint at = view->ConvertPointToView(event->location, layoutView);
    return controller->BeginTextEditing(*view, &at);
}

// Text objects ------------------------------------------------------------------------

namespace {

/// Whether every selected object of the window's layout is a segment of a
/// button bar, one at least: the selection then stands for segments.
bool SelectionIsSegments(const Quarn::OVWindowModel* window) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!layout) return false;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    bool any = false;
    for (size_t index = 0; index < store.GetCount(); ++index) {
        const Quarn::LayoutObject* object = store.GetAt(index);
        if (!object || !object->IsSelected()) continue;
        const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(object);
        if (!button || !button->IsSegment()) return false;
        any = true;
    }
    return any;
}

} // namespace

DesignTextLayoutObjectBehavior::State DesignTextLayoutObjectBehavior::GetState() const {
    // Editing the text in place makes the object the one being worked on.
    if (const_cast<DesignTextLayoutObjectBehavior*>(this)->IsTextBeingEdited())
        return GetTransition().GetCurrentState();
    return DesignLayoutObjectBehavior::GetState();
}

bool DesignTextLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return false;
    const int32_t tool = ToolOf(GetWindowModel());
    if (tool == kTextTool || (tool == kFormatPainterTool && !IsInGroup(GetWindowModel(), *object))) return false;
    // A grouped text edited in place takes the clicks that place its caret.
    if (IsTextBeingEdited()) return false;
    return DesignLayoutObjectBehavior::ShouldPassEventToParent(point);
}

bool DesignTextLayoutObjectBehavior::CanEnterObject(const ViewEvent*) {
    if (ToolOf(GetWindowModel()) != kTextTool) return false;
    if (IsTextBeingEdited()) return true;
    // Another text edited now is left only with the window's consent.
    const LayoutViewController* controller = GetLayoutViewController();
    if (controller && controller->IsEditingAnyText()) return controller->AllowsActiveTextSwitch();
    return true;
}

bool DesignTextLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    SetState(Quarn::OVStyle::kFocus, true);
    (void)EnterTextEditing(event);
    // The focus look is the edited text's alone.
    SetState(Quarn::OVStyle::kFocus, IsTextBeingEdited());
    return true;
}

void DesignTextLayoutObjectBehavior::ExitObject(const ViewEvent*) {
    ExitEditedObject();
}

bool DesignLayoutObjectBehavior::ShowContextMenuWhileEditing(const ViewEvent& event) {
    if (event.button != ViewEvent::kRightButton || !IsTextBeingEdited()) return false;
    // The menu opens over the text, which stays edited for the menu's commands.
    if (DSDocWindow* window = GetDocWindow()) window->ShowLayoutObjectContextMenu(GetView(), event.location);
    return true;
}

bool DesignTextLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    if (ShowContextMenuWhileEditing(event)) return true;
    if (event.button != ViewEvent::kLeftButton) return DesignLayoutObjectBehavior::OnMouseDown(event);
    const int32_t tool = ToolOf(GetWindowModel());
    // While the text is edited a click in it places the caret, whatever the tool.
    if (tool == kTextTool || IsTextBeingEdited()) {
        if (EnterObject(&event) && IsTextBeingEdited()) return true;
    }
    return DesignLayoutObjectBehavior::OnMouseDown(event);
}

bool DesignTextLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const int32_t tool = ToolOf(GetWindowModel());
    if (event.button == ViewEvent::kLeftButton && event.clickCount >= 2 && tool == kPointerTool)
        (void)EnterObject(&event);
    // The format painter's click in a text being edited paints the whole
    // text: the editor selects no part of it, so the selection is all of it.
    if (tool == kFormatPainterTool && IsTextBeingEdited()) {
        LayoutObjectView* view = FindObjectView();
        LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
        if (LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr)
            controller->ApplyFormatPainter();
    }
    // The release still ends the click's selection gesture.
    return DesignLayoutObjectBehavior::OnMouseUp(event);
}

// Buttons ------------------------------------------------------------------------------

DesignButtonLayoutObjectBehavior::State DesignButtonLayoutObjectBehavior::GetState() const {
    const auto* button =
        dynamic_cast<const Quarn::ButtonLayoutObject*>(const_cast<DesignButtonLayoutObjectBehavior*>(this)->GetLayoutObject());
    if (button && button->IsSegment() && button->IsSelected() && SelectionIsSegments(GetWindowModel()))
        return Quarn::OVStyle::kChecked;
    return DesignLayoutObjectBehavior::GetState();
}

bool DesignButtonLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    if (!GetLayoutObject() || ToolOf(GetWindowModel()) == kTextTool) return false;
    return DesignLayoutObjectBehavior::ShouldPassEventToParent(point);
}

bool DesignButtonLayoutObjectBehavior::CanEnterObject(const ViewEvent* event) {
    return DesignLayoutObjectBehavior::CanEnterObject(event);
}

bool DesignButtonLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (object && object->GetType() == Quarn::LayoutObject::kPopoverButtonObject) return false;
    if (!event) return DesignLayoutObjectBehavior::EnterObject(event);
    const bool entered = EnterTextEditing(event);
    SetState(Quarn::OVStyle::kFocus, IsTextBeingEdited());
    return entered;
}

void DesignButtonLayoutObjectBehavior::ExitObject(const ViewEvent*) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const LayoutViewController* controller = GetLayoutViewController();
    const bool edited = object && controller && controller->IsEditingText(*object);
    // The label kept the whole of its box while it was edited; it goes back
    // to the place its text and the icon give it. The button keeps its own
    // bounds: they frame the label and the icon, and the label's box alone
    // would shrink the button by its insets and its icon at every edit.
    ExitEditedObject();
    const DSDocWindow* window = GetDocWindow();
    if (LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr; edited && manager)
        manager->InvalidateObjectAppearance(GetObjectKey());
}

void DesignSegmentLayoutObjectBehavior::ExitObject(const ViewEvent* event) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = GetWindowModel() ? GetWindowModel()->GetLayout() : nullptr;
    const Quarn::LayoutObject* bar = object && layout ? layout->GetObjectStore().Get(object->GetParentKey()) : nullptr;
    const DSDocWindow* window = GetDocWindow();
    LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr;
    if (bar && bar->IsSelected() && manager) manager->RestyleObject(bar->GetKey(), true);
    DesignButtonLayoutObjectBehavior::ExitObject(event);
}

bool DesignButtonLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    if (ShowContextMenuWhileEditing(event)) return true;
    if (event.button != ViewEvent::kLeftButton) return DesignLayoutObjectBehavior::OnMouseDown(event);
    // While the label is edited a click in it places the caret, whatever the tool.
    if ((ToolOf(GetWindowModel()) == kTextTool || IsTextBeingEdited()) && EnterObject(&event)) return true;
    return DesignLayoutObjectBehavior::OnMouseDown(event);
}

bool DesignButtonLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    if (event.button == ViewEvent::kLeftButton && event.clickCount >= 2 &&
        ToolOf(GetWindowModel()) == kPointerTool)
        (void)EnterObject(&event);
    // The release still ends the click's selection gesture.
    return DesignLayoutObjectBehavior::OnMouseUp(event);
}
