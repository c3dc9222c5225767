/*
 * Turns pointer and entry events on a layout object into its hover, pressed and focus states, and
 * answers for its help text and visibility. Presses and releases change the look first and then go
 * on to the parent view, whose answer is returned. Entering goes through the active object host,
 * and the focus state is then corrected to what really became active. Help text and visibility are
 * worked out afresh at each call from the object, the window and, for help, a record cursor.
 */
#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"

#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVSession.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

/// The kinds whose views want the pointer for themselves; texts, shapes and
/// containers let it pass and never look hovered or pressed.
constexpr int32_t kPointerObjectTypes[] = {
    LayoutObject::kFieldObject,    LayoutObject::kButtonObject,        LayoutObject::kTabControlObject,
    LayoutObject::kExternalObject, LayoutObject::kPopoverButtonObject, LayoutObject::kSlideControlObject,
};

bool WantsPointer(const LayoutObject& object) {
    return std::ranges::find(kPointerObjectTypes, object.GetType()) != std::end(kPointerObjectTypes);
}

// The controller of the enclosing layout view decides when there is one, even if it has no active
// object view. The window's own view is used only when no controller is found.
ActiveObjectHost* FindActiveObjectView(DSDocWindow& window, LayoutObjectView& view) {
    const LayoutView* layoutView = FindEnclosingLayoutView(&view);
    const LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    IView* host = controller ? controller->GetActiveObjectView() : window.GetActiveObjectView();
    return ActiveObjectHost::Of(host);
}

} // namespace

BrowseLayoutObjectBehavior::State BrowseLayoutObjectBehavior::GetState() const {
    return GetTransition().GetCurrentState();
}

bool BrowseLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    // An object that is already active keeps its events. Otherwise PassesEventsThrough decides,
    // which is false here, so events pass to the parent only where a subclass overrides it.
    if (!GetLayoutObject() || IsActiveObject(false)) return false;
    return PassesEventsThrough(point);
}

bool BrowseLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    LayoutObjectView* view = GetView();
    DSDocWindow* window = GetDocWindow();
    if (!view || !window) return false;
    // Focus is set before the request, because GetState is read for the call to the host below and
    // should reflect it.
    SetState(OVStyle::kFocus, true);
    // Without a host the entry becomes an invalid request error and takes the same path through
    // the session as a refusal by the host.
    ActiveObjectHost* host = FindActiveObjectView(*window, *view);
    const Quarn::DBError error =
        host ? host->GotoObjectWithOptions(*view, event, view->GetPortalRowKey(), GetState())
             : Quarn::DBError(Quarn::DBError::kInvalidRequest);
    // The session shows the alert that belongs to the error.
    window->GetSession().HandleError(error);
    // Focus follows what is active now and not the error, so a refused entry drops the look set
    // above, while an object that was already active keeps it.
    SetState(OVStyle::kFocus, IsActiveObject(false));
    return !error.IsError();
}

bool BrowseLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    // Only the left button gives the pressed look, but the press of any button is handed on.
    if (event.button == ViewEvent::kLeftButton) SetState(OVStyle::kPressed, true);
    return PassToParent(event);
}

bool BrowseLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    SetState(OVStyle::kPressed, false);
    return PassToParent(event);
}

void BrowseLayoutObjectBehavior::HandleDrag(Quarn::CoordPoint, Quarn::CoordPoint current, uint64_t) {
    LayoutObjectView* view = GetView();
    if (!view) return;
    // The pressed look follows the pointer while the button is held.
    SetState(OVStyle::kPressed, view->HitTest(current) != nullptr);
}

void BrowseLayoutObjectBehavior::OnMouseEnter(const ViewEvent&) {
    // Hover starts only in an active window. OnMouseLeave clears it without that check, so a
    // window deactivated under the pointer does not leave the object looking hovered.
    if (GetDocWindow() && GetDocWindow()->IsWindowActive()) SetState(OVStyle::kHover, true);
}

void BrowseLayoutObjectBehavior::OnMouseLeave(const ViewEvent&) {
    SetState(OVStyle::kHover, false);
}

bool BrowseLayoutObjectBehavior::IsEnterLeaveEventReceived(Quarn::CoordPoint point) {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !LayoutObjectBehavior::IsEnterLeaveEventReceived(point)) return false;
    return WantsPointer(*object);
}

// Tracking may end without a mouse up reaching this object, so the pressed look is cleared here
// too.
void BrowseLayoutObjectBehavior::OnEndMouseTracking() {
    SetState(OVStyle::kPressed, false);
    LayoutObjectBehavior::OnEndMouseTracking();
}

bool BrowseLayoutObjectBehavior::PassToParent(const ViewEvent& event) {
    LayoutObjectView* view = GetView();
    IView* parent = view ? view->GetParent() : nullptr;
    return parent && view->PassEventToView(parent, event);
}

bool BrowseLayoutObjectBehavior::GetHelpText(int32_t kind, int32_t, Quarn::unistring& text) {
    text.clear();
    const Quarn::LayoutObject* object = GetLayoutObject();
    DSDocWindow* window = GetDocWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // The object is looked up again by its key, so one that is no longer in the window's layout
    // gives no help.
    if (!object || !layout || !layout->GetObjectStore().Get(object->GetKey())) return false;
    // 0: the tooltip; 1 and 2: the title and the help assistive tools are told.
    const Quarn::unistring* calculation = nullptr;
    // A kind 0 request without the tooltip flag matches none of the branches, nor does an unknown
    // kind. The pointer then stays null and the answer is false.
    if (kind == 0 && object->HasFlag(Quarn::LayoutObject::kTooltipFlag)) calculation = &object->GetTooltipCalcText();
    else if (kind == 1) calculation = &object->GetAccTitleCalcText();
    else if (kind == 2) calculation = &object->GetAccHelpCalcText();
    if (!calculation || calculation->empty()) return false;
    // The window's record is the default, and the view's own record replaces it below when it can
    // be used.
    const Quarn::DBCursor* cursor = window->GetCursor();
    LayoutObjectView* view = GetView();
    if (LayoutObjectRenderProxy* proxy = view ? view->GetRenderProxy() : nullptr) {
        // A row past the portal's records has no record of its own: the
        // tooltip is the one the object has outside the portal.
        const bool inPortalRow = view->GetPortalRow() != 0;
        // Row 0 means outside a portal, where the proxy's cursor is taken even if it is not valid.
        // In row 3 it is taken only when valid; otherwise the window's cursor stays.
        if (!inPortalRow || proxy->GetRecordCursor().IsValid()) cursor = &proxy->GetRecordCursor();
    }
    Quarn::DBData result;
    // A calculation that fails leaves the text empty; the object still has one.
    if (!Quarn::EvaluateCalc(*window, cursor, *calculation, result).IsError())
        text = result.GetAsText();
    return true;
}

// The tests run in a fixed order: the non-printing flag comes first and ignores force, then the
// shortcuts that leave the condition unevaluated, then the condition itself. A missing object
// counts as visible and a missing window as browse mode.
bool BrowseLayoutObjectBehavior::IsVisibleByHideCondition(bool force) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const Quarn::OVWindowModel* window = GetWindowModel();
    if (!object) return true;
    const int32_t mode = window ? window->GetUserMode() : Quarn::DataEntryView::kBrowseMode;
    const bool previewing =
        mode == Quarn::DataEntryView::kPreviewMode || mode == Quarn::DataEntryView::kPrintMode;
    if (previewing && object->HasFlag(kNonPrintingObjectFlag)) return false;
    const bool skippedInFind =
        mode == Quarn::DataEntryView::kFindMode && !object->HasEvaluateHideConditionInFindMode();
    // Force skips both shortcuts. In find mode, an object whose condition is not meant for find is
    // visible at once with force false, but with force true its condition is still asked.
    if (!force && (!object->HasHideCondition() || skippedInFind)) return true;
    return object->IsObjectVisibleBasedOnHideCondition(window);
}
