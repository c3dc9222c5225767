/*
 * Lets table view edit its fields from the column headers: creating and deleting fields, renaming
 * one by typing in its title, and adding or removing summaries in the grand summary parts. A
 * schema change is committed first, and the layout is changed after it between OpenTableLayout and
 * CommitTableLayout, or AbortTableLayout when a step fails. Title editing is shared between the
 * window's active object, which holds the typed text, and its FieldEditState, which remembers the
 * field and column; the two must be opened and closed together. BeginColumnTitleEdit opens them,
 * HandleColumnHeaderKey feeds them keys, and EndColumnTitleEdit leaves through the active object,
 * while RenameFieldFromColumnTitle writes the name and resets the state.
 */
#include "layout/render/tableview/TableViewFieldEditing.h"

#include "layout/render/tableview/MenusInForce.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/window/DSActiveObjectBase.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/tableview/ColumnWidthDialog.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/FieldSchemaEdit.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "layout/render/tableview/TableColumnEdits.h"
#include "layoutmode/commands/FieldTypeChange.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "platkit/XKeyDown.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <functional>
#include <string>

#include "viewkit/ViewEvent.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

using Quarn::DataEntryView;

namespace {

// A new field is offered only while the menus in force also offer this command.
constexpr uint32_t kNewRecordCommand = 50157;

bool AnyObjectSelected(const Quarn::OVLayout& layout) {
    return std::ranges::any_of(layout.GetObjectStore(), [](const auto& object) { return object->IsSelected(); });
}

} // namespace

// The layout objects' selected flags and the window's field list describe one selection, so both
// are emptied together. With no object selected it returns early, leaving the list untouched and
// the headers without a repaint.
void ClearTableViewSelection(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !AnyObjectSelected(*layout)) return;
    for (const auto& object : layout->GetObjectStore()) object->Select(false);
    window.GetTableViewFieldSelection().ClearList();
    window.InvalidateColumnHeaders();
}

// The counterpart of ClearTableViewSelection: the field list is what survives, and the objects'
// selection is set again from it. The headers are repainted even when the window has no layout.
void RestoreTableViewSelection(OVDocWindow& window) {
    if (Quarn::OVLayout* layout = window.GetLayout()) window.GetTableViewFieldSelection().RestoreSelection(*layout);
    window.InvalidateColumnHeaders();
}

void RefreshTableViewWindow(OVDocWindow& window) {
    window.ForceViewUpdate(true, true);
    window.ReapplyZoomAndScroll();
    window.RefreshWindowLayout();
    window.InvalidateColumnHeaders();
}

bool CanEditTableViewFields(OVDocWindow& window) {
    return window.GetUserMode() == DataEntryView::kBrowseMode && window.IsTableView() &&
           window.GetFileUser().HasAccess(kTableViewEditAccess) && !window.IsKioskWindow();
}

// Asks for other rights than CanEditTableViewFields, since this adds to the schema.
// BeginColumnTitleEdit checks that other rule itself, so a field may be created here without its
// title then opening for naming.
bool CanCreateFieldFromTableView(OVDocWindow& window) {
    return window.IsTableView() && window.GetUserMode() == DataEntryView::kBrowseMode &&
           window.GetLayoutDataAccess() >= Quarn::kModifyAccess &&
           window.GetFileUser().HasAccess(Quarn::DBPrivileges::kEditPrivilege) &&
           IsCommandOfferedByMenus(kNewRecordCommand) && window.GetFileUser().HasNormalMenuAccess();
}

// Tests the flag and the access first, so a column that may not be resized has no edge to hit.
// GetColumnHeaderEdgeRects fills both rectangles, and only the edge decides.
bool IsPointOnColumnHeaderEdge(OVDocWindow& window, Quarn::CoordPoint point, const Quarn::CoordRect& column) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsResizableFlag) ||
        !window.GetFileUser().HasAccess(kTableViewEditAccess))
        return false;
    Quarn::CoordRect header, edge;
    GetColumnHeaderEdgeRects(*layout, column, header, edge);
    return edge.Contains(point);
}

// Lists the fields that could still be given a column, in the catalog's KList order. Without a
// layout or a catalog the list is empty.
std::vector<Quarn::DBFieldSpec> CollectAvailableFields(OVDocWindow& window) {
    std::vector<Quarn::DBFieldSpec> fields;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return fields;
    Quarn::OVFileUser& file = window.GetFileUser();
    const Quarn::KTSerialKey<9> occurrence = layout->GetTableAliasKey();
    // The catalog belongs to the base table, which several occurrences can share, so each key
    // found in it is paired with the layout's own occurrence to make a field specification.
    Quarn::DBFieldCatalog* catalog = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    if (!catalog) return fields;
    const int32_t body = layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    for (const Quarn::KTSerialKey<9>& key : catalog->GetOrder(Quarn::KList)) {
        const Quarn::DBFieldSpec field(occurrence, key);
        // A field counts as shown only by a visible object in the body that reaches it through the
        // layout's own occurrence. A hidden column, an object in another part, or the same field
        // through a second occurrence leaves it available.
        const bool shown = std::ranges::any_of(layout->GetObjectStore(), [&](const auto& object) {
            return object->GetType() == Quarn::LayoutObject::kFieldObject && layout->FindPart(*object) == body &&
                   !object->HasFlag(OVDocWindow::kHiddenInTableViewFlag) &&
                   object->GetFieldSpec().GetTableAliasKey() == occurrence &&
                   object->GetFieldSpec().GetFieldKey() == key;
        });
        if (!shown) fields.push_back(field);
    }
    return fields;
}

// Field editing

namespace {

constexpr int32_t kDefaultFieldNameText = 1084;
constexpr int32_t kDeleteQuestion = 4694;
// The main window's message that opens the touch keyboard.
constexpr UINT kShowTouchKeyboardMessage = 0x404;

// A paused script counts as well: it has not finished, and CreateFieldFromNewFieldColumn must not
// change the schema in the middle of it.
bool ScriptRunsOrPaused() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && (runtime->IsRunning() || runtime->IsPaused());
}

// The catalog of the base table behind the layout's occurrence, or null when there is no layout or
// no such catalog; callers must test it.
Quarn::DBFieldCatalog* LayoutFieldCatalog(OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return nullptr;
    Quarn::OVFileUser& file = window.GetFileUser();
    return file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(layout->GetTableAliasKey()));
}

/// Runs the change inside one schema edit of the window's file: committed
/// when it succeeds (or only warns that a formula must quote a name), else
/// aborted.
Quarn::DBError InSchemaEdit(OVDocWindow& window, const std::function<Quarn::DBError(Quarn::DBSchema&)>& change) {
    Quarn::DBFile* file = window.GetFileUser().GetMainFile();
    if (!file) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBSchema schema(*file);
    Quarn::DBError error = schema.Begin();
    if (error.IsError()) return error;
    error = change(schema);
    // The quoting warning must not abort: the name is accepted, so the change goes on to the
    // commit.
    if (error.IsError() && error != Quarn::DBError::kFieldNameNeedsQuoting) {
        (void)schema.Abort();
        return error;
    }
    // A failed commit takes precedence over the quoting warning. When the commit succeeds the
    // warning is still returned, so a caller that gets kFieldNameNeedsQuoting has its change in
    // the file.
    if (Quarn::DBError commit = schema.Commit(); commit.IsError()) return commit;
    return error;
}

// Looks in the catalog as it is now, because a specification held by a selection or a layout
// object can outlast its field.
bool FieldExists(OVDocWindow& window, const Quarn::DBFieldSpec& field) {
    Quarn::DBFieldCatalog* catalog = field.GetFieldCatalog(window.GetFileUser());
    return catalog && catalog->MemberExists(field.GetFieldKey());
}

} // namespace

Quarn::DBError CreateFieldFromNewFieldColumn(OVDocWindow& window) {
    // Answers no error, so a click while a script is running or paused is silently ignored.
    if (ScriptRunsOrPaused()) return {};
    // The title being typed names its field first.
    if (Quarn::DBError error = EndColumnTitleEdit(window, true); error.IsError()) return error;
    Quarn::DBFieldCatalog* catalog = LayoutFieldCatalog(window);
    if (!catalog) return Quarn::DBError(Quarn::DBError::kDataMissing);
    Quarn::KTSerialKey<9> key;
    const Quarn::unistring prefix = Quarn::DBResource::GetResourceString(329, kDefaultFieldNameText);
    // The lambda fills key by reference; it is valid only once the schema edit has succeeded,
    // which is why the error is tested before the specification is built.
    Quarn::DBError error =
        InSchemaEdit(window, [&](Quarn::DBSchema&) { return Quarn::CreateFieldWithDefaultName(*catalog, prefix, key); });
    if (error.IsError()) return error;
    const Quarn::DBFieldSpec field(window.GetLayout()->GetTableAliasKey(), key);
    // The field is already committed here. If the layout cannot be opened, or adding the column
    // fails and the layout is aborted, the field stays in the table without a column.
    if (!OpenTableLayout(window)) return {};
    if (error = AddFieldColumns(window, {field}); error.IsError()) {
        AbortTableLayout(window);
        return error;
    }
    ClearTableViewSelection(window);
    error = CommitTableLayout(window);
    if (error.IsError()) return error;
    // The new column's title is the one to name next: typing names the field.
    const std::vector<Quarn::LayoutObject*> columns = Quarn::TableLayoutBuilder::BuildColumnIndexList(*window.GetLayout());
    // The columns are listed again after the commit, so the index is that of the layout as it now
    // stands. BeginColumnTitleEdit resets the edit state, so newColumn can be set only after it
    // has succeeded.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->GetFieldSpec() == field && BeginColumnTitleEdit(window, int32_t(i)))
            window.GetFieldEditState().newColumn = true;
    return {};
}

// Whatever is being entered is left, and the file's windows commit their records, before anything
// is deleted. The first error stops the command with the fields untouched.
Quarn::DBError DeleteSelectedFieldsCommand(OVDocWindow& window) {
    if (DSActiveObjectBase* active = window.GetActiveObject())
        if (Quarn::DBError error = active->ExitNonDataEntry(); error.IsError()) return error;
    if (Quarn::DBError error = window.GetFileUser().CommitAllWindows(false); error.IsError()) return error;
    return DeleteFields(window, window.GetTableViewFieldSelection().GetFields());
}

// Takes the list by value because it is trimmed here: fields that no longer exist are dropped
// first, so the question is not asked when nothing is left to delete.
Quarn::DBError DeleteFields(OVDocWindow& window, std::vector<Quarn::DBFieldSpec> fields) {
    std::erase_if(fields, [&](const Quarn::DBFieldSpec& field) { return !FieldExists(window, field); });
    if (fields.empty()) return {};
    // Any answer but the first button becomes error 1, the cancel that the command dispatcher does
    // not report.
    if (ShowCodeAlert(Quarn::DBError(kDeleteQuestion)) != 1) return Quarn::DBError(1);
    // Keeps the confirmed list apart from the one handed to the deletion, so the columns can still
    // be matched by field afterwards, when the catalog no longer knows them.
    const std::vector<Quarn::DBFieldSpec> asked = fields;
    const Quarn::DBError error = InSchemaEdit(
        window, [&](Quarn::DBSchema&) { return Quarn::DeleteFieldsInPasses(window.GetFileUser(), fields); });
    if (error.IsError()) return error;
    // Their columns go with them.
    window.GetTableViewFieldSelection().ClearList();
    if (!OpenTableLayout(window)) return {};
    Quarn::OVLayout& layout = *window.GetLayout();
    // Keys are gathered first and removed in a second loop, since removing objects while walking
    // the store would disturb the walk. A field with two objects on the layout contributes two
    // keys, and both go, whatever part they are in.
    std::vector<Quarn::KTSerialKey<9>> gone;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            std::ranges::find(asked, object->GetFieldSpec()) != asked.end())
            gone.push_back(object->GetKey());
    for (const auto& key : gone) layout.GetObjectStore().Remove(key);
    layout.RebuildTableView(false);
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

Quarn::DBError CommitColumnHeaderFieldRename(OVDocWindow& window, const Quarn::DBFieldSpec& field,
                                             Quarn::unistring title, bool commit) {
    // Stripped before the comparison, so that typing " Name " over "Name" counts as no change and
    // opens no schema edit. An unchanged title, a cancelled one and a vanished field all answer
    // success, which lets the caller close the edit.
    StripOuterSpaces(title);
    if (!commit || !FieldExists(window, field)) return {};
    if (title == field.GetName(window.GetFileUser())) return {};
    // Made before the schema edit begins and handed to CommitSchemaAndUpdateLayouts, which uses it
    // once the rename is committed. Keep it ahead of schema.Begin().
    SchemaChangeLayoutUpdater updater(window.GetFileUser());
    Quarn::DBFile* main = window.GetFileUser().GetMainFile();
    if (!main) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBSchema schema(*main);
    Quarn::DBError error = schema.Begin();
    if (!error.IsError()) error = Quarn::RenameFieldInSchema(schema, window.GetFileUser(), field, title);
    if (error.IsError() && error != Quarn::DBError::kFieldNameNeedsQuoting) {
        (void)schema.Abort();
        // Reported here and also returned: the report tells the user, and the returned error makes
        // RenameFieldFromColumnTitle leave the edit open so the name can be corrected.
        ReportError(error);
        return error;
    }
    // Every window of the file shows the layouts again, its column headers
    // rebuilt with the new name; this one at once.
    error = CommitSchemaAndUpdateLayouts(window, schema, nullptr, updater);
    window.InvalidateColumnHeaders();
    // Objects showing the renamed field are refreshed one by one, wherever they are on the layout;
    // the layout is asked for again because the update above may have replaced it.
    if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager(); proxies && window.GetLayout())
        for (const auto& object : window.GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject && object->GetFieldSpec() == field)
                proxies->RefreshObjectData(object->GetKey());
    if (error.IsError()) ReportError(error);
    return error;
}

// Finds the next column whose title can be edited, or -1. Forwards it stops at the end, backwards
// it goes round. With entries {false, true, false, true}, forwards from 0 skips 1 and gives 2, and
// forwards from 2 meets the set entry 3, runs off the end and gives -1. With {false, true},
// backwards from 0 comes round to 0 itself.
int32_t FindAdjacentTitleColumn(const std::vector<bool>& entrySet, int32_t from, bool backwards) {
    const int32_t count = int32_t(entrySet.size());
    if (count == 0) return -1;
    int32_t at = from;
    // One round at most: a list without an empty entry ends the walk.
    for (int32_t steps = 0; steps < count; ++steps) {
        if (backwards) {
            // Going round lands on the last entry but one, since the last is the column that makes
            // a field. With four entries, backwards from 0 continues at 2. A list of one entry
            // uses 0, which keeps the index in range.
            at = at - 1;
            if (at < 0) at = count >= 2 ? count - 2 : 0;
        } else if (++at >= count) {
            return -1;
        }
        if (!entrySet[size_t(at)]) return at;
    }
    return -1;
}

// Title editing

namespace {

/// The window's columns left to right; the entry of a column without a field
/// (the one that makes a field) is set: no title of its own to name.
std::vector<bool> TitleEntriesSet(OVDocWindow& window) {
    // Positions match the indexes that BeginColumnTitleEdit takes, apart from the extra closing
    // entry. Without a layout the list is empty, and FindAdjacentTitleColumn then answers -1.
    std::vector<bool> set;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return set;
    for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(*layout))
        set.push_back(column->GetType() != Quarn::LayoutObject::kFieldObject);
    // The column that makes a field closes the list.
    set.push_back(true);
    return set;
}

void ShowEditedTitle(OVDocWindow& window) {
    window.InvalidateColumnHeaders();
}

/// The window's active object while it is a column's title being typed.
DSActiveObjectBase* EditedTitle(OVDocWindow& window) {
    DSActiveObjectBase* active = window.GetActiveObject();
    return active && active->IsActive() && active->IsColumnHeader() ? active : nullptr;
}

/// Holds the layout view's update pass off while a title is entered: a pass
/// that the entering starts waits for the next call, so that the views it
/// works on are not rebuilt under it. The guard found is put back.
class LayoutUpdateGuard {
public:
    explicit LayoutUpdateGuard(OVDocWindow& window) {
        LayoutViewController* controller = window.GetLayoutViewController();
        if (LayoutView* view = controller ? controller->GetLayoutView() : nullptr) {
            // The view is remembered by its ID, not by pointer: it may be gone when the guard
            // ends, and the destructor then finds nothing to restore.
            mViewID = view->ID();
            mWas = view->IsInUpdate();
            view->SetInUpdate(true);
        }
    }
    ~LayoutUpdateGuard() {
        if (auto* view = dynamic_cast<LayoutView*>(IView::ViewByIDIfExists(mViewID))) view->SetInUpdate(mWas);
    }
    LayoutUpdateGuard(const LayoutUpdateGuard&) = delete;
    LayoutUpdateGuard& operator=(const LayoutUpdateGuard&) = delete;

private:
    uint64_t mViewID{0};
    bool mWas{false};
};

/// The title view of the column at `columnIndex`; none while the headers do not show it.
CVColumnHeaderLayoutObjectView* FindTitleView(OVDocWindow& window, int32_t columnIndex) {
    CVColumnHeaderView* header = window.FindColumnHeaderView();
    for (size_t i = 0; header && i < header->GetCellCount(); ++i)
        if (CVColumnHeaderCellView* cell = header->GetCell(i); cell->GetColumn().index == columnIndex)
            return cell->GetTitleView();
    return nullptr;
}

/// The title being edited holds the keyboard capture: the keys go to it
/// first. Headers rebuilt while it is edited hand the capture to the new
/// title view as they make it.
void HoldKeyboardForTitle(OVDocWindow& window, int32_t columnIndex) {
    // Does nothing while the headers do not show the column.
    if (CVColumnHeaderLayoutObjectView* title = FindTitleView(window, columnIndex)) title->SetKeyboardCapture();
}

// The capture is released only when a column title holds it, so another view's capture is left
// alone.
void ReleaseKeyboardFromTitle() {
    if (auto* title = dynamic_cast<CVColumnHeaderLayoutObjectView*>(IView::GetKeyboardCapture()))
        title->ReleaseKeyboardCapture();
}

/// A window that types through the touch keyboard has it shown for the title.
void ShowTouchKeyboard(OVDocWindow& window) {
    if (!window.IsTouchKeyboardEnabled()) return;
    // Posted rather than sent, so the entry of the title is finished before the main window
    // handles it.
    if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), kShowTouchKeyboardMessage, 0, 0);
}

} // namespace

bool BeginColumnTitleEdit(OVDocWindow& window, int32_t columnIndex) {
    // The checks are a lambda because they run twice: leaving another title can rename a field and
    // reload the layout, after which the first object pointer and the column at this index must
    // not be relied on.
    const auto column = [&]() -> const Quarn::LayoutObject* {
        if (!CanEditTableViewFields(window) || !window.GetLayout()) return nullptr;
        const std::vector<Quarn::LayoutObject*> columns =
            Quarn::TableLayoutBuilder::BuildColumnIndexList(*window.GetLayout());
        if (columnIndex < 0 || size_t(columnIndex) >= columns.size() ||
            columns[size_t(columnIndex)]->GetType() != Quarn::LayoutObject::kFieldObject ||
            !FieldExists(window, columns[size_t(columnIndex)]->GetFieldSpec()))
            return nullptr;
        return columns[size_t(columnIndex)];
    };
    DSActiveObjectBase* active = window.GetActiveObject();
    const Quarn::LayoutObject* object = column();
    if (!active || !object) return false;
    // This title is already being typed. Entering it again would replace the text with the field's
    // stored name, so only the keyboard is taken back.
    if (EditedTitle(window) && active->GetObjKey() == object->GetKey()) {
        HoldKeyboardForTitle(window, columnIndex);
        return true;
    }
    // The keys go to the title: whatever is entered is left, its changes
    // kept (another title names its field, which reloads the layout).
    if (active->IsActive()) {
        // A refused exit, such as a name that the schema does not accept, keeps the earlier title
        // open, and the new one is not entered.
        if (active->Exit(true).IsError()) return false;
        object = column();
        if (!object) return false;
    }
    // Copied by value, so the name lookup and the edit state do not depend on the layout object
    // once entering has started.
    const Quarn::DBFieldSpec field = object->GetFieldSpec();
    FieldEditState& edit = window.GetFieldEditState();
    edit.Reset();
    // Holds until the function returns, so it also covers the scrolling, the repaint and the
    // keyboard capture below.
    const LayoutUpdateGuard guard(window);
    // A header scrolled sideways brings the title into sight, with the
    // document beneath it.
    if (CVColumnHeaderLayoutObjectView* title = FindTitleView(window, columnIndex))
        title->ScrollRectToVisible(title->GetBounds(), true);
    active->ResetUndo();
    // Entering and filling in the field's name must both succeed. If either fails the active
    // object is reset, and the edit state, already reset above, stays closed.
    if (active->Enter(Quarn::ActiveObjectBase::kTextKind, object->GetKey()).IsError() ||
        active->BeginPlainTextEntry(Quarn::ActiveObjectBase::kTableViewOwner, field.GetName(window.GetFileUser()))
            .IsError()) {
        active->ResetState();
        return false;
    }
    // Set only now that the title is entered: RenameFieldFromColumnTitle and HandleColumnHeaderKey
    // take editOpen as the sign that field and columnIndex are valid.
    edit.editOpen = true;
    edit.field = field;
    edit.columnIndex = columnIndex;
    ShowEditedTitle(window);
    HoldKeyboardForTitle(window, columnIndex);
    ShowTouchKeyboard(window);
    return true;
}

// Does the renaming for a title that is being left. An error returns before the reset, so the
// field, the column and the keyboard capture stay as they were. With commit false nothing is
// renamed, but the edit is closed all the same.
Quarn::DBError RenameFieldFromColumnTitle(OVDocWindow& window, bool commit) {
    const DSActiveObjectBase* active = EditedTitle(window);
    FieldEditState& edit = window.GetFieldEditState();
    if (!active || !edit.editOpen) return {};
    if (Quarn::DBError error = CommitColumnHeaderFieldRename(window, edit.field, active->GetTextObj(), commit);
        error.IsError())
        return error;
    edit.Reset();
    ReleaseKeyboardFromTitle();
    return {};
}

Quarn::DBError EndColumnTitleEdit(OVDocWindow& window, bool commit) {
    FieldEditState& edit = window.GetFieldEditState();
    DSActiveObjectBase* active = EditedTitle(window);
    if (!active) {
        // Nothing is typed any more: an edit left open goes.
        if (edit.editOpen) {
            edit.Reset();
            ReleaseKeyboardFromTitle();
            ShowEditedTitle(window);
        }
        return {};
    }
    // The active object renames the field as it leaves the title; a refused
    // name keeps it there.
    return active->Exit(commit);
}

// True means that the key was used up here; false lets it go on to its usual handling, as when no
// title is being edited.
bool HandleColumnHeaderKey(OVDocWindow& window, const ViewEvent& event) {
    FieldEditState& edit = window.GetFieldEditState();
    if (!edit.editOpen) return false;
    DSActiveObjectBase* active = EditedTitle(window);
    if (!active || !window.IsTableView() || window.GetUserMode() != DataEntryView::kBrowseMode) {
        // The title is no longer typed, or the table is gone from the window:
        // the edit goes with it, renaming nothing.
        if (active) (void)active->Exit(false);
        edit.Reset();
        ReleaseKeyboardFromTitle();
        return false;
    }
    switch (XGetKeyDownType(event)) {
    case kKeyEscape:
    case kKeyEnter:
    case kKeyReturn: {
        const bool commit = XGetKeyDownType(event) != kKeyEscape;
        // Escape leaves without renaming; Enter and Return rename. When the name is refused the
        // key is still used up and the title stays open, so the selection is not restored.
        if (EndColumnTitleEdit(window, commit).IsError()) return true;
        RestoreTableViewSelection(window);
        return true;
    }
    case kKeyTab: {
        // Read before the edit ends, because RenameFieldFromColumnTitle resets the state that
        // holds it.
        const int32_t from = edit.columnIndex;
        if (EndColumnTitleEdit(window, true).IsError()) return true;
        const int32_t next = FindAdjacentTitleColumn(TitleEntriesSet(window), from, event.modifiers & ViewEvent::kShift);
        // Tab on the last title gives -1: its name is kept, editing ends and no other title opens.
        // Shift-Tab on the first title goes on to the last field column.
        if (next >= 0) {
            ClearTableViewSelection(window);
            (void)BeginColumnTitleEdit(window, next);
        }
        return true;
    }
    default:
        // The title's text takes every other key as a field's text does;
        // keys it has no use for are swallowed.
        const uint64_t before = active->GetTextSequence();
        (void)active->HandleKey(event);
        // The key may have ended the entry, so the title is asked for again before the active
        // object's text is compared. A key that changed no text causes no repaint.
        if (EditedTitle(window) == active && active->GetTextSequence() != before) ShowEditedTitle(window);
        return true;
    }
}

// Summary fields

namespace {

// The names of the functions lie in a row from this text, in the order of the function numbers:
// function 2 takes text 1104.
constexpr int32_t kFirstFunctionNameText = 1102;
constexpr size_t kSummaryNameRoom = 97;

// Points into the selection's own list, so it holds only as long as that list is unchanged; null
// when nothing is selected.
const Quarn::DBFieldSpec* FirstSelected(OVDocWindow& window) {
    const auto& fields = window.GetTableViewFieldSelection().GetFields();
    return fields.empty() ? nullptr : &fields.front();
}

} // namespace

// The first kSummaryFieldPlaces entries are indexed by function, and an empty specification marks
// a function without a summary yet. Others are appended: if two summaries of the field have
// function 2, the first goes to entry 2 and the second to entry kSummaryFieldPlaces. The place
// given to the grand summary commands is an index into this list.
std::vector<Quarn::DBFieldSpec> CollectSummaryFields(OVDocWindow& window, const Quarn::DBFieldSpec& field) {
    std::vector<Quarn::DBFieldSpec> list(kSummaryFieldPlaces);
    Quarn::DBFieldCatalog* catalog = field.GetFieldCatalog(window.GetFileUser());
    if (!catalog) return list;
    using Def = Quarn::DBField::SummaryDef;
    for (const Quarn::KTSerialKey<9>& key : catalog->GetSummaryFieldList()) {
        Def def;
        if (Quarn::DBField(*catalog, key).GetSummaryDef(def).IsError()) continue;
        // Only the field keys are compared. CreateSummaryField stores its source field without an
        // occurrence, so comparing whole specifications would miss the summaries it makes.
        if (def.GetField().GetFieldKey() != field.GetFieldKey()) continue;
        const Quarn::DBFieldSpec summary(field.GetTableAliasKey(), key);
        const int32_t function = Def::GetSubTotalFunctionFromSummaryInfo(def.GetSummaryType(), def.GetFlags());
        if (function >= 0 && size_t(function) < kSummaryFieldPlaces && list[size_t(function)] == Quarn::DBFieldSpec())
            list[size_t(function)] = summary;
        else
            list.push_back(summary);
    }
    return list;
}

// AddSummaryToGrandSummary runs this inside InSchemaEdit, so a failure here also aborts the schema
// edit. The result in created is written only on success.
Quarn::DBError CreateSummaryField(OVDocWindow& window, const Quarn::DBFieldSpec& field, int32_t function,
                                  Quarn::DBFieldSpec& created) {
    using Def = Quarn::DBField::SummaryDef;
    int32_t type = 0;
    uint8_t flags = 0;
    if (!Def::GetSummaryInfoFromSubTotalFunction(function, type, flags))
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBFieldCatalog* catalog = field.GetFieldCatalog(window.GetFileUser());
    if (!catalog || !catalog->MemberExists(field.GetFieldKey())) return Quarn::DBError(Quarn::DBError::kDataMissing);
    const Quarn::DBField source(*catalog, field.GetFieldKey());
    // The function's name after the field's, the whole cut to its room.
    Quarn::unistring name = source.GetName() + u" " +
                            Quarn::DBResource::GetResourceString(329, kFirstFunctionNameText + function);
    if (name.size() > kSummaryNameRoom) name.resize(kSummaryNameRoom);
    Quarn::DBField summary(*catalog, Quarn::KUnknown);
    Quarn::DBError error = summary.Create(name, Quarn::DBField::kFieldTypeSummary);
    // A taken name is tried once more in a unique form; if none can be made, the original error
    // stands and the summary is aborted below.
    if (error == Quarn::DBError::kFieldNameInUse) {
        const Quarn::unistring unique = catalog->MakeUniqueName(name, Quarn::KUnknown, Quarn::DBCatalog::kMaxNameLength);
        error = unique.empty() ? Quarn::DBError(Quarn::DBError::kFieldNameInUse)
                               : summary.Create(unique, Quarn::DBField::kFieldTypeSummary);
    }
    // The quoting warning counts as created. Its value is then overwritten by the result of the
    // next step, so it does not reach the caller or stop the commit.
    if (!error.IsError() || error == Quarn::DBError::kFieldNameNeedsQuoting) {
        // A summary keeps the data type of what it summarises.
        error = summary.SetFieldType(Quarn::DBField::kFieldTypeSummary);
        if (!error.IsError()) error = summary.SetDataType(source.GetDataType());
        Def def;
        def.SetSummaryType(type);
        def.SetFlags(flags);
        def.SetField(Quarn::DBFieldSpec(Quarn::KTSerialKey<9>(), field.GetFieldKey()));
        if (!error.IsError()) error = summary.SetSummaryDef(def);
        if (!error.IsError()) error = summary.Commit();
    }
    // From here on one failed step skips the rest, and the half-made field is withdrawn.
    if (error.IsError()) {
        summary.Abort();
        return error;
    }
    created = Quarn::DBFieldSpec(field.GetTableAliasKey(), summary.GetKey());
    return {};
}

Quarn::DBError AddSummaryToGrandSummary(OVDocWindow& window, bool leading, uint32_t place) {
    const Quarn::DBFieldSpec* selected = FirstSelected(window);
    if (!selected) return {};
    // Copied, so the work below does not depend on the selection's list staying as it is.
    const Quarn::DBFieldSpec field = *selected;
    std::vector<Quarn::DBFieldSpec> list = CollectSummaryFields(window, field);
    // A summary is created only for a function's place that is still empty; one that exists is
    // reused. The schema edit is committed before the layout is opened, so the new field remains
    // even if placing it fails.
    if (place < Quarn::DBField::SummaryDef::kSubTotalFunctionCount && list[place] == Quarn::DBFieldSpec()) {
        Quarn::DBFieldSpec created;
        const Quarn::DBError error = InSchemaEdit(
            window, [&](Quarn::DBSchema&) { return CreateSummaryField(window, field, int32_t(place), created); });
        if (error.IsError()) return error;
        list[place] = created;
    }
    // Covers a place beyond the list and an empty one that no function could fill: nothing is
    // added, and no error is given.
    if (place >= list.size() || list[place] == Quarn::DBFieldSpec()) return {};
    if (!OpenTableLayout(window)) return {};
    const int32_t type = leading ? Quarn::LayoutPart::kLeadingGrandSummaryPart : Quarn::LayoutPart::kTrailingGrandSummaryPart;
    Quarn::OVLayout& layout = *window.GetLayout();
    Quarn::LayoutObject* object = Quarn::TableLayoutBuilder::AddSummaryField(layout, type, list[place], field);
    if (!object) {
        AbortTableLayout(window);
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

// Takes the summary off the grand summary part only. No schema edit is made, so the summary field
// stays in the table and can be added again from the same place.
Quarn::DBError RemoveSummaryFromGrandSummary(OVDocWindow& window, bool leading, uint32_t place) {
    const Quarn::DBFieldSpec* selected = FirstSelected(window);
    if (!selected) return {};
    const std::vector<Quarn::DBFieldSpec> list = CollectSummaryFields(window, *selected);
    if (place >= list.size() || list[place] == Quarn::DBFieldSpec()) return {};
    if (!OpenTableLayout(window)) return {};
    const int32_t type = leading ? Quarn::LayoutPart::kLeadingGrandSummaryPart : Quarn::LayoutPart::kTrailingGrandSummaryPart;
    Quarn::OVLayout& layout = *window.GetLayout();
    // Finding nothing to remove is no error: the layout is aborted unchanged. Adding, by contrast,
    // answers kInvalidRequest when no object is made.
    if (!Quarn::TableLayoutBuilder::RemoveSummaryField(layout, type, list[place])) {
        AbortTableLayout(window);
        return {};
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}
