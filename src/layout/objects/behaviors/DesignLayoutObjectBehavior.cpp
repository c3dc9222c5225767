#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

#include "docwindow/DSDocWindow.h"
#include "ovengine/OVLayout.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutViewController.h"
#include "viewkit/ViewEvent.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"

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

LayoutObjectView* DesignLayoutObjectBehavior::FindObjectView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    LayoutView* layoutView = GetOriginalView() ? FindEnclosingLayoutView(GetOriginalView()) : nullptr;
    if (!object || !layoutView) return nullptr;
    const int16_t first =
        object->GetType() == Quarn::LayoutObject::kFieldObject ? object->GetFirstRepetition() : 1;
    return layoutView->FindViewForObjectKey(GetObjectKey(), first, false);
}

// An object's own text edited in place -------------------------------------------------

bool DesignLayoutObjectBehavior::IsTextBeingEdited() {
    LayoutObjectView* view = FindObjectView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    return controller && object && controller->IsEditingText(*object);
}

bool DesignLayoutObjectBehavior::EnterTextEditing(const ViewEvent& event) {
    LayoutObjectView* view = FindObjectView();
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    if (!controller) return false;
    const Quarn::CoordPoint at = view->ConvertPointToView(event.location, layoutView);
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
    return DesignLayoutObjectBehavior::ShouldPassEventToParent(point);
}

bool DesignTextLayoutObjectBehavior::CanEnterObject(const ViewEvent*) {
    return ToolOf(GetWindowModel()) == kTextTool;
}

bool DesignLayoutObjectBehavior::ShowContextMenuWhileEditing(const ViewEvent& event) {
    if (event.button != ViewEvent::kRightButton || !IsTextBeingEdited()) return false;
    // The menu opens over the text, which stays edited for the menu's commands.
    if (DSDocWindow* window = GetDocWindow()) window->ShowLayoutObjectContextMenu(GetView(), event.location);
    return true;
}

bool DesignTextLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    if (ShowContextMenuWhileEditing(event)) return true;
    if (event.button != ViewEvent::kLeftButton) return false;
    const int32_t tool = ToolOf(GetWindowModel());
    // While the text is edited a click in it places the caret, whatever the tool.
    if (tool == kTextTool || IsTextBeingEdited()) return EnterTextEditing(event);
    return false;
}

bool DesignTextLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const int32_t tool = ToolOf(GetWindowModel());
    if (event.button == ViewEvent::kLeftButton && event.clickCount >= 2 && tool == kPointerTool)
        (void)EnterTextEditing(event);
    // The format painter's click in a text being edited paints the whole
    // text: the editor selects no part of it, so the selection is all of it.
    if (tool == kFormatPainterTool && IsTextBeingEdited()) {
        LayoutObjectView* view = FindObjectView();
        LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
        if (LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr)
            controller->ApplyFormatPainter();
    }
    // The release still ends the click's selection gesture.
    return false;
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

bool DesignButtonLayoutObjectBehavior::CanEnterObject(const ViewEvent*) {
    return ToolOf(GetWindowModel()) == kTextTool;
}

bool DesignButtonLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (object && object->GetType() == Quarn::LayoutObject::kPopoverButtonObject) return false;
    return event ? EnterTextEditing(*event) : DesignLayoutObjectBehavior::EnterObject(event);
}

bool DesignButtonLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    if (ShowContextMenuWhileEditing(event)) return true;
    if (event.button != ViewEvent::kLeftButton) return false;
    // While the label is edited a click in it places the caret, whatever the tool.
    if (ToolOf(GetWindowModel()) == kTextTool || IsTextBeingEdited()) return EnterObject(&event);
    return false;
}

bool DesignButtonLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    if (event.button == ViewEvent::kLeftButton && event.clickCount >= 2 &&
        ToolOf(GetWindowModel()) == kPointerTool)
        (void)EnterObject(&event);
    // The release still ends the click's selection gesture.
    return false;
}
