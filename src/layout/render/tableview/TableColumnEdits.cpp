/*
 * Lists a table layout's columns and carries changes to them from the window's layout to the
 * stored one and back. A change starts with OpenTableLayout, edits the objects in place and ends
 * in either CommitTableLayout or AbortTableLayout. Both of these refresh the window and put its
 * column selection back.
 */
#include "layout/render/tableview/TableColumnEdits.h"

#include "docwindow/OVDocWindow.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"

#include <algorithm>
#include <cmath>

using Quarn::DBError;
using Quarn::LayoutObject;

std::vector<LayoutObject*> GetTableColumnObjects(const Quarn::OVLayout& layout, bool withHidden) {
    std::vector<LayoutObject*> columns;
    const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    if (body < 0) return columns;
    for (const auto& object : layout.GetObjectStore()) {
        // A field counts as a column by the part it lies in, so a field in a summary part is left
        // out.
        if (object->GetType() != LayoutObject::kFieldObject || layout.FindPart(*object) != body) continue;
        if (!withHidden && object->HasFlag(OVDocWindow::kHiddenInTableViewFlag)) continue;
        columns.push_back(object.get());
    }
    // The sort is stable, so columns with the same left edge keep their order in the object store.
    std::ranges::stable_sort(columns, {}, [](const LayoutObject* o) { return o->GetBounds().x.Value(); });
    return columns;
}

bool OpenTableLayout(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsTableLayout() || layout->Open().IsError()) return false;
    // The window's field selection is what the changes act on.
    window.GetTableViewFieldSelection().RestoreSelection(*layout);
    return true;
}

void AbortTableLayout(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    layout->Abort();
    (void)layout->Open();
    RestoreTableViewSelection(window);
    RefreshTableViewWindow(window);
}

DBError CommitTableLayout(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(DBError::kInvalidRequest);
    // The selection is the window's, not the layout's: it is not stored.
    for (const auto& object : layout->GetObjectStore()) object->Select(false);
    DBError error = layout->Commit();
    // A failed commit is undone as in AbortTableLayout and its own error is kept. GotoLayout's
    // error is answered only after a commit that succeeded.
    if (error.IsError()) {
        layout->Abort();
        (void)layout->Open();
    } else {
        error = window.GotoLayout(window.GetLayoutKey());
    }
    RestoreTableViewSelection(window);
    RefreshTableViewWindow(window);
    return error;
}

DBError AddFieldColumns(OVDocWindow& window, const std::vector<Quarn::DBFieldSpec>& fields) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen() || !Quarn::TableLayoutBuilder::HasTableLayout(*layout))
        return DBError(DBError::kInvalidRequest);
    // A new column looks like the last one.
    const std::vector<LayoutObject*> columns = Quarn::TableLayoutBuilder::BuildColumnIndexList(*layout);
    const LayoutObject* model = columns.empty() ? nullptr : columns.back();
    // The style is copied once before the loop, so each added column takes the look of the column
    // that was last beforehand. With no columns yet, the new ones keep the style AddColumn gave
    // them.
    const Quarn::OVStyle style = model ? model->GetOwnStyle() : Quarn::OVStyle();
    for (const Quarn::DBFieldSpec& field : fields) {
        LayoutObject* column = Quarn::TableLayoutBuilder::AddColumn(*layout, field, kNewColumnWidth);
        if (column && model && column != model) column->EditOwnStyle() = style;
    }
    layout->RebuildTableView(false);
    layout->SetDirty(true);
    return {};
}

bool CopyBodyFieldAttributes(const Quarn::OVLayout& layout, const Quarn::DBFieldSpec& field,
                             Quarn::OVStyle& attributes) {
    // Hidden columns are searched too. The attributes are written only on a match, so a caller's
    // own values survive the answer false.
    for (const LayoutObject* column : GetTableColumnObjects(layout, true)) {
        if (column->GetFieldSpec() != field) continue;
        attributes = column->GetOwnStyle();
        return true;
    }
    return false;
}

Quarn::OVStyle DefaultColumnAttributes(const OVDocWindow& window) {
    return window.GetSelectionPropMgr().GetDefaultAttrs().GetFieldObject().GetOwnStyle();
}
