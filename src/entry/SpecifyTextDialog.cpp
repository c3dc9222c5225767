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
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    edit->SetText(text);
    const Quarn::FieldLayoutObject* field = mObject.GetFieldLayoutObj();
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
    if (result != IDOK) return result;
    Quarn::DBError error = object.BeginModify();
    if (!error.IsError()) {
        (void)object.DoSetSelection(0, static_cast<int32_t>(object.GetTextObj().size()));
        error = object.InsertData(dialog.GetText());
        const Quarn::DBError ended = object.EndModify();
        if (!error.IsError()) error = ended;
    }
    if (error.IsError()) ReportError(error);
    return result;
}
