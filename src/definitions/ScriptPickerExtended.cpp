#include "definitions/ScriptPickerExtended.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XResource.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/lists/DataSourceUIModel.h"

using namespace Quarn;

namespace {
constexpr int32_t kPickerTexts = 329;
/// The parameter is checked as the script runtime compiles it.
const std::string kFormulaLocale = "en";
} // namespace

// ---- ScriptPickerExtendedModel ----------------------------------------------------------

ScriptPickerExtendedModel::ScriptPickerExtendedModel(OVFileUser& fileUser, KTSerialKey<9>& scriptKey,
                                                     KTSerialKey<9>& fileReferenceKey, unistring& parameter,
                                                     bool editingAllowed)
    : ScriptPickerModel(fileUser, scriptKey, editingAllowed), mFileReferenceKey(fileReferenceKey),
      mParameter(parameter),
      mDataSources(std::make_unique<DataSourceUIModel>(XGetResString(kPickerTexts, ScriptPickerExtendedDialogWin::kCurrentFileText) +
                                                       u" (\"" + fileUser.GetFileName() + u"\")")) {
    if (DBFile* main = fileUser.GetMainFile()) {
        mReferences = std::make_unique<DBFileRefCatalog>(*main);
        mDataSources->AttachCatalog(*mReferences, false);
    }
    mDataSources->SetDisableForeign(true);
    mDataSources->SetShowCurrentFile(true);
    mDataSources->SelectCurrentFile();
}

ScriptPickerExtendedModel::~ScriptPickerExtendedModel() = default;

DBError CheckScriptParameter(OVFileUser& fileUser, const unistring& text) {
    if (text.empty()) return {};
    return DBCalcFormula::IsValid(text, KTSerialKey<9>(KUnknown), fileUser.GetTableAliasCatalog(), kFormulaLocale,
                                  0);
}

void ShowScriptParameterError(CDialog& dialog, int field, DBError& error, const unistring& text) {
    dialog.GotoDlgCtrl(field);
    if (const DBScanError* span = DBScanError::Retrieve(error))
        if (CWnd* item = dialog.GetDlgItem(field))
            item->SendMessage(EM_SETSEL, WPARAM(span->Begin()), LPARAM(span->End()));
    ShowCalcErrorAlert(error, text, {}, true);
}

DBError ScriptPickerExtendedModel::ValidateParameter(const unistring& text) {
    mParameter = text;
    return CheckScriptParameter(GetFileUser(), text);
}

bool ScriptPickerExtendedModel::EditParameter(unistring& text) {
    mParameter = text;
    SpecifyCalcModel model(GetFileUser(), text, 1, KTSerialKey<9>(KUnknown), nullptr, false);
    if (!EditCalculationFormula(text, &model)) return false;
    mParameter = text;
    return true;
}

// ---- ScriptPickerExtendedDialogWin ------------------------------------------------------

ScriptPickerExtendedDialogWin::ScriptPickerExtendedDialogWin(std::unique_ptr<ScriptPickerExtendedModel> model)
    : ScriptPickerDialogWin(kTemplate, std::unique_ptr<ScriptPickerModel>(model.get())), mExtended(*model) {
    (void)model.release();
}

bool ScriptPickerExtendedDialogWin::CanEdit() const {
    // Only the current file's scripts are changed from here, and it is the one listed.
    return ScriptPickerDialogWin::CanEdit() && mExtended.GetChosenScriptCatalog() != nullptr;
}

BOOL ScriptPickerExtendedDialogWin::OnInitDialog() {
    const BOOL result = ScriptPickerDialogWin::OnInitDialog();
    if (!m_hWnd) return result;
    FillFilePopup();
    SetDlgItemText(kParameterField, mExtended.GetParameter());
    UpdateButtons();
    GotoDlgCtrl(kFilePopup);
    return FALSE;
}

BOOL ScriptPickerExtendedDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kParameterButton && HIWORD(wParam) == BN_CLICKED) {
        EditParameter();
        return TRUE;
    }
    if (LOWORD(wParam) == kFilePopup) {
        ChooseFile();
        return TRUE;
    }
    return ScriptPickerDialogWin::OnCommand(wParam, lParam);
}

void ScriptPickerExtendedDialogWin::FillFilePopup() {
    if (COVExternalPopupCtl* files = AttachExternalPopupCtl(*this, kFilePopup, mExtended.GetDataSources()))
        files->Refill();
}

void ScriptPickerExtendedDialogWin::ChooseFile() {
    DataSourceUIModel& sources = mExtended.GetDataSources();
    COVExternalPopupCtl* files = AttachExternalPopupCtl(*this, kFilePopup, sources);
    if (!files) return;
    files->ApplySelection();
    // The scripts listed are only ever the current file's, so another file
    // is not taken.
    if (!sources.IsCurrentFileSelected()) {
        sources.SelectCurrentFile();
        files->Refill();
    }
}

void ScriptPickerExtendedDialogWin::EditParameter() {
    unistring text(GetDlgItemText(kParameterField));
    if (mExtended.EditParameter(text)) SetDlgItemText(kParameterField, text);
}

void ScriptPickerExtendedDialogWin::OnOK() {
    if (GetSelectedKey() == KUnknown || !IsRowChoosable(GetListCtrl().GetNextSelection(-1))) return;
    const unistring text(GetDlgItemText(kParameterField));
    DBError error = mExtended.ValidateParameter(text);
    if (error.IsError()) {
        ShowScriptParameterError(*this, kParameterField, error, text);
        return;
    }
    // The scripts listed are the current file's.
    mExtended.GetFileReferenceKey() = KTSerialKey<9>(KNull);
    ScriptPickerDialogWin::OnOK();
}

bool RunScriptPickerExtended(OVFileUser& fileUser, KTSerialKey<9>& scriptKey,
                             KTSerialKey<9>& fileReferenceKey, unistring& parameter, bool editingAllowed) {
    KTSerialKey<9> script = scriptKey, reference = fileReferenceKey;
    unistring text = parameter;
    ScriptPickerExtendedDialogWin dialog(
        std::make_unique<ScriptPickerExtendedModel>(fileUser, script, reference, text, editingAllowed));
    if (dialog.DoModal() != IDOK) return false;
    scriptKey = script;
    fileReferenceKey = reference;
    parameter = text;
    return true;
}
