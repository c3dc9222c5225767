/*
 * Fills the dialog's items from the model when the window opens and writes the two names and the
 * flag back when OK is pressed. With no model nothing is copied either way, and OK still ends the
 * window with IDOK.
 */
#include "bridgekit/AutoImportInteropWindow.h"

BOOL AutoImportInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    if (mModel) {
        Quarn::unistring path;
        mModel->GetSourcePath(path);
        SetDlgItemText(kSourceItem, path);
        SetDlgItemText(kFirstNameItem, mModel->GetFirstName());
        SetDlgItemText(kSecondNameItem, mModel->GetSecondName());
        CheckDlgButton(kFlagItem, mModel->GetFlag() ? 1 : 0);
    }
    GotoDlgCtrl(kFirstNameItem);
    return result;
}

void AutoImportInteropWindow::OnOK() {
    if (mModel) {
        mModel->SetFirstName(Quarn::unistring(GetDlgItemText(kFirstNameItem)));
        mModel->SetSecondName(Quarn::unistring(GetDlgItemText(kSecondNameItem)));
        mModel->SetFlag(IsDlgButtonChecked(kFlagItem) != 0);
    }
    EndDialog(IDOK);
}
