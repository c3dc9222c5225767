/*
 * Lets the user type a value for the active field and enters it as that field's choice.
 * RunSpecifyTextDialog runs the steps in order: get write access, show the current text, keep what
 * was typed on OK, then store it in the field.
 */
#include "entry/SpecifyTextDialog.h"

#include "entry/ActiveObject.h"
#include "ovengine/FieldDrawing.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {
/// Field option: the field's text is selected when it is entered.
constexpr uint32_t kSelectAllFieldFlag = 2;
} // namespace

CSpecifyTextDlog::CSpecifyTextDlog(ActiveObject& object) : COVDialog(kTemplate), mObject(object) {}

// Write access comes first, so nobody types text that could not be stored.
int CSpecifyTextDlog::DoModal() {
    const Quarn::DBError access = mObject.GrabWriteAccess();
    if (access.IsError()) {
        ReportError(access);
        return IDCANCEL;
    }
    return COVDialog::DoModal();
}

BOOL CSpecifyTextDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    COVEditCtl* edit = AttachEditCtl(*this, kTextItem, kTextLimit);
    if (!edit) {
        EndDialog(IDCANCEL);
        return result;
    }
    Quarn::unistring text = mObject.GetTextObj();
    // The text is cut to 30,000 units here and again in OnOK, so neither direction passes the
    // limit.
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    edit->SetText(text);
    const Quarn::FieldLayoutObject* field = mObject.GetFieldLayoutObj();
    // From 0 to -1 selects the whole text.
    if (field && field->HasFieldFlag(kSelectAllFieldFlag)) edit->SetSelection(0, -1);
    GotoDlgCtrl(kTextItem);
    return result;
}

void CSpecifyTextDlog::OnOK() {
    mText = GetDlgItemText(kTextItem);
    if (mText.size() > kTextLimit) mText.resize(kTextLimit);
    COVDialog::OnOK();
}

int RunSpecifyTextDialog(ActiveObject& object) {
    CSpecifyTextDlog dialog(object);
    const int result = dialog.DoModal();
    // Any result but OK leaves the field untouched.
    if (result != IDOK) return result;
    // The text typed is the field's one value, whether the list has it or not.
    Quarn::DBData value;
    value.SetAsText(dialog.GetText());
    const Quarn::DBError error = object.PutValueListEntry(value, true, true, false);
    if (error.IsError()) ReportError(error);
    return result;
}
