/*
 * Lists the values of a field's index and inserts the one picked. The window opens by setting both
 * pop-ups from the model and then filling the list; a later change of mode or language goes to the
 * model, and the list is read again when the model reports a change. Rows are passed to the model
 * as they are numbered in the list.
 */
#include "bridgekit/InsertFromIndexInteropWindow.h"

#include <algorithm>

namespace {
// A row picked in a list or drop-down list.
constexpr UINT kRowPicked = 1;
// The mode pop-up's rows.
constexpr int kWholeValuesRow = 0;
constexpr int kWordsRow = 1;
} // namespace

BOOL InsertFromIndexInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    if (!mModel) return result;
    bool byValue = true, isText = false, indexable = false, current = false, other = false;
    mModel->GetFieldInfo(byValue, isText, indexable, current, other);
    // The template names the mode pop-up's rows in its text, "|" between them.
    const std::u16string modes = GetDlgItemText(kModePopup);
    // Runs up to and including size(), so that a last part that is empty still gets a row. "A|B"
    // adds A, moves on to 2, adds B and stops at 4.
    for (size_t from = 0; from <= modes.size();) {
        const size_t bar = std::min(modes.find(u'|', from), modes.size());
        AddItemRow(kModePopup, modes.substr(from, bar - from));
        from = bar + 1;
    }
    SetItemSelection(kModePopup, byValue ? kWholeValuesRow : kWordsRow);
    // Only a text has words to list.
    if (CWnd* mode = GetDlgItem(kModePopup)) ::EnableWindow(mode->m_hWnd, isText);
    std::vector<Quarn::unistring> languages;
    int32_t selected = 0;
    mModel->GetLanguages(languages, selected);
    for (const Quarn::unistring& name : languages)
        AddItemRow(kLanguagePopup, name);
    SetItemSelection(kLanguagePopup, selected);
    if (CWnd* language = GetDlgItem(kLanguagePopup)) ::EnableWindow(language->m_hWnd, isText);
    FillValues();
    GotoDlgCtrl(kValueList);
    return result;
}

void InsertFromIndexInteropWindow::FillValues() {
    if (CWnd* list = GetDlgItem(kValueList)) list->SendMessage(LB_RESETCONTENT, 0, 0);
    std::vector<Quarn::unistring> values;
    if (mModel) mModel->GetItems(values, 0, -1);
    for (const Quarn::unistring& value : values)
        AddItemRow(kValueList, value);
    if (!values.empty()) SetItemSelection(kValueList, 0);
}

BOOL InsertFromIndexInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == kRowPicked && mModel && (id == kModePopup || id == kLanguagePopup)) {
        const int row = GetItemSelection(id);
        // Any row other than the words row, even no selection, means whole values.
        const bool changed =
            id == kModePopup ? mModel->SetByValue(row != kWordsRow) : mModel->SetLanguage(row);
        if (changed) FillValues();
        return TRUE;
    }
    return InteropWindow::OnCommand(wParam, lParam);
}

void InsertFromIndexInteropWindow::OnOK() {
    const int row = GetItemSelection(kValueList);
    // The order matters: the model is asked to insert only once a row is known to be picked.
    if (!mModel || row < 0 || !mModel->InsertValue(row)) return;
    EndDialog(IDOK);
}
