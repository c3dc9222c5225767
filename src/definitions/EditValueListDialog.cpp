/*
 * Runs the dialog in which one value list gets its name and its values, typed or taken from a
 * field. OnInitDialog creates or opens the list, UpdateKind keeps the controls in step with the
 * radio buttons, and OnOK writes name, values and kind to the list before committing it. The
 * source field has no editable control: it is read back from the list after SpecifyField. mOpened
 * marks an uncommitted change, so that it is aborted at most once and not after a commit.
 */
#include "definitions/EditValueListDialog.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/DefineValueListDialog.h"
#include "definitions/SpecifyFieldBasedValueList.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LockConflictHandler.h"

using namespace Quarn;

namespace {
// The program's alerts for a name left empty and for one another list has.
constexpr int32_t kNameMissingError = 11;
constexpr int32_t kNameTakenError = 12;
} // namespace

EditValueListDlog::EditValueListDlog(DBValueList& list, DBFileUser& fileUser, const unistring& name)
    : COVDialog(kTemplate), mList(list), mFileUser(fileUser), mNewName(name) {}

EditValueListDlog::~EditValueListDlog() {
    // A dialog torn down without OK or Cancel keeps nothing of its changes.
    if (mOpened) mList.Abort();
}

// Trims in place, so the caller gets the stripped name back. Blanks alone count as empty, since
// the test follows the stripping; a name of exactly kMaxNameLength units still passes.
bool EditValueListDlog::CheckName(unistring& name) {
    StripOuterSpaces(name);
    if (name.empty()) {
        ReportError(DBError(kNameMissingError));
        return false;
    }
    if (name.size() > DBCatalog::kMaxNameLength) {
        ShowTextLimitAlert(static_cast<uint32_t>(DBCatalog::kMaxNameLength));
        return false;
    }
    return true;
}

BOOL EditValueListDlog::OnInitDialog() {
    COVDialog::OnInitDialog();
    // A new list starts with custom values under the constructor's name. If creating or opening
    // fails, mOpened stays false and neither Cancel nor the destructor aborts a list that was not
    // opened.
    const DBError error = mList.GetKey() == KUnknown ? mList.Create(mNewName, DBValueList::kCustomValues) : mList.Open();
    mOpened = !error.IsError();
    if (!mOpened) {
        ReportError(error);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    AttachEditCtl(*this, kNameEdit, static_cast<uint32_t>(DBCatalog::kMaxNameLength));
    AttachEditCtl(*this, kValuesEdit, kMaxValueCharacters);
    const DBValueList::ValueListType kind = mList.GetValueListType();
    CheckDlgButton(kFromFieldRadio, kind == DBValueList::kFromField ? 1 : 0);
    // Another file's list shows neither choice and keeps its kind unless one is made.
    CheckDlgButton(kCustomRadio, kind == DBValueList::kCustomValues ? 1 : 0);
    SetDlgItemText(kNameEdit, mList.GetName());
    SetDlgItemText(kValuesEdit, mList.GetCustomListData().substr(0, kMaxValueCharacters));
    UpdateKind();
    SetEditCtlSelection(*this, kNameEdit, 0, -1);
    GotoDlgCtrl(kNameEdit);
    // FALSE tells Windows that the focus has been set here; TRUE would move it to the default
    // control.
    return FALSE;
}

// With neither radio checked, both the values and the field controls are disabled. The field's
// description stays visible, though disabled, while custom values are chosen, because it depends
// on the list having a field and not on the kind.
void EditValueListDlog::UpdateKind() {
    const bool fromField = IsDlgButtonChecked(kFromFieldRadio) != 0;
    KTSerialKey<9> tableKey, fieldKey;
    const bool hasField = mList.GetSourceField(tableKey, fieldKey);
    EnableCtl(kValuesEdit, IsDlgButtonChecked(kCustomRadio) != 0);
    EnableCtl(kSpecifyButton, fromField);
    EnableCtl(kFieldsText, fromField);
    SetDlgItemText(kFieldsText, hasField ? OVValueListListData::DescribeField(mList, mFileUser) : unistring());
}

bool EditValueListDlog::SpecifyField() {
    unistring name = GetDlgItemText(kNameEdit);
    StripOuterSpaces(name);
    SpecifyFieldBasedValueList dialog(mList, mFileUser);
    // The other dialog shows the name as typed so far, or the list's stored name while the edit is
    // blank.
    dialog.SetParamTexts({}, {}, name.empty() ? mList.GetName() : name);
    return dialog.DoModal() == IDOK;
}

BOOL EditValueListDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id == kSpecifyButton) {
        SpecifyField();
        UpdateKind();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == kFromFieldRadio) {
        // Without a field yet, the field is asked for at once; cancelled,
        // the kind stays as it was.
        KTSerialKey<9> tableKey, fieldKey;
        // The field dialog opens only when the list has no source field; otherwise the radio
        // simply switches over.
        const bool chosen = mList.GetSourceField(tableKey, fieldKey) || SpecifyField();
        CheckDlgButton(kFromFieldRadio, chosen ? 1 : 0);
        CheckDlgButton(kCustomRadio, chosen ? 0 : 1);
        UpdateKind();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && (id == kFromFieldRadio || id == kCustomRadio)) {
        CheckDlgButton(kFromFieldRadio, id == kFromFieldRadio ? 1 : 0);
        CheckDlgButton(kCustomRadio, id == kCustomRadio ? 1 : 0);
        UpdateKind();
        if (id == kCustomRadio) GotoDlgCtrl(kValuesEdit);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// Writes only what differs from the list. The first error ends the work, and what was set before
// it stays in the open list until a commit or an abort.
DBError EditValueListDlog::StoreNameAndValues() {
    unistring name = GetDlgItemText(kNameEdit);
    if (StripOuterSpaces(name)) SetDlgItemText(kNameEdit, name);
    if (name != mList.GetName()) {
        // The list's key goes along so that the catalog knows which list the name is for. A name
        // in use is turned into the program's own alert number.
        if (DBError error = mList.GetParentCatalog().CheckName(name, mList.GetKey()); error.IsError())
            return error.GetError() == DBError::kNameInUse ? DBError(kNameTakenError) : error;
        if (DBError error = mList.SetName(name); error.IsError()) return error;
    }
    // Values typed are kept with the list whatever its kind.
    const unistring values = GetDlgItemText(kValuesEdit);
    if (values != mList.GetCustomListData())
        if (DBError error = mList.SetCustomListData(values); error.IsError()) return error;
    // Starting from the present kind keeps it when neither radio is checked.
    DBValueList::ValueListType kind = mList.GetValueListType();
    if (IsDlgButtonChecked(kFromFieldRadio))
        kind = DBValueList::kFromField;
    else if (IsDlgButtonChecked(kCustomRadio))
        kind = DBValueList::kCustomValues;
    if (kind != mList.GetValueListType())
        if (DBError error = mList.SetValueListType(kind); error.IsError()) return error;
    return DBError();
}

void EditValueListDlog::OnOK() {
    if (!UpdateData(TRUE)) return;
    unistring name = GetDlgItemText(kNameEdit);
    if (!CheckName(name)) {
        SetEditCtlSelection(*this, kNameEdit, 0, -1);
        GotoDlgCtrl(kNameEdit);
        return;
    }
    // Values from a field need the field: asked for now when the choice came without it.
    KTSerialKey<9> tableKey, fieldKey;
    // Cancelling the field dialog falls back to custom values and leaves the dialog open, so
    // nothing is stored until OK is pressed again.
    if (IsDlgButtonChecked(kFromFieldRadio) && !mList.GetSourceField(tableKey, fieldKey) && !SpecifyField()) {
        CheckDlgButton(kFromFieldRadio, 0);
        CheckDlgButton(kCustomRadio, 1);
        UpdateKind();
        return;
    }
    DBError error = StoreNameAndValues();
    // The commit runs only when everything was stored.
    if (!error.IsError()) error = CommitSchemaChange(&mFileUser, KTKey<255>(), [this] { return mList.Commit(); });
    // A cancelled commit shows no alert. The dialog stays up and mOpened stays set, so the user
    // can try again or cancel.
    if (error.IsCancel()) return;
    if (error.IsError()) {
        ReportError(error);
        SetEditCtlSelection(*this, kNameEdit, 0, -1);
        GotoDlgCtrl(kNameEdit);
        return;
    }
    // Cleared before the dialog ends, or the destructor would call Abort on a list already
    // committed.
    mOpened = false;
    COVDialog::OnOK();
}

void EditValueListDlog::OnCancel() {
    if (mOpened) mList.Abort();
    mOpened = false;
    COVDialog::OnCancel();
}
