#include "docwindow/OVDocWindow.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/WindowMenuSets.h"
#include "entry/ActiveObjectView.h"
#include "entry/ClickRouting.h"
#include "entry/DocWindowKeys.h"
#include "layout/window/DSActiveObjectBase.h"
#include "ovengine/ViewTargetDescriptor.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "dbcore/DBFieldCatalog.h"
#include "viewkit/ViewEvent.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "ui/dialogs/ErrorReporting.h"

#include <memory>
#include <utility>
#include <vector>

using Quarn::DBError;

namespace {

Quarn::OVStyle::Color NormalColourOf(const Quarn::IStyle* style, Quarn::OVStyle::Property property) {
    const Quarn::OVStyle::Value* value =
        style ? style->FindValue(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, property) : nullptr;
    const auto* colour = value ? std::get_if<Quarn::OVStyle::Color>(value) : nullptr;
    return colour ? *colour : Quarn::OVStyle::kNoColor;
}

} // namespace

void OVDocWindow::GetBodyBackgroundColor(Quarn::OVStyle::Color& colour) {
    const Quarn::OVLayout* layout = GetLayout();
    LayoutObjectRenderProxyManager* manager = GetRenderProxyManager();
    // An account that may not see the layout is shown none of its styles.
    if (!mTableViewBackgroundColor.HasColorFill() && layout && manager && layout->GetLayoutAccess() > 1) {
        BoxRendererCache& styles = manager->GetBoxRendererCache();
        const int32_t body = layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
        // The body's own colour over its theme's.
        const Quarn::IStyle* bodyStyle = body >= 0 ? styles.GetPartStyleAt(*layout, body, false)
                                                   : styles.GetPartStyle(*layout, Quarn::LayoutPart::kBodyPart, false);
        mTableViewBackgroundColor = NormalColourOf(bodyStyle, Quarn::OVStyle::kBackgroundColor);
        if (!mTableViewBackgroundColor.HasColorFill()) {
            const Quarn::OVStyle::Color table = NormalColourOf(
                styles.GetPartStyle(*layout, Quarn::LayoutPart::kBodyPart, false), Quarn::OVStyle::kTableBackgroundColor);
            if (!table.IsNoColor()) mTableViewBackgroundColor = table;
        }
    }
    colour = mTableViewBackgroundColor;
}

Quarn::OVStyle::Color OVDocWindow::GetTableViewBackgroundColor() {
    Quarn::OVStyle::Color colour;
    GetBodyBackgroundColor(colour);
    if (!colour.HasColorFill()) mTableViewBackgroundColor = {0.9490196f, 0.9490196f, 0.9490196f, 1.0f};
    return mTableViewBackgroundColor;
}

// The key is copied first: it may be a key of an object that reading the
// layout again replaces.
bool OVDocWindow::ReorderTableViewColumns(const Quarn::KTAbstractKey& objectKey, bool before) {
    const Quarn::KTSerialKey<9> key(objectKey);
    return ChangeTableColumns([&](Quarn::OVLayout& layout) {
        const std::vector<Quarn::LayoutObject*> was = Quarn::TableLayoutBuilder::BuildColumnIndexList(layout);
        layout.ReorderTableColumns(key, before);
        return Quarn::TableLayoutBuilder::BuildColumnIndexList(layout) != was;
    });
}

bool OVDocWindow::ResizeTableViewColumns(Quarn::Coord width, const Quarn::KTAbstractKey& objectKey) {
    const Quarn::KTSerialKey<9> key(objectKey);
    return ChangeTableColumns(
        [&](Quarn::OVLayout& layout) { return layout.ResizeTableColumns(width, key); });
}

bool OVDocWindow::ChangeTableColumns(const std::function<bool(Quarn::OVLayout&)>& change) {
    Quarn::OVLayout* layout = GetLayout();
    if (!layout || !layout->IsTableLayout()) return false;
    // Columns are the layout's: only an account that may manage layouts, on a
    // layout it may change, moves or widens them for good.
    if (!HasDesignAccess() || layout->GetLayoutAccess() != Quarn::kModifyAccess) {
        ReportError(Quarn::DBError(Quarn::DBError::kAccessDenied));
        return false;
    }
    // Changes to the layout still held only here are stored first: what the
    // columns' change stores, or leaves unstored when it changes nothing,
    // is then that change alone. A failed save has been said.
    if (layout->IsOpen() && layout->IsDirty() && SaveLayoutChanges(*this, false, true).IsError()) return false;
    // What was typed into the records is stored first, as for any change of
    // a definition; then the layout is claimed for this window.
    DBError error = GetFileUser().CommitAllWindows(false);
    if (!error.IsError() && !IsLayoutOpenForEditing()) error = OpenLayoutForEditing();
    const bool reread = !layout->IsOpen();
    if (!error.IsError() && reread) error = layout->Open();
    if (error.IsError()) {
        ReportError(error);
        return false;
    }
    CVColumnHeaderView* header = FindColumnHeaderView();
    // Reading the layout again leaves its objects unselected.
    if (header && reread) header->GetSelectedFieldList().RestoreSelection(*layout);
    std::vector<std::pair<Quarn::LayoutObject*, Quarn::CoordRect>> bounds;
    for (const auto& object : layout->GetObjectStore()) bounds.emplace_back(object.get(), object->GetBounds());
    if (!change(*layout)) return false;
    // A change that could not be stored is taken back and said: the headers
    // keep showing the columns as the layout keeps them.
    if (error = layout->Commit(); error.IsError()) {
        for (const auto& [object, rect] : bounds) object->SetBounds(rect);
        ReportError(error);
        return false;
    }
    // The layout stays open for the window, as a loaded one is.
    if (DBError reopen = layout->Open(); reopen.IsError()) SetNeedLayoutReload(true);
    if (header) header->GetSelectedFieldList().RestoreSelection(*layout);
    if (DocViewController* controller = GetDocViewController()) controller->SetNeedsUpdate(0);
    InvalidateColumnHeaders();
    RefreshWindowLayout();
    return true;
}

namespace {

constexpr uint32_t kNewRecordCommand = 50157;

void CaptureTrigger(std::unique_ptr<Quarn::TriggerAction> action) {
    if (DSScriptRuntimeBase* runtime = GetWindowScriptRuntime())
        runtime->CaptureTriggerAction(std::move(action), false);
}

} // namespace

void OVDocWindow::ClickEmptyTableRow(OVDocWindow& window, const Quarn::DBFieldSpec& field,
                                     const Quarn::KTAbstractKey& objectKey, uint64_t recordId) {
    DBError error;
    // What was typed in the record left is kept, as any click that leaves a field keeps it.
    if (Quarn::ActiveObjectBase* active = window.GetActiveObject(); active && active->IsActive())
        error = active->Exit(true);
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        CaptureTrigger(
            std::make_unique<TableViewEmptyRowClickTrigger>(field, objectKey, recordId, window.GetLayoutKey()));
        return;
    }
    if (!error.IsError()) {
        const uint32_t command = GetWindowMenuSets().MapToBaseCommand(&window, kNewRecordCommand);
        if (!window.IsCommandEnabled(command, false)) return;
        // A custom menu set that puts its own item in place of New Record runs that item instead.
        if (GetWindowMenuSets().ExecuteOverride(&window, command)) return;
        error = window.CreateRow(false, false, false, true);
        if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
            // The trigger's script decides about the record; the click's field is entered after it.
            Quarn::ViewTargetDescriptor target(window);
            target.partType = Quarn::LayoutPart::kBodyPart;
            target.objectKey = Quarn::KTSerialKey<9>(objectKey);
            target.objectKind = Quarn::LayoutObject::kFieldObject;
            target.repetition = static_cast<int16_t>(field.GetRepetition() ? field.GetRepetition() : 1);
            target.row = static_cast<int64_t>(Quarn::ActiveObjectState(window).GetRowOffset());
            CaptureTrigger(std::make_unique<AOGotoObjectTrigger>(window, target, nullptr, nullptr));
            return;
        }
    }
    if (!error.IsError()) {
        if (window.CanEnterObject(objectKey)) error = window.GotoField(window.GetFileUser(), field);
        if (!window.CanEnterObject(objectKey) || error.IsError()) {
            // A layout with nothing to enter leaves the new record shown, which is no fault.
            const int32_t next = GotoNextObjectAfter(window, objectKey);
            error = DBError(next == kNoObjectToEnter ? 0 : next);
        }
        Quarn::ActiveObjectBase* active = window.GetActiveObject();
        // A pop-up menu entered by the click opens, as a click on it opens it.
        if (!error.IsError() && active && active->GetOriginalLayoutObj() &&
            active->GetKind() == Quarn::ActiveObjectBase::kPopupMenuKind)
            active->SetFlag(Quarn::ActiveObjectBase::kOpenDropDownAtIdleFlag, true);
    }
    if (error.IsError()) ReportError(error);
}

void TableViewEmptyRowClickTrigger::PerformAction(Quarn::OVWindowModel& window) {
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    if (document && document->GetLayoutKey() == mLayoutKey)
        OVDocWindow::ClickEmptyTableRow(*document, mField, mObjectKey, mRecordId);
}

namespace {

bool ScriptHoldsInput() {
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    return runtime && (runtime->IsRunning() || runtime->IsPaused());
}

ActiveObjectView* FindActiveObjectView(const OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    return controller ? controller->GetActiveObjectView() : nullptr;
}

// A click on a row's object first makes that row's record the current one;
// the empty row has no record to go to.
Quarn::DBError GotoViewRow(const OVDocWindow& window, LayoutObjectView& view, const ViewEvent& event) {
    PartsView* row = view.GetPartsView();
    if (!row || !row->GetOwnRow() || row->GetRowOffset() == 0) return {};
    ActiveObjectView* active = FindActiveObjectView(window);
    return active ? active->GotoPartsViewRow(*row, &event) : Quarn::DBError{};
}

} // namespace

void OVDocWindow::HandleColumnHeaderEvent(IView* view, const ViewEvent& event) {
    auto* objectView = dynamic_cast<LayoutObjectView*>(view);
    if (!objectView) return;
    Quarn::RefCountedObjPtr<IView> hold(view);
    Quarn::DBFieldSpec field;
    Quarn::KTSerialKey<9> key = Quarn::LayoutObject::kNoObjectKey;
    if (event.button == ViewEvent::kLeftButton)
        if (const Quarn::LayoutObject* object = objectView->GetLayoutObject();
            object && object->GetType() == Quarn::LayoutObject::kFieldObject) {
            field = object->GetFieldSpec();
            key = object->GetKey();
        }
    const Quarn::CoordPoint point = view->ConvertPointToView(event.location, nullptr);
    if (GotoViewRow(*this, *objectView, event).IsError()) return;
    if (event.button == ViewEvent::kLeftButton) {
        field.SetRepetition(static_cast<uint16_t>(objectView->GetRepetition()));
        ClickEmptyTableRow(*this, field, key, objectView->GetRecordKey().GetValue());
    } else if (event.button == ViewEvent::kRightButton) {
        (void)ShowContextMenu(point);
    }
}

void OVDocWindow::HandleColumnHeaderMenuEvent(IView* view, const ViewEvent& event) {
    auto* objectView = dynamic_cast<LayoutObjectView*>(view);
    const Quarn::OVLayout* layout = GetLayout();
    if (!objectView || !layout) return;
    Quarn::RefCountedObjPtr<IView> hold(view);
    const Quarn::LayoutObject* object = objectView->GetLayoutObject();
    const int32_t partIndex = object ? layout->FindPart(*object) : -1;
    const Quarn::CoordPoint point = view->ConvertPointToView(event.location, nullptr);
    if (GotoViewRow(*this, *objectView, event).IsError()) return;
    if (event.button == ViewEvent::kRightButton) {
        ShowContextMenuAt(point, partIndex);
        return;
    }
    if (event.button != ViewEvent::kLeftButton || ScriptHoldsInput()) return;
    DBError error = ResolveColumnField(*objectView);
    if (!error.IsError()) {
        Quarn::DBFieldSpec field = object->GetFieldSpec();
        field.SetRepetition(static_cast<uint16_t>(objectView->GetRepetition()));
        // The field being entered is left first, what was typed kept.
        if (Quarn::ActiveObjectBase* active = GetActiveObject(); active && active->IsActive()) error = active->Exit(true);
        if (!error.IsError()) error = GotoField(GetFileUser(), field);
    }
    if (error.IsError()) ReportError(error);
}

DBError OVDocWindow::ResolveColumnField(const LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return DBError(DBError::kInvalidRequest);
    const Quarn::DBFieldSpec& field = object->GetFieldSpec();
    const Quarn::DBFieldCatalog* fields = field.GetFieldCatalog(GetFileUser());
    if (!fields || !fields->MemberExists(field.GetFieldKey())) return DBError(DBError::kDataMissing);
    return {};
}

void OVDocWindow::SetHighlightedColumnRect(const Quarn::CoordRect& rect) {
    if (rect == mHighlightedColumnRect || !CanEditTableViewFields(*this)) return;
    CVColumnHeaderView* header = FindColumnHeaderView();
    if (header && !mHighlightedColumnRect.IsEmpty()) header->NeedsDisplayInRect(mHighlightedColumnRect);
    mHighlightedColumnRect = rect;
    if (header && !rect.IsEmpty()) header->NeedsDisplayInRect(rect);
}
