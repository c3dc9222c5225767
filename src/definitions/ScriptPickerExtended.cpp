/*
 * Lets the user pick a script from the current file or one of its data sources, together with a
 * parameter formula. RunScriptPickerExtended hands copies of the caller's values to the model,
 * which holds references to them; the dialog writes through the model, and the copies go back only
 * after OK. A choice in the file pop-up moves the selection in the data-source model, from which
 * GetChosenScriptCatalog finds the catalog, opening the other file if needed, and the list is then
 * pointed at it. OK checks the parameter before it records the file reference and lets the plain
 * picker finish.
 */
#include "definitions/ScriptPickerExtended.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "ovengine/DataSourceFiles.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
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
    // Without a main file no catalog is attached, and the pop-up model is left with just its
    // current-file setting.
    if (DBFile* main = fileUser.GetMainFile()) {
        mReferences = std::make_unique<DBFileRefCatalog>(*main);
        mDataSources->AttachCatalog(*mReferences, false);
    }
    mDataSources->SetDisableForeign(true);
    mDataSources->SetShowCurrentFile(true);
    // The current file is the starting choice; a caller's key that is neither null nor unknown
    // then replaces it, so this order matters.
    mDataSources->SelectCurrentFile();
    if (KTSerialKey<9>(fileReferenceKey) != KTSerialKey<9>(KNull) && fileReferenceKey != KUnknown)
        mDataSources->SetSelectedKey(fileReferenceKey);
}

bool ScriptPickerExtendedModel::IsCurrentFileChosen() const {
    // No selection at all, a negative index, also counts as the current file, so callers need no
    // third case.
    return mDataSources->IsCurrentFileSelected() || mDataSources->GetSelectedIndex() < 0;
}

OVScriptCatalog* ScriptPickerExtendedModel::GetChosenScriptCatalog() {
    if (IsCurrentFileChosen()) return &GetScriptCatalog();
    const KTSerialKey<9> key = mDataSources->GetChosenKey();
    if (key == KUnknown || key == KNull) return nullptr;
    // The file is kept between calls and opened again only for another key. A failed opening
    // leaves the pointer empty, so the next call with the same key tries once more.
    if (key != mChosenFileKey || !mChosenFile) {
        mChosenFileKey = key;
        mChosenFile.reset();
        // The data source's file is opened for its scripts; one that cannot
        // be opened lists none.
        if (OpenDataSourceFile(GetFileUser(), key, mChosenFile).IsError()) mChosenFile.reset();
    }
    // The cast gives null for an empty pointer too, so a failed opening, a file of another type
    // and a closed file all end in no catalog.
    auto* file = dynamic_cast<OVFileUser*>(mChosenFile.get());
    return file && file->IsOpen() ? &file->GetScriptCatalog() : nullptr;
}

ScriptPickerExtendedModel::~ScriptPickerExtendedModel() = default;

DBError CheckScriptParameter(OVFileUser& fileUser, const unistring& text) {
    if (text.empty()) return {};
    return DBCalcFormula::IsValid(text, KTSerialKey<9>(KUnknown), fileUser.GetTableAliasCatalog(), kFormulaLocale,
                                  0);
}

void ShowScriptParameterError(CDialog& dialog, int field, DBError& error, const unistring& text) {
    // The focus moves first, because entering an edit control in a dialog can select its whole
    // text and would undo the span set below. The alert comes last, when the faulty part is
    // already marked. An error without a span just gets the focus and the alert.
    dialog.GotoDlgCtrl(field);
    if (const DBScanError* span = DBScanError::Retrieve(error))
        if (CWnd* item = dialog.GetDlgItem(field))
            item->SendMessage(EM_SETSEL, WPARAM(span->Begin()), LPARAM(span->End()));
    ShowCalcErrorAlert(error, text, {}, true);
}

DBError ScriptPickerExtendedModel::ValidateParameter(const unistring& text) {
    // Stored before the check, so the model keeps even a faulty text. With RunScriptPickerExtended
    // this is its local copy, and a later cancel still leaves the caller's parameter as it was.
    mParameter = text;
    return CheckScriptParameter(GetFileUser(), text);
}

bool ScriptPickerExtendedModel::EditParameter(unistring& text) {
    // The text as typed is taken over before the editor opens, so after a cancel the model holds
    // what the field shows and not an older value.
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
    // Only the current file's scripts are changed from here; another file's are only chosen.
    return ScriptPickerDialogWin::CanEdit() && mExtended.IsCurrentFileChosen();
}

BOOL ScriptPickerExtendedDialogWin::OnInitDialog() {
    const BOOL result = ScriptPickerDialogWin::OnInitDialog();
    // The base class may have ended with no window; there are then no controls to fill.
    if (!m_hWnd) return result;
    FillFilePopup();
    // Preselected in another file: that file's scripts, the script selected.
    if (!mExtended.IsCurrentFileChosen()) {
        ShowChosenFileScripts();
        Preselect(mExtended.GetScriptKey());
    }
    SetDlgItemText(kParameterField, mExtended.GetParameter());
    UpdateButtons();
    // The focus is set here, and FALSE tells Windows so; TRUE would let it move the focus to the
    // default control.
    GotoDlgCtrl(kFilePopup);
    return FALSE;
}

BOOL ScriptPickerExtendedDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kParameterButton && HIWORD(wParam) == BN_CLICKED) {
        EditParameter();
        return TRUE;
    }
    // Each notification of the pop-up comes here whatever its code; ChooseFile leaves the list
    // alone when the choice is unchanged.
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
    // Both values must be read before ApplySelection, which replaces the choice they describe. The
    // keys are compared only when another file was chosen before and after; for the current file
    // the flag is enough.
    const bool wasCurrent = mExtended.IsCurrentFileChosen();
    const KTSerialKey<9> was = sources.GetChosenKey();
    files->ApplySelection();
    // The same file chosen again keeps its list as it stands.
    if (mExtended.IsCurrentFileChosen() == wasCurrent && (wasCurrent || sources.GetChosenKey() == was)) return;
    ShowChosenFileScripts();
}

void ScriptPickerExtendedDialogWin::ShowChosenFileScripts() {
    OVFolderCatalogListData& list = GetListData();
    // A folder shown in the file left behind means nothing in the next one.
    if (list.GetGroupKey() != KUnknown) list.ShowFolder(KUnknown);
    // The field and the list's filter are cleared together; otherwise the new file's scripts would
    // stay filtered by a text no longer shown.
    if (!GetDlgItemText(kSearchField).empty()) {
        SetDlgItemText(kSearchField, {});
        list.SearchByName({});
    }
    // The catalog is null when the other file could not be opened, and the list then has no
    // scripts to show.
    list.SetCatalog(mExtended.GetChosenScriptCatalog());
    // Selected rows belong to the previous catalog, so they are dropped before the folders and
    // buttons are brought up to date.
    GetListCtrl().SelectNone();
    FillFolderPopup();
    UpdateButtons();
}

void ScriptPickerExtendedDialogWin::EditParameter() {
    unistring text(GetDlgItemText(kParameterField));
    if (mExtended.EditParameter(text)) SetDlgItemText(kParameterField, text);
}

void ScriptPickerExtendedDialogWin::OnOK() {
    // Without a known key and a choosable row, OK does nothing and the dialog stays open.
    if (GetSelectedKey() == KUnknown || !IsRowChoosable(GetListCtrl().GetNextSelection(-1))) return;
    const unistring text(GetDlgItemText(kParameterField));
    DBError error = mExtended.ValidateParameter(text);
    if (error.IsError()) {
        ShowScriptParameterError(*this, kParameterField, error, text);
        return;
    }
    // The current file stands for itself; another file by its data source.
    mExtended.GetFileReferenceKey() = mExtended.IsCurrentFileChosen()
                                          ? KTSerialKey<9>(KNull)
                                          : mExtended.GetDataSources().GetChosenKey();
    // Runs last, when the parameter has passed and the file reference is set; an earlier return
    // leaves the reference unchanged.
    ScriptPickerDialogWin::OnOK();
}

bool RunScriptPickerExtended(OVFileUser& fileUser, KTSerialKey<9>& scriptKey,
                             KTSerialKey<9>& fileReferenceKey, unistring& parameter, bool editingAllowed) {
    // The model writes into these copies while the dialog runs, even before OK, so they must
    // outlive it. Any result but IDOK returns before the copying back, and the caller's three
    // values stay untouched together.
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
