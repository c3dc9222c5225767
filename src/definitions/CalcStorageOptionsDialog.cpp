/*
 * Shows a calculation field's storage option bits and index language as check boxes, radio buttons
 * and a drop-down, and writes them back on OK. Opening the dialog copies the field's state into
 * the controls and remembers it. A click goes through OnCommand, which settles boxes that exclude
 * one another and then lets UpdateControls work out what is enabled. The controls and the language
 * list hold the user's choices until SaveToField, so clicks leave the field untouched. Whether
 * this dialog opened the field decides how OK and Cancel end.
 */
#include "definitions/CalcStorageOptionsDialog.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FieldDefinitionWatcher.h"
#include "ui/dialogs/QuestionAlerts.h"

using namespace Quarn;

namespace {

// What a drop-down says when the user picks a row.
constexpr UINT kSelectionChanged = 1;
constexpr int kBusyKind = 4;

} // namespace

CCalcStorageOptionsDlog::CCalcStorageOptionsDlog(DBField& field, bool unstoredOnly)
    : COVDialog(kTemplate), mField(field), mustBeUnstored(unstoredOnly) {
    if (DBFileUser* fileUser = field.GetFileUser()) mLanguages.Load(*fileUser);
}

BOOL CCalcStorageOptionsDlog::OnInitDialog() {
    // Must be read before Open: afterwards the field is open in either case, and OK and Cancel
    // could not tell whose change it is.
    mOpenedHere = !mField.IsOpen();
    const DBError error = mField.Open();
    if (error.IsError()) {
        ReportError(error);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetParamTexts(mField.GetName());
    // The indexing choice is not kept by fields yet: the dialog opens on none.
    initialIndexChoice = 0;
    const BOOL result = COVDialog::OnInitDialog();
    // The state OnCancel puts back when the caller had the field open already.
    mInitialOptions = mField.GetOptions();
    mInitialLanguage = mField.GetIndexLanguage();

    PushCursor(kBusyKind);
    // The three index buttons have consecutive ids, so choice 0 is button 100 and choice 2 would
    // be button 102.
    CheckDlgButton(kIndexNone + initialIndexChoice, 1);
    mLanguagePopup = AttachPopupCtl(*this, kLanguagePopup);
    if (mLanguagePopup) {
        mLanguages.SetSelectedLanguage(mInitialLanguage);
        uint16_t selected = 1;
        XMenu& menu = mLanguages.BuildMenu(selected);
        mLanguagePopup->SetItems(0, selected, menu);
    }
    // The bit says "no automatic indexing", so the box is its opposite: bit clear, box checked.
    // SaveToField turns it round again.
    CheckDlgButton(kAutoIndex, (mInitialOptions & kOptionNoAutoIndex) ? 0 : 1);
    CheckDlgButton(kUnstored, (mInitialOptions & DBField::kOptionUnstored) ? 1 : 0);
    CheckDlgButton(kGlobal, (mInitialOptions & DBField::kOptionGlobal) ? 1 : 0);
    PopCursor();
    // Comes last because it reads the boxes set above.
    UpdateControls();
    return result;
}

// Gives 0 for none, 1 for minimal and 2 for all; with no button checked the answer is also 0.
int CCalcStorageOptionsDlog::IndexChoice() const {
    for (int choice = 0; choice < 3; ++choice)
        if (IsDlgButtonChecked(kIndexNone + choice)) return choice;
    return 0;
}

// Works from the current state of the boxes and the field's options, so it can run after any
// change, but the boxes must be settled first.
void CCalcStorageOptionsDlog::UpdateControls() {
    const bool readAsLocal = mField.HasAnyOfOptions(kOptionReadAsLocal);
    EnableCtl(kGlobalLabel, true);
    EnableCtl(kLanguagePopup, true);
    EnableCtl(kUnstored, !readAsLocal);
    const bool unstored = IsDlgButtonChecked(kUnstored) == 1;
    const bool global = IsDlgButtonChecked(kGlobal) == 1;
    // Unstored or global results go without an index: if All (102) was checked, this clears 101
    // and 102 and checks 100.
    if (unstored || global) {
        for (int choice = 0; choice < 3; ++choice)
            CheckDlgButton(kIndexNone + choice, choice == 0 ? 1 : 0);
    }
    const int32_t dataType = mField.GetDataType();
    const bool indexing = !unstored && !global && dataType != DBField::kDataContainer && !readAsLocal;
    EnableCtl(kIndexLabel, indexing);
    EnableCtl(kIndexAll, indexing);
    EnableCtl(kIndexNone, indexing);
    // Minimal is for text results: a text field can offer all three choices, a number field just
    // None and All.
    EnableCtl(kIndexMinimal, indexing && dataType == DBField::kDataText);
    EnableCtl(kAutoIndex, indexing && IndexChoice() != 2);
}

bool CCalcStorageOptionsDlog::RefuseStoredResults() {
    if (!mustBeUnstored || IsDlgButtonChecked(kUnstored) == 1) return false;
    DBError error(kCalcMustBeUnstored);
    ShowCalcErrorAlert(error, mField.GetName(), {}, false);
    CheckDlgButton(kUnstored, 1);
    return true;
}

BOOL CCalcStorageOptionsDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The box already shows its new state here. Turning Global on clears Unstored; turning it off
    // checks Unstored again if the formula demands it. A field with kOptionReadAsLocal keeps
    // Unstored checked either way.
    if (code == BN_CLICKED && id == kGlobal) {
        const bool keepUnstored = (IsDlgButtonChecked(kGlobal) == 0 && mustBeUnstored) ||
                                  mField.HasAnyOfOptions(kOptionReadAsLocal);
        CheckDlgButton(kUnstored, keepUnstored ? 1 : 0);
        UpdateControls();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kUnstored) {
        // Unstored and Global exclude each other, so checking this one clears the other. Clearing
        // it may be refused, which checks it again before the controls are updated.
        if (IsDlgButtonChecked(kUnstored) == 1)
            CheckDlgButton(kGlobal, 0);
        else
            RefuseStoredResults();
        UpdateControls();
        return TRUE;
    }
    if (code == BN_CLICKED && id >= kIndexNone && id <= kIndexAll) {
        UpdateControls();
        return TRUE;
    }
    if (code == kSelectionChanged && id == kLanguagePopup && mLanguagePopup) {
        // Kept in the language list for now; the field receives it in SaveToField.
        mLanguages.SelectByIndex(static_cast<uint16_t>(mLanguagePopup->GetSelectedItem()));
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// Changes three bits and carries the field's other option bits over as they are.
void CCalcStorageOptionsDlog::SaveToField() {
    uint32_t options = mField.GetOptions();
    options = IsDlgButtonChecked(kUnstored) ? options | DBField::kOptionUnstored : options & ~DBField::kOptionUnstored;
    options = IsDlgButtonChecked(kAutoIndex) ? options & ~kOptionNoAutoIndex : options | kOptionNoAutoIndex;
    options = IsDlgButtonChecked(kGlobal) ? options | DBField::kOptionGlobal : options & ~DBField::kOptionGlobal;
    mField.SetOptions(options);
    // With no language selected, the field keeps the index language it has.
    if (!mLanguages.GetSelectedLanguage().empty()) mField.SetIndexLanguage(mLanguages.GetSelectedLanguage());
}

void CCalcStorageOptionsDlog::OnOK() {
    // Check boxes set without a click reach here unexamined.
    if (RefuseStoredResults()) {
        // The refusal has just checked Unstored again, so the index controls must follow.
        UpdateControls();
        return;
    }
    SaveToField();
    if (!mOpenedHere) {
        EndDialog(IDOK);
        return;
    }
    const DBError error = mField.Commit();
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    // Reached after a successful commit of a field opened here; for a field the caller had open,
    // no notice is sent from this dialog.
    NotifyFieldDefinitionsChanged(false, {mField.GetName()});
    EndDialog(IDOK);
}

void CCalcStorageOptionsDlog::OnCancel() {
    COVDialog::OnCancel();
    if (mOpenedHere) {
        mField.Abort();
        return;
    }
    mField.SetOptions(mInitialOptions);
    mField.SetIndexLanguage(mInitialLanguage);
}
