/*
 * Lets the user choose a script of a file from a list with folders and, when editing is allowed,
 * make, delete, duplicate and rename entries in place. The dialog owns the model, which makes the
 * catalog changes and hands failures back as DBError values for the dialog to show. After a change
 * the handlers reload the list, set the selection and call ListChanged, in that order, so that the
 * folder pop-up and the buttons follow the new rows. OnOK writes the chosen key through the
 * model's reference, and RunScriptPicker copies it to its caller after IDOK.
 */
#include "ui/dialogs/lists/ScriptPicker.h"

#include "dbcore/M_DBCustomList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/UniqueNames.h"
#include "win/WinToolTip.h"

using namespace Quarn;

namespace {
constexpr int32_t kScriptPickerTexts = 329;
constexpr int32_t kNewScriptText = 324, kNewFolderText = 1944;
constexpr UINT kScriptRowPicked = 1;
/// Opening a script for editing is not offered here.
constexpr int32_t kNoEditingAccess = 9;
/// The tips of the search field and of the new and delete buttons.
constexpr int32_t kSearchTip = 1928, kNewTip = 1930, kDeleteTip = 1938;
} // namespace

// ---- ScriptPickerModel -------------------------------------------------------------------

ScriptPickerModel::ScriptPickerModel(OVFileUser& fileUser, KTSerialKey<9>& scriptKey, bool editingAllowed)
    : ManageFoldersModel(fileUser.GetScriptCatalog()), mFileUser(fileUser), mScriptKey(scriptKey),
      mEditingAllowed(editingAllowed) {}

OVScriptCatalog& ScriptPickerModel::GetScriptCatalog() const {
    return mFileUser.GetScriptCatalog();
}

DBError ScriptPickerModel::CreateScript(int32_t shift, KTSerialKey<9>& key) {
    OVScriptCatalog& scripts = GetScriptCatalog();
    const unistring name =
        scripts.MakeUniqueName(XGetResString(kScriptPickerTexts, kNewScriptText), KUnknown);
    if (name.empty()) return DBError(DBError::kNameInUse);
    // The shift count applies to what is created while it is set, so it goes back to 0 below
    // whether the script was made or not; left standing, it would misplace later entries.
    M_DBCustomList(&scripts).SetNewItemShiftCount(shift);
    OVScript script(scripts);
    // Commit runs only after a successful Create, and a failed Create is aborted; neither path
    // returns before the shift count is reset.
    DBError error = script.Create(name);
    if (!error.IsError())
        error = script.Commit();
    else
        script.Abort();
    M_DBCustomList(&scripts).SetNewItemShiftCount(0);
    if (error.IsError()) return error;
    key = KTSerialKey<9>(script.GetKey());
    mScriptCreated = true;
    return {};
}

DBError ScriptPickerModel::CreateFolder(int32_t shift, KTSerialKey<9>& key) {
    OVScriptCatalog& scripts = GetScriptCatalog();
    const unistring name = XGetResString(kScriptPickerTexts, kNewFolderText);
    M_DBCustomList custom(&scripts);
    // Both markers go to the same place: the end marker right after the begin marker.
    KTSerialKey<9> begin, end;
    // With shift -1 and the entries A, B, the begin marker lands between them; the end marker,
    // again one back from the end, falls right behind it: A, begin, end, B.
    custom.SetNewItemShiftCount(shift);
    DBError error = scripts.CreateMember(name, begin, 0, DBCatalog::kFolderBegin);
    if (!error.IsError()) {
        custom.SetNewItemShiftCount(shift);
        error = scripts.CreateMember(name, end, 0, DBCatalog::kFolderEnd);
        // A begin marker without its end would swallow what follows it.
        if (error.IsError()) scripts.DeleteMember(begin);
    }
    custom.SetNewItemShiftCount(0);
    if (error.IsError()) return error;
    key = begin;
    return {};
}

DBError ScriptPickerModel::DeleteConfirmation(const std::vector<KTSerialKey<9>>& keys) const {
    const DBCatalog& catalog = GetCatalog();
    int64_t count = 0;
    bool folder = false;
    for (const KTSerialKey<9>& key : keys) {
        // End markers are no entries to the user. For the keys begin, script, script, end the
        // count is 3, and the begin marker picks the folder wording.
        if (catalog.MemberIsFolderEnd(key)) continue;
        ++count;
        folder = folder || catalog.MemberIsFolderBegin(key);
    }
    DBError question(kDeleteQuestion);
    question.AttachCounts(folder ? kDeleteWithFolderText : kDeleteMembersText, count);
    return question;
}

DBError ScriptPickerModel::OpenOrRename(const KTAbstractKey& key) {
    if (!IsFolder(key)) {
        mScriptCreated = false;
        return DBError(kNoEditingAccess);
    }
    KTSerialKey<9> begin(key);
    DBCatalog& catalog = GetCatalog();
    unistring name = catalog.GetMemberName(begin);
    CRequestNewNameDlog dialog(static_cast<uint16_t>(DBCatalog::kMaxNameLength), name);
    // Cancelling counts as success: the caller gets no error to report and the name stays.
    if (dialog.DoModal() != IDOK) return {};
    return RenameFolder(begin, name);
}

// ---- ScriptPickerDialogWin ---------------------------------------------------------------

ScriptPickerDialogWin::ScriptPickerDialogWin(std::unique_ptr<ScriptPickerModel> model)
    : ScriptPickerDialogWin(kTemplate, std::move(model)) {}

ScriptPickerDialogWin::ScriptPickerDialogWin(UINT templateId, std::unique_ptr<ScriptPickerModel> model)
    : FolderPickerDialog(templateId, {kFolderPopup, kScriptList, kSearchField, kSearchIcon}),
      mModel(std::move(model)) {}

// Two conditions with different looks: without the model's permission OnInitDialog hides the
// editing buttons, while a read-only file leaves them visible but disabled.
bool ScriptPickerDialogWin::CanEdit() const {
    return mModel->IsEditingAllowed() && !mModel->GetFileUser().IsReadOnly();
}

ScriptPickerDialogWin::~ScriptPickerDialogWin() = default;

BOOL ScriptPickerDialogWin::OnInitDialog() {
    COVDialog::OnInitDialog();
    if (!SetUpList(std::make_unique<OVScriptsListData>(&mModel->GetScriptCatalog(), nullptr, true))) {
        // Ends as a cancel, so RunScriptPicker answers false and the caller's key stays as it was.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    GetListCtrl().SetColumnWidths({0});
    GetListCtrl().SetColumnSubItems({2});
    if (!mModel->IsEditingAllowed())
        for (int id : {kNewButton, kNewFolderButton, kDeleteButton, kEditCommand, kDuplicateCommand, kMenuButton})
            ShowCtl(id, false);
    for (const auto& [id, tip] : {std::pair{int(kSearchField), kSearchTip}, std::pair{int(kNewButton), kNewTip},
                                  std::pair{int(kDeleteButton), kDeleteTip}})
        if (HWND item = ::GetDlgItem(m_hWnd, id)) Win::AddToolTip(item, XGetResString(kScriptPickerTexts, tip));
    // The selection has to stand before UpdateButtons, which reads it to enable Delete, Edit and
    // Duplicate.
    Preselect(mModel->GetScriptKey());
    UpdateButtons();
    GotoDlgCtrl(kFolderPopup);
    // FALSE tells Windows that the focus is already set; TRUE would move it off the folder pop-up
    // to the control the dialog manager picks.
    return FALSE;
}

void ScriptPickerDialogWin::UpdateButtons() {
    UpdateOK();
    // OK is kept up to date in either case; the rest concerns buttons that are hidden without
    // editing.
    if (!mModel->IsEditingAllowed()) return;
    const KTSerialKey<9> selected = GetSelectedKey();
    const bool any = selected != KUnknown;
    const bool writable = CanEdit();
    EnableCtl(kNewButton, writable);
    EnableCtl(kNewFolderButton, writable);
    EnableCtl(kMenuButton, writable);
    EnableCtl(kDeleteButton, writable && any);
    // Only a folder's name is edited here.
    EnableCtl(kEditCommand, writable && any && GetListData().GetCatalog()->MemberIsFolderBegin(selected));
    EnableCtl(kDuplicateCommand, writable && any && !mModel->IsFolder(selected));
}

void ScriptPickerDialogWin::ListChanged() {
    FillFolderPopup();
    UpdateButtons();
}

BOOL ScriptPickerDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT item = LOWORD(wParam), code = HIWORD(wParam);
    // Its shortcut (a command without a notification) takes the keyboard to the folder pop-up.
    if (item == kFolderPopup && code == 0 && lParam == 0) {
        GotoDlgCtrl(kFolderPopup);
        return TRUE;
    }
    if (HandleListCommand(item, code)) {
        UpdateButtons();
        return TRUE;
    }
    switch (item) {
    case kScriptList:
        if (code == kScriptRowPicked) UpdateButtons();
        return TRUE;
    case kNewButton:
        OnNew(false);
        return TRUE;
    case kNewFolderButton:
        OnNew(true);
        return TRUE;
    case kDeleteButton:
        OnDelete();
        return TRUE;
    case kEditCommand:
        OnEdit();
        return TRUE;
    case kDuplicateCommand:
        OnDuplicate();
        return TRUE;
    case kMenuButton:
        OnMenu();
        return TRUE;
    default:
        return FolderPickerDialog::OnCommand(wParam, lParam);
    }
}

LRESULT ScriptPickerDialogWin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, kScriptList)) {
        // A key press of the list that arrives here is answered with 0 whatever the key; only a
        // delete key does something.
        if (IsListDeleteKey(*key)) OnDelete();
        return 0;
    }
    return FolderPickerDialog::WindowProc(message, wParam, lParam);
}

void ScriptPickerDialogWin::OnNew(bool folder) {
    if (!CanEdit()) return;
    GotoDlgCtrl(kScriptList);
    KTSerialKey<9> key;
    // Taken before the create and before the search is cleared, so the place is worked out from
    // the list as the user sees it.
    const int32_t shift = GetListData().GetNewMemberShift();
    const DBError error = folder ? mModel->CreateFolder(shift, key) : mModel->CreateScript(shift, key);
    if (error.IsError()) {
        ReportError(error);
        UpdateButtons();
        return;
    }
    // What was made is shown, whatever the search was.
    if (!GetListData().GetFilterText().empty()) {
        SetDlgItemText(kSearchField, {});
        GetListData().SearchByName({});
    }
    GetListData().Reload();
    GetListData().SelectMembersByKey({key});
    ListChanged();
}

void ScriptPickerDialogWin::OnDelete() {
    // Checked here as well because the Delete key comes through WindowProc and passes no disabled
    // button.
    if (!CanEdit() || GetListCtrl().GetSelectedCount() == 0) return;
    const int32_t first = GetListCtrl().GetNextSelection(-1);
    GotoDlgCtrl(kScriptList);
    std::vector<KTSerialKey<9>> everything;
    // These keys only feed the count in the question. The ones deleted are fetched after the
    // answer by the qualified base-class call, which takes no flags.
    GetListData().GetSelectedKeys(everything, true, false);
    if (ShowCodeAlert(mModel->DeleteConfirmation(everything)) != 1) return;
    std::vector<KTSerialKey<9>> keys;
    GetListData().OVCatalogListData::GetSelectedKeys(keys);
    // Errors come back as a list and are shown one by one; the reload follows regardless, so the
    // list shows what is really left.
    for (const DBError& error : mModel->DeleteMembers(keys))
        ReportError(error);
    GetListData().Reload();
    GetListCtrl().SelectNone();
    if (GetListData().GetItemCount() > 0) {
        // `first` was the top selected row before the delete. The selection moves to a row near
        // it, and a negative answer leaves nothing selected.
        const int32_t row = GetListData().NearestSelectableRow(first);
        if (row >= 0) GetListCtrl().SelectItem(row);
    }
    ListChanged();
}

void ScriptPickerDialogWin::OnEdit() {
    const KTSerialKey<9> key = GetSelectedKey();
    if (!CanEdit() || key == KUnknown) return;
    if (const DBError error = mModel->OpenOrRename(key); error.IsError()) ReportError(error);
    // Runs after a refusal or a cancel too; selecting the same key again keeps the user on the
    // same row.
    GetListData().Reload();
    GetListData().SelectMembersByKey({key});
    ListChanged();
}

void ScriptPickerDialogWin::OnDuplicate() {
    const KTSerialKey<9> selected = GetSelectedKey();
    if (!CanEdit() || selected == KUnknown || mModel->IsFolder(selected)) return;
    if (GetListData().GetGroupKey() == selected) GetListData().ShowFolder(KUnknown);
    std::vector<KTSerialKey<9>> keys, made;
    GetListData().OVCatalogListData::GetSelectedKeys(keys);
    for (const DBError& error : mModel->Duplicate(keys, made, XKeyIsDown(0x10)))
        ReportError(error);
    GetListData().Reload();
    GetListData().SelectMembersByKey(made);
    ListChanged();
}

// The list's commands as a menu below the button: Edit with a row selected
// (a folder's name, here), Duplicate with a row that is not a folder.
void ScriptPickerDialogWin::OnMenu() {
    if (!CanEdit()) return;
    std::unique_ptr<XMenu> menu = XMenu::Create(kCommandsMenu);
    CWnd* button = GetDlgItem(kMenuButton);
    if (!menu || !button) return;
    const KTSerialKey<9> selected = GetSelectedKey();
    const bool any = selected != KUnknown;
    // Same conditions as in UpdateButtons, by place in the menu: 0 is Edit, 1 is Duplicate.
    menu->EnableItemAt(0, any && GetListData().GetCatalog()->MemberIsFolderBegin(selected));
    menu->EnableItemAt(1, any && !mModel->IsFolder(selected));
    RECT r{};
    ::GetWindowRect(button->m_hWnd, &r);
    const UINT chosen = menu->PopupMenuSelect(POINT{r.left, r.bottom}, m_hWnd, -1, 0, &r);
    GotoDlgCtrl(kScriptList);
    if (chosen == UINT(kEditCommand))
        OnEdit();
    else if (chosen == UINT(kDuplicateCommand))
        OnDuplicate();
}

void ScriptPickerDialogWin::OnOK() {
    // Asked again at the press, so an unfit selection keeps the dialog open and the key untouched.
    if (!UpdateOK()) return;
    mModel->GetScriptKey() = GetSelectedKey();
    FolderPickerDialog::OnOK();
}

bool RunScriptPicker(OVFileUser& fileUser, KTSerialKey<9>& scriptKey) {
    // The model keeps a reference to this copy, so it must outlive the dialog; `scriptKey` itself
    // changes only after OK.
    KTSerialKey<9> chosen = scriptKey;
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(fileUser, chosen, true));
    if (dialog.DoModal() != IDOK) return false;
    scriptKey = chosen;
    return true;
}
