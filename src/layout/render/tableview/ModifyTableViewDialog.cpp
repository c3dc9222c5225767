/*
 * Runs the dialog that shows, hides, reorders, adds and removes table-view columns. Edits go
 * straight into the window's layout while the dialog is open; OK commits them and Cancel aborts
 * them. The list data keeps only the columns' keys and looks up the object for each question, so
 * the layout remains the one source of truth. A successful edit ends in Rebuild, which refreshes
 * the window, reads the keys again and lets names show.
 */
#include "layout/render/tableview/ModifyTableViewDialog.h"

#include "definitions/SpecifyFieldDialog.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/tableview/ColumnWidthDialog.h"
#include "layout/render/tableview/TableColumnEdits.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "platkit/XKeyDown.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/BusyCursor.h"
#include "viewkit/ViewEvent.h"
#include "win/WinToolTip.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>

using Quarn::DBFieldSpec;
using Quarn::LayoutObject;
using Quarn::unistring;
using ListData = CModifyTableViewDlog::OVTableViewListData;

namespace {

constexpr UINT kSelectionChanged = 1;
constexpr int32_t kNoImage = -2;
constexpr int32_t kTexts = 329, kAddTip = 2021, kRemoveTip = 2022;
// The module's pictures of a plus and a minus.
constexpr uint32_t kAddImage = 1570, kRemoveImage = 1571;

} // namespace

ListData::OVTableViewListData(OVDocWindow& window) : mWindow(window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    mReorderable = layout && layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsMovableFlag);
    BuildColumnList();
    // Paired with the removal in the destructor; without that the registry would keep a pointer to
    // a dead object.
    GetCatalogChangeListenerRegistry().Add(this);
}

ListData::~OVTableViewListData() {
    GetCatalogChangeListenerRegistry().Remove(this);
}

void ListData::OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey&, const Quarn::KTAbstractKey&) {
    // Only marks the names as stale. GetItemText then returns blanks until the next Rebuild, so no
    // name is looked up in the changed catalog meanwhile.
    if (&fileUser == static_cast<Quarn::DBFileUser*>(&mWindow.GetFileUser())) mNamesValid = false;
}

void ListData::BuildColumnList() {
    mColumns.clear();
    if (const Quarn::OVLayout* layout = mWindow.GetLayout())
        for (const LayoutObject* object : GetTableColumnObjects(*layout, true)) mColumns.push_back(object->GetKey());
    SetItemCount(int32_t(mColumns.size()));
}

LayoutObject* ListData::GetObject(int32_t row) const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (!layout || row < 0 || size_t(row) >= mColumns.size()) return nullptr;
    return layout->GetObjectStore().Get(mColumns[size_t(row)]);
}

bool ListData::IsUserAdded(int32_t row) const {
    const LayoutObject* object = GetObject(row);
    return object && object->HasFlag(kUserAddedColumnFlag);
}

unistring ListData::GetItemText(int32_t row, int32_t subItem) const {
    const LayoutObject* object = GetObject(row);
    if (!mNamesValid || !object || (subItem != 0 && subItem != kNameColumn)) return {};
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const DBFieldSpec& field = object->GetFieldSpec();
    // Fields of the layout's own table go by their plain name; those of other tables are
    // qualified.
    const bool own = layout && field.GetTableAliasKey() == layout->GetTableAliasKey();
    return field.GetName(mWindow.GetFileUser(), own ? DBFieldSpec::kNameField : DBFieldSpec::kNameQualified);
}

int32_t ListData::GetItemImage(int32_t row, int32_t subItem) const {
    if (subItem == kImageColumn) return mReorderable ? 0 : kNoImage;
    // The picture numbers shift with mReorderable: the image column takes 0 when columns can move,
    // which puts this picture at 1; otherwise it is 0. User-added columns show none.
    if (subItem == kNameColumn) return IsUserAdded(row) ? kNoImage : (mReorderable ? 1 : 0);
    return kNoImage;
}

bool ListData::GetCheck(int32_t row) const {
    const LayoutObject* object = GetObject(row);
    return object && !object->HasFlag(OVDocWindow::kHiddenInTableViewFlag);
}

void ListData::SetCheck(int32_t row, bool checked) {
    LayoutObject* object = GetObject(row);
    // Setting the state a row already has stops here, so it does not make the layout dirty.
    if (!object || GetCheck(row) == checked) return;
    object->SetFlag(OVDocWindow::kHiddenInTableViewFlag, !checked);
    // A column that is being hidden must not stay selected where the user cannot see it.
    if (!checked) object->Select(false);
    mWindow.GetLayout()->RebuildTableView(false);
    mWindow.GetLayout()->SetDirty(true);
    Rebuild();
}

bool ListData::MoveItem(int32_t from, int32_t to) {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    const LayoutObject* moved = GetObject(from);
    const LayoutObject* target = GetObject(to);
    if (!layout || !moved || !target || from == to) return false;
    // Places among the shown columns: a hidden one keeps its own.
    const std::vector<LayoutObject*> columns = Quarn::TableLayoutBuilder::BuildColumnIndexList(*layout);
    // Turns a list row into a place among the shown columns. With rows A, B (hidden) and C, moving
    // row 2 to row 0 is a move from place 1 to place 0.
    const auto at = [&](const LayoutObject* object) {
        return int32_t(std::ranges::find(columns, object) - columns.begin());
    };
    if (!Quarn::TableLayoutBuilder::MoveColumn(*layout, at(moved), at(target))) return false;
    layout->RebuildTableView(false);
    layout->SetDirty(true);
    mChanged = true;
    Rebuild();
    return true;
}

void ListData::AddColumns(const std::vector<DBFieldSpec>& fields) {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || fields.empty()) return;
    // New objects are taken to be those past the old count: with 7 before and two added, indexes 7
    // and 8 get the flag. This relies on the store appending at its end.
    const size_t before = layout->GetObjectStore().GetCount();
    if (Quarn::DBError error = AddFieldColumns(mWindow, fields); error.IsError()) return ReportError(error);
    for (size_t i = before; i < layout->GetObjectStore().GetCount(); ++i)
        layout->GetObjectStore().GetAt(i)->SetFlag(kUserAddedColumnFlag, true);
    Rebuild();
}

// Returns the topmost row removed, or -1 when none was. With rows 1, 3 and 4 selected and 3 not
// user-added, it removes 4, skips 3, removes 1 and returns 1.
int32_t ListData::RemoveSelected(CWinListCtrl& list) {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return -1;
    // The selection is gathered first because the loop below changes it.
    std::vector<int32_t> rows;
    for (int32_t row = list.GetNextSelection(-1); row >= 0; row = list.GetNextSelection(row)) rows.push_back(row);
    int32_t first = -1;
    // From the last row up: removing a row moves the rows after it, never those before.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int32_t row = *it;
        // Rows that stay are deselected too; the dialog looks for an empty selection afterwards
        // before it picks a new row.
        list.SelectItem(row, false, true);
        if (!IsUserAdded(row)) continue;
        // Copied before the erase, which shifts or destroys the element. The key list, the store
        // and the list's rows shrink together so that row numbers keep matching.
        const Quarn::KTSerialKey<9> key = mColumns[size_t(row)];
        mColumns.erase(mColumns.begin() + row);
        layout->GetObjectStore().Remove(key);
        DeleteItem(row);
        first = row;
    }
    if (first >= 0) {
        layout->SetDirty(true);
        Rebuild();
    }
    return first;
}

void ListData::Rebuild() {
    RefreshTableViewWindow(mWindow);
    BuildColumnList();
    mNamesValid = true;
}

CModifyTableViewDlog::CModifyTableViewDlog(OVDocWindow& window, bool openAdd)
    : COVDialog(kTemplate), mWindow(window), mOpenAdd(openAdd),
      mListData(std::make_unique<OVTableViewListData>(window)),
      mListCtrl(std::make_unique<CWinListCtrl>(mListData.get())) {
    if (Quarn::OVLayout* layout = window.GetLayout()) (void)layout->Open();
    mListCtrl->SetColumnWidths({20, 20, 0});
}

CModifyTableViewDlog::~CModifyTableViewDlog() {
    StopOpenAddTimer();
    // The control was given a bare pointer to mListData, so it goes first.
    mListCtrl.reset();
}

BEGIN_MESSAGE_MAP(CModifyTableViewDlog, COVDialog)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CModifyTableViewDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    AttachListCtrl(*this, kListItem, *mListCtrl);
    for (const auto& [item, tip] : {std::pair{kAddItem, kAddTip}, std::pair{kRemoveItem, kRemoveTip}})
        if (HWND button = ::GetDlgItem(m_hWnd, item))
            Win::AddToolTip(button, Quarn::DBResource::GetResourceString(kTexts, tip));
    // Add and remove show their signs as pictures on the buttons' faces.
    for (const auto& [item, image] : {std::pair{kAddItem, kAddImage}, std::pair{kRemoveItem, kRemoveImage}})
        if (CWXTransparentButton* button = AttachTransparentButton(*this, item)) button->SetBitmap(image);
    UpdateRemoveButton();
    // The fields are asked for once the dialog shows, not while it opens.
    if (mOpenAdd) mOpenAddTimer = SetTimer(kOpenAddTimer, kOpenAddDelayMs) != 0;
    return result;
}

// Called from the timer, from OnDestroy and from the destructor, so it has to bear repeated calls
// and a window that is already gone.
void CModifyTableViewDlog::StopOpenAddTimer() {
    if (mOpenAddTimer && m_hWnd) KillTimer(kOpenAddTimer);
    mOpenAddTimer = false;
}

void CModifyTableViewDlog::OnTimer(UINT_PTR id) {
    if (id != kOpenAddTimer) {
        Default();
        return;
    }
    // Stopped before the fields are asked for: AddFields runs a modal dialog whose message loop
    // would deliver the timer again and open a second one.
    StopOpenAddTimer();
    AddFields();
}

void CModifyTableViewDlog::OnDestroy() {
    StopOpenAddTimer();
    // A window gets WM_DESTROY before its children are destroyed, so the buttons can still be
    // found here.
    for (int item : {kAddItem, kRemoveItem})
        if (HWND button = ::GetDlgItem(m_hWnd, item)) Win::RemoveToolTip(button);
    Default();
}

LRESULT CModifyTableViewDlog::OnNotifyMessage(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->idFrom != UINT_PTR(kListItem)) return Default();
    if (header->code == kListRebuildNotification) {
        mListData->Rebuild();
        return 0;
    }
    if (header->code == kXListKeyDownNotification) {
        // The notification carries just a key code, so it is wrapped as a key-down event for
        // XGetKeyDownType to sort. Forward delete, backspace and clear all remove.
        ViewEvent key;
        key.kind = ViewEvent::Kind::KeyDown;
        key.virtualKey = reinterpret_cast<const XListKeyDownNotify*>(lParam)->virtualKey;
        const XKeyDownType kind = XGetKeyDownType(key);
        if (kind == kKeyForwardDelete || kind == kKeyBackspace || kind == kKeyClear) RemoveSelected();
        return 0;
    }
    return Default();
}

// One user-added row in the selection is enough to enable the button; ListData::RemoveSelected
// passes over the others.
void CModifyTableViewDlog::UpdateRemoveButton() {
    bool userAdded = false;
    for (int32_t row = mListCtrl->GetNextSelection(-1); row >= 0; row = mListCtrl->GetNextSelection(row))
        userAdded = userAdded || mListData->IsUserAdded(row);
    if (m_hWnd) EnableAndRedraw(GetDlgItem(kRemoveItem), userAdded);
}

void CModifyTableViewDlog::AddFields() {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return;
    DBFieldSpec fieldRef(layout->GetTableAliasKey(), Quarn::KTSerialKey<9>());
    CSpecifyFieldDialog dialog(fieldRef, mWindow.GetFileUser(), false, false, {}, layout->GetTableAliasKey(), true);
    // Cancelling rebuilds as well: a catalog change made while the dialog was up leaves the names
    // blank until then.
    if (dialog.DoModal() == IDOK && dialog.IsFieldChosen())
        mListData->AddColumns(dialog.GetChosenSpecs());
    else
        mListData->Rebuild();
}

void CModifyTableViewDlog::RemoveSelected() {
    if (mListCtrl->GetSelectedCount() == 0) return;
    SetCursorKind(kWaitCursor);
    const int32_t first = mListData->RemoveSelected(*mListCtrl);
    const int32_t count = mListCtrl->GetItemCount();
    // Selects the row that moved into the gap, or the last one: removing row 4 of five gives first
    // 4 and count 4, so row 3 is chosen. When nothing was removed, first is -1 and no row is
    // picked.
    if (first >= 0 && count > 0 && mListCtrl->GetSelectedCount() == 0)
        mListCtrl->SelectItem(std::min(first, count - 1));
    if (m_hWnd)
        if (HWND list = ::GetDlgItem(m_hWnd, kListItem)) ::SetFocus(list);
    // Comes after the new selection, which decides the button's state.
    UpdateRemoveButton();
    SetCursorKind(kArrowCursor);
}

BOOL CModifyTableViewDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kAddItem:
        AddFields();
        return TRUE;
    case kRemoveItem:
        RemoveSelected();
        return TRUE;
    case kListItem:
        if (HIWORD(wParam) == kSelectionChanged) UpdateRemoveButton();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CModifyTableViewDlog::OnOK() {
    // On a failed commit the base OnOK is not reached, so the dialog stays open and the user can
    // try again or cancel.
    if (Quarn::DBError error = CommitTableLayout(mWindow); error.IsError()) return ReportError(error);
    COVDialog::OnOK();
}

void CModifyTableViewDlog::OnCancel() {
    // Whether anything changed is read before the changes are thrown away:
    // afterwards the layout is clean whatever happened.
    Quarn::OVLayout* layout = mWindow.GetLayout();
    const bool dirty = layout && layout->IsDirty();
    COVDialog::OnCancel();
    if (!layout) return;
    // Open follows the abort at once, so the window is not left with a closed layout.
    layout->Abort();
    (void)layout->Open();
    // Without changes the window already shows the right state, and the selection and display are
    // left alone.
    if (dirty) {
        RestoreTableViewSelection(mWindow);
        RefreshTableViewWindow(mWindow);
    }
}
