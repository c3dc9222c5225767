/*
 * Handles the mouse, focus and state of web viewers, charts and interactive containers while
 * records are being browsed. A press passes a row of gates (does the object take interaction, is a
 * script holding the window, is there a record or global value to enter) before the object is
 * entered and the click forwarded to the child view or turned into a context menu. Release and
 * hover repeat part of these gates, so pressed and hover looks follow the same rules as entry.
 * State changes also pass through here, because a chart's focus in a classic theme is shown by a
 * separate ring view, which this code creates, tracks by ID and removes.
 */
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ExternalChildView.h"
#include "layout/objects/ExternalLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/ProExternalLayoutObjectView.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "layout/render/LayoutView.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

using Quarn::OVStyle;

namespace {
/// Field flag that keeps an interactive container from taking the mouse.
constexpr uint32_t kNoInteractionFieldFlag = 0x4;
} // namespace

// The ring is a child of the object's view, not a member of this behaviour, so it could stay on
// screen after the behaviour is gone unless taken down here.
ExternalBrowseLayoutObjectBehavior::~ExternalBrowseLayoutObjectBehavior() {
    RemoveChartFocusRing();
}

// Null when there is no view or the view is of another type; callers have to test for it.
ExternalLayoutObjectView* ExternalBrowseLayoutObjectBehavior::GetExternalView() const {
    return dynamic_cast<ExternalLayoutObjectView*>(GetView());
}

// Only field objects are compared by repetition; any other object, or none at all, counts as the
// first.
bool ExternalBrowseLayoutObjectBehavior::IsFirstRepetition() const {
    auto* self = const_cast<ExternalBrowseLayoutObjectBehavior*>(this);
    const Quarn::LayoutObject* object = self->GetLayoutObject();
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return true;
    return GetRepetition() == object->GetFirstRepetition();
}

// Answers true unless a web viewer says otherwise, so charts, interactive containers and missing
// views are let through. The two object types store the choice with opposite sense: an external
// object must have its interactive flag set, while a field must not have the no-interaction flag
// set.
bool ExternalBrowseLayoutObjectBehavior::AppliesInteraction() {
    ExternalLayoutObjectView* view = GetExternalView();
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!view || !object || view->GetExternalKind() != ExternalLayoutObjectView::kWebViewerKind) return true;
    if (const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(object))
        return external->HasExternalFlag(Quarn::ExternalLayoutObject::kInteractiveFlag);
    if (const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(object))
        return !field->HasFieldFlag(kNoInteractionFieldFlag);
    return true;
}

// With at least one row the object can be entered. Without rows, only a field object whose field
// still exists in the catalog and is global passes, since a global value needs no record. No
// window means false.
bool ExternalBrowseLayoutObjectBehavior::IsEnterableNow() {
    DSDocWindow* window = GetDocWindow();
    const Quarn::DBRowSet* rows = window ? window->GetRowSet() : nullptr;
    if (rows && !rows->IsEmpty()) return true;
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!window || !object || object->GetType() != Quarn::LayoutObject::kFieldObject) return false;
    Quarn::DBFieldCatalog* fields = object->GetFieldSpec().GetFieldCatalog(window->GetFileUser());
    // The existence test comes first, so that no DBField is built for a key the catalog lacks.
    return fields && fields->MemberExists(object->GetFieldSpec().GetFieldKey()) &&
           FieldDrops::IsGlobal(Quarn::DBField(*fields, object->GetFieldSpec().GetFieldKey()));
}

// An interactive container that could not be entered shows no hover look either; other objects are
// not held to that.
bool ExternalBrowseLayoutObjectBehavior::AllowsHover() {
    ExternalLayoutObjectView* view = GetExternalView();
    if (!view || !view->IsInteractiveContainerObject()) return true;
    return IsEnterableNow();
}

// A queued script or an auto-paused trigger blocks input just as a running script does. A window
// without a script runtime accepts input.
bool ExternalBrowseLayoutObjectBehavior::WindowAcceptsUserInput() {
    DSDocWindow* window = GetDocWindow();
    const Quarn::ScriptRuntimeBase* runtime = window ? window->GetScriptRuntime() : nullptr;
    if (!runtime) return true;
    return !runtime->IsScriptRunning() && !runtime->IsQueued() && !runtime->IsTriggerAutoPaused();
}

// True means the click is used up here, even when nothing came of it; false leaves it to the
// caller. The order matters: the enterable test precedes entry so that an interactive container
// reports the missing records instead of being entered, and the side buttons are handled before
// entry because they must not cause it.
bool ExternalBrowseLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    // A click while a script has the window is dropped here, not handed on.
    if (!AppliesInteraction() || !WindowAcceptsUserInput()) return true;
    ExternalLayoutObjectView* view = GetExternalView();
    DSDocWindow* window = GetDocWindow();
    if (!view || !window) return false;
    const bool interactive = view->IsInteractiveContainerObject();
    if (interactive && !IsEnterableNow()) {
        window->GetSession().HandleError(Quarn::DBError(kNoRecordsError));
        return true;
    }
    const bool primary = event.button == ViewEvent::kLeftButton;
    if (event.button == ViewEvent::kBackButton || event.button == ViewEvent::kForwardButton) {
        // The side buttons move in the page's history without entering the object.
        ExternalChildView* child = view->GetChild();
        return child && !interactive && child->ReceiveClick(event);
    }
    if (!primary && event.button != ViewEvent::kRightButton) return false;
    // Taken before the object is entered, which may move the view.
    LayoutView* layoutView = view->GetEnclosingLayoutView();
    const Quarn::CoordPoint at = layoutView ? view->ConvertPointToView(event.location, layoutView) : event.location;
    // Both the primary and the secondary button enter the object. A refused entry still uses up
    // the click.
    if (!EnterObject(&event)) return true;
    if (primary) {
        SetState(OVStyle::kPressed, true);
        // The click that entered a web viewer reaches its page too.
        if (ExternalChildView* child = view->GetChild(); child && !interactive &&
                                                          view->GetExternalKind() == ExternalLayoutObjectView::kWebViewerKind) {
            // The child expects the point in its own coordinates, so a copy is converted and the
            // caller's event stays as it was.
            ViewEvent inChild = event;
            inChild.location = view->ConvertPointToView(event.location, child);
            // Keys go to the page while the object stays entered.
            (void)child->TakeFocus();
            (void)child->ReceiveClick(inChild);
        }
        return true;
    }
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    // From here on the click is a secondary one. Only charts and interactive containers without
    // the no-interaction flag go on to the field context menu; for the rest the click ends with
    // the object entered.
    if (interactive && field && field->HasFieldFlag(kNoInteractionFieldFlag)) return true;
    if (!interactive && view->GetExternalKind() != ExternalLayoutObjectView::kChartKind) return true;
    // The active object is asked for only now, since entering the object above may have changed
    // it. The menu opens at the point saved before entry.
    if (auto* active = dynamic_cast<DSActiveObjectBase*>(window->Quarn::OVWindowModel::GetActiveObject()))
        active->ShowFieldContextMenu(at);
    return true;
}

// Clears the pressed look under the same enterable rule that guards setting it in OnMouseDown.
bool ExternalBrowseLayoutObjectBehavior::OnMouseUp(const ViewEvent&) {
    if (!AppliesInteraction()) return true;
    ExternalLayoutObjectView* view = GetExternalView();
    if (!view || !view->IsInteractiveContainerObject() || IsEnterableNow()) SetState(OVStyle::kPressed, false);
    return true;
}

void ExternalBrowseLayoutObjectBehavior::OnMouseDragBegin(const ViewEvent&) {
    // Web viewers and charts are never dragged; an interactive container
    // drags what its page holds, which the browser control hands over.
    ExternalLayoutObjectView* view = GetExternalView();
    ExternalChildView* child = view ? view->GetChild() : nullptr;
    if (!child || !view->IsInteractiveContainerObject()) return;
    Quarn::DBData content;
    child->CopyPageContent(content);
}

void ExternalBrowseLayoutObjectBehavior::OnMouseEnter(const ViewEvent& event) {
    if (AppliesInteraction() && AllowsHover()) BrowseLayoutObjectBehavior::OnMouseEnter(event);
}

// The same two gates as on entering apply, so a hover look is cleared only where it could have
// been set.
void ExternalBrowseLayoutObjectBehavior::OnMouseLeave(const ViewEvent& event) {
    if (!AppliesInteraction() || !AllowsHover()) return;
    LayoutObjectView* view = GetView();
    // Leaving for the component's own window inside keeps the hover look.
    const Quarn::CoordRect inner = view ? view->GetBounds().Inset(1, 1) : Quarn::CoordRect{};
    // The bounds are inset by 1 so that a point on the very edge counts as having left. A point
    // negative on both axes also counts as still inside: (-1, -1) keeps the hover look, while for
    // bounds starting at (0, 0) the point (-1, 5) clears it.
    const bool stillOver = view && (inner.Contains(event.location) || (event.location.x < 0 && event.location.y < 0));
    if (!stillOver) SetState(OVStyle::kHover, false);
}

// The ring is kept in step only for the focus state of a chart in a classic theme. The base class
// still gets each change, with the view argument as passed, null included.
void ExternalBrowseLayoutObjectBehavior::SetState(State state, bool on, LayoutObjectView* view) {
    LayoutObjectView* target = view ? view : GetView();
    auto* external = dynamic_cast<ExternalLayoutObjectView*>(target);
    DSDocWindow* window = GetDocWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (state == OVStyle::kFocus && external && layout && layout->IsClassicTheme() &&
        external->GetExternalKind() == ExternalLayoutObjectView::kChartKind) {
        // Focus may be set again while already on; testing for an existing ring prevents a second
        // one.
        if (on && !GetChartFocusRing())
            CreateChartFocusRing(*external);
        else if (!on)
            RemoveChartFocusRing();
    }
    BrowseLayoutObjectBehavior::SetState(state, on, view);
}

// The ring is looked up by ID on each call instead of being held by pointer, so a ring that no
// longer exists gives null.
ChartFocusRingView* ExternalBrowseLayoutObjectBehavior::GetChartFocusRing() const {
    return dynamic_cast<ChartFocusRingView*>(IView::ViewByIDIfExists(mFocusRing));
}

// The ring is sized from the view, then watches the view's geometry so that it can follow later
// moves and resizes. AddChild gives it an owner, which it needs because the creation reference is
// handed to auto-release.
void ExternalBrowseLayoutObjectBehavior::CreateChartFocusRing(LayoutObjectView& view) {
    auto* ring = new ChartFocusRingView;
    Viewkit::AutoReleaseView(ring);
    ring->SetFrame(ChartFocusRingView::RingBoundsFor(view));
    BaseViewGeometry::ObserveGeometryChanges(&view, ring);
    view.AddChild(ring);
    view.BringChildViewToFront(ring);
    mFocusRing = ring->ID();
}

// Does nothing beyond clearing the ID when no ring exists, so repeated calls are harmless. The
// ring must be fetched before the ID is cleared, and its parent read before removal, because the
// parent is the view whose geometry it observes.
void ExternalBrowseLayoutObjectBehavior::RemoveChartFocusRing() {
    ChartFocusRingView* ring = GetChartFocusRing();
    mFocusRing = 0;
    if (!ring) return;
    if (IView* parent = ring->GetParent()) {
        BaseViewGeometry::StopObservingGeometryChanges(parent, ring);
        ring->RemoveFromParent();
    }
}

// Focus is cleared on the original view, which need not be the one GetView returns; clearing it
// also removes a chart's ring. The external view is then told to take up the record data again.
void ExternalBrowseLayoutObjectBehavior::ExitObject(const ViewEvent*) {
    if (!GetLayoutObject()) return;
    SetState(OVStyle::kFocus, false, GetOriginalView());
    if (ExternalLayoutObjectView* view = GetExternalView()) view->OnRecordDataChanged();
}
