#include "definitions/EditCustomValueListDialog.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBValueListCatalog.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::DBValueList;
using Quarn::unistring;

EditCustomValueListDlog::EditCustomValueListDlog(DBValueList& list) : COVDialog(kTemplate), mList(list) {
    SetParamTexts(list.GetName());
}

BOOL EditCustomValueListDlog::OnInitDialog() {
    COVDialog::OnInitDialog();
    if (COVEditCtl* values = AttachEditCtl(*this, kValuesEdit, kMaxCharacters)) {
        // One value a line, as the list keeps them.
        values->SetText(mList.GetCustomListData().substr(0, kMaxCharacters));
        values->SetSelection(0, -1);
    }
    return TRUE;
}

void EditCustomValueListDlog::OnOK() {
    // A text beyond the limit is refused by the edit field: the dialog stays.
    if (!UpdateData(TRUE)) return;
    const unistring text = GetDlgItemText(kValuesEdit);
    const std::vector<unistring> before = mList.GetCustomValues();
    if (DBError error = mList.SetCustomListData(text); error.IsError()) {
        ReportError(error);
        return;
    }
    mChanged = mList.GetCustomValues() != before;
    COVDialog::OnOK();
}

bool EditCustomValueList(DBValueList& list) {
    if (!list.Exists() || list.GetValueListType() != DBValueList::kCustomValues) return false;
    // Values of a file that may not be changed are not offered for editing.
    if (const Quarn::DBFileUser* fileUser = list.GetFileUser(); !fileUser || fileUser->IsReadOnly()) return false;
    EditCustomValueListDlog dialog(list);
    return dialog.DoModal() == IDOK && dialog.WasChanged();
}
