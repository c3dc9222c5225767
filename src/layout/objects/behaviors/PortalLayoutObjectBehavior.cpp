#include "dbcore/DBCursor.h"
#include "dbcore/DBRelatedSet.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVSession.h"
#include "viewkit/ViewEvent.h"

#include "layout/window/ActiveObjectHost.h"
using Quarn::OVStyle;

namespace {

ActiveObjectHost* FindActiveObjectView(DSDocWindow& window) {
    return ActiveObjectHost::Of(window.GetActiveObjectView());
}

/// The view of the object inside a row's views; none when the row has none.
LayoutObjectView* FindObjectViewIn(IView& within, const Quarn::KTAbstractKey& objectKey) {
    for (IView* child : within.GetChildren()) {
        if (!child) continue;
        auto* objectView = dynamic_cast<LayoutObjectView*>(child);
        const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
        if (object && object->GetKey() == objectKey) return objectView;
        if (LayoutObjectView* found = FindObjectViewIn(*child, objectKey)) return found;
    }
    return nullptr;
}

} // namespace

bool BrowsePortalLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    auto* view = dynamic_cast<PortalLayoutObjectView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    if (!view || !window) return false;
    SetState(OVStyle::kFocus, IsActiveObject(false));
    Quarn::KTSerialKey<9> rowKey;
    if (const int64_t clicked = view->TakeClickedRow(); clicked > 0) {
        Quarn::DBRelatedSet* set = view->GetRelatedSet();
        if (const auto cursor = set ? set->MakeCursor(uint64_t(clicked)) : nullptr; cursor && cursor->IsValid())
            rowKey = cursor->GetRowKey();
    } else if (IsActiveObjectInPortal()) {
        rowKey = window->Quarn::OVWindowModel::GetActiveObject()->GetPortalRow();
    }
    ActiveObjectHost* host = FindActiveObjectView(*window);
    // The engine's answer is the portal's own: nothing to show the user.
    const Quarn::DBError error = host ? host->GotoObjectWithOptions(*view, event, rowKey, OVStyle::kNormal)
                                      : Quarn::DBError(Quarn::DBError::kInvalidRequest);
    return !error.IsError();
}

bool BrowsePortalLayoutObjectBehavior::EnterRowField(const ViewEvent& event) {
    auto* view = dynamic_cast<PortalLayoutObjectView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    // Find mode's one row takes a criterion for each of its fields.
    if (!view || !window ||
        (window->GetUserMode() != Quarn::DataEntryView::kBrowseMode &&
         window->GetUserMode() != Quarn::DataEntryView::kFindMode))
        return false;
    const int64_t slot = view->SlotAt(event.location);
    if (slot < 0) return false;
    const PortalLayoutObjectView::Row row = view->GetRow(slot);
    if (row.relatedIndex == 0 && !row.addRow) return false;
    const Quarn::CoordPoint point = event.location;
    // The row may lie partly above the portal's top, scrolled by pixels.
    const Quarn::Coord top = view->GetSlotTop(slot);
    for (const PortalLayoutObjectView::Cell& cell : row.cells) {
        const Quarn::CoordRect frame{cell.frame.x, cell.frame.y + top, cell.frame.width, cell.frame.height};
        if (!frame.Contains(point)) continue;
        // A field of the add row is entered without a record: the record is
        // made once something is typed into it. Entered through the view of
        // the field in its row, the click puts the caret where it was made,
        // as in any field.
        ActiveObjectHost* host = FindActiveObjectView(*window);
        PortalRowView* rowView = view->FindLoadedRowView(view->GetFirstRowIndex() + slot);
        LayoutObjectView* fieldView = rowView ? FindObjectViewIn(*rowView, cell.objectKey) : nullptr;
        Quarn::DBError error;
        if (host && fieldView) {
            ViewEvent local = event;
            local.location = view->ConvertPointToView(event.location, fieldView);
            local.startLocation = view->ConvertPointToView(event.startLocation, fieldView);
            error = host->GotoObjectWithOptions(*fieldView, &local, row.recordKey, OVStyle::kNormal);
        } else {
            error = window->Quarn::DataEntryView::GotoObject(cell.objectKey, 1, row.recordKey, nullptr, &event,
                                                             OVStyle::kNormal.value);
        }
        window->GetSession().HandleError(error);
        view->NeedsDisplay(true);
        return true;
    }
    return false;
}

bool BrowsePortalLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    if (event.button == ViewEvent::kLeftButton && EnterRowField(event)) return true;
    const bool entered = EnterObject(&event);
    LayoutObjectView* view = GetView();
    if (view) view->NeedsDisplay(true);
    // A secondary click opens the menu of the field now entered, where it was pressed.
    if (!entered || !view || event.button != ViewEvent::kRightButton) return entered;
    DSDocWindow* window = GetDocWindow();
    auto* active = window ? dynamic_cast<DSActiveObjectBase*>(window->Quarn::OVWindowModel::GetActiveObject()) : nullptr;
    LayoutView* layoutView = view->GetEnclosingLayoutView();
    if (active) active->ShowFieldContextMenu(layoutView ? view->ConvertPointToView(event.location, layoutView) : event.location);
    return entered;
}
