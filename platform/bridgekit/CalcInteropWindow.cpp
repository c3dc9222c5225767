/*
 * Shows the model's formula, tables, fields, functions and contexts, and sends the user's choices
 * back to the model. Picking another table or context first stores the row in the model and then
 * refills the lists from it, so the window keeps no copy of that state. OK stores the formula in
 * the model, has it checked, and closes the window when no fault comes back.
 */
#include "bridgekit/CalcInteropWindow.h"

#include <memory>

namespace {

// What a list or a drop-down says when the user picks a row.
constexpr UINT kSelectionChanged = 1;
// The function view the window opens on: every function by name.
constexpr int32_t kAllFunctionsView = 0;

} // namespace

BOOL CalcInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    if (!mModel) return result;
    Quarn::unistring formula;
    int32_t start = 0;
    int32_t length = 0;
    mModel->GetEditedFormula(formula, start, length);
    SetDlgItemText(kFormulaItem, formula);
    FillLists();
    GotoDlgCtrl(kFormulaItem);
    return result;
}

void CalcInteropWindow::HandleUpdate() {
    if (m_hWnd) FillLists();
}

void CalcInteropWindow::ClearRows(int id) {
    if (CWnd* item = GetDlgItem(id)) item->SendMessage(LB_RESETCONTENT);
}

// Rebuilds the lists and the summary from the model; the formula item is left alone, so text being
// typed survives a refill.
void CalcInteropWindow::FillLists() {
    std::vector<Quarn::unistring> tables;
    std::vector<bool> enabled;
    mModel->GetFieldTableItems(tables, enabled);
    ClearRows(kFieldTableItem);
    for (const Quarn::unistring& table : tables)
        AddItemRow(kFieldTableItem, table);
    const int32_t tableRow = mModel->GetFieldTableIndex();
    SetItemSelection(kFieldTableItem, tableRow);

    ClearRows(kFieldsItem);
    Quarn::unistring fieldNames;
    for (IFieldResult* field : mModel->GetFields({}, mModel->GetFieldOrder())) {
        AddItemRow(kFieldsItem, field->GetName());
        if (!fieldNames.empty()) fieldNames += u", ";
        fieldNames += field->GetName();
    }

    ClearRows(kFunctionsItem);
    for (ICalcCompletionResult* function : mModel->GetFunctions({}, kAllFunctionsView))
        AddItemRow(kFunctionsItem, function->GetPrototype());

    std::vector<Quarn::unistring> contexts;
    mModel->GetContextTableNames(contexts);
    ClearRows(kContextItem);
    for (const Quarn::unistring& context : contexts)
        AddItemRow(kContextItem, context);
    SetItemSelection(kContextItem, mModel->GetContextTableIndex());

    Quarn::unistring summary;
    // The row indexes the tables read above; out of range, the summary is cleared. A table "
    // Orders" with the fields Id and Total reads "Orders: Id, Total".
    if (tableRow >= 0 && static_cast<size_t>(tableRow) < tables.size()) {
        Quarn::unistring table = tables[static_cast<size_t>(tableRow)];
        while (!table.empty() && table.front() == u' ')
            table.erase(0, 1);
        summary = table + u": " + fieldNames;
    }
    SetDlgItemText(kSummaryItem, summary);
}

BOOL CalcInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (mModel && HIWORD(wParam) == kSelectionChanged) {
        if (id == kFieldTableItem) {
            mModel->SetFieldTableIndex(GetItemSelection(kFieldTableItem));
            FillLists();
            return TRUE;
        }
        if (id == kContextItem) {
            mModel->SetContextTableIndex(GetItemSelection(kContextItem));
            FillLists();
            return TRUE;
        }
    }
    return InteropWindow::OnCommand(wParam, lParam);
}

void CalcInteropWindow::OnOK() {
    // With no model there is nothing to store the formula in, so OK counts as a cancel.
    if (!mModel) {
        EndDialog(IDCANCEL);
        return;
    }
    const Quarn::unistring formula(GetDlgItemText(kFormulaItem));
    mModel->SetEditedFormula(formula, static_cast<int32_t>(formula.size()), 0);
    // Stays -1 when the model finds no place for the fault; the caret set at the end of the
    // formula then stands.
    int32_t errorStart = -1;
    int32_t errorLength = 0;
    // The check's result is owned here, and a null one counts as a pass.
    const std::unique_ptr<IError> error(mModel->CheckFormula(formula, errorStart, errorLength));
    if (error && !error->OK()) {
        // The faulty text stays selected for the user to mend.
        if (errorStart >= 0) mModel->SetEditedFormula(formula, errorStart, errorLength);
        return;
    }
    EndDialog(IDOK);
}
