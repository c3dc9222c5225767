/*
 * Shows the model's message, items and two buttons, and gives back either the picked row or the
 * button that ended the window. OnInitDialog selects the first row where picking is allowed, then
 * sets the state of OK; later picks update it through OnCommand. A double click and OK both go
 * through OnOK, which checks the row again before storing it.
 */
#include "bridgekit/GenericListMessageBoxInteropWindow.h"

namespace {
// A row picked in the list.
constexpr UINT kListRowPicked = 1;
} // namespace

BOOL GenericListMessageBoxInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    if (!mModel) return result;
    SetWindowText(mModel->GetTitle().c_str());
    SetDlgItemText(kMessageItem, mModel->GetMessage());
    for (int32_t i = 0; i < mModel->GetItemCount(); ++i)
        AddItemRow(kListItem, mModel->GetItemText(i));
    bool enabled = false;
    const Quarn::unistring first = mModel->GetFirstButton(enabled);
    // A model without a first button gets an empty text here, which makes ShowButton hide it.
    ShowButton(kFirstButton, mModel->HasFirstButton() ? first : Quarn::unistring(), enabled);
    const Quarn::unistring second = mModel->GetSecondButton(enabled);
    ShowButton(kSecondButton, second, enabled);
    if (mModel->IsSelectable() && mModel->GetItemCount() > 0) SetItemSelection(kListItem, 0);
    EnableOK();
    GotoDlgCtrl(kListItem);
    return result;
}

// An empty text hides and disables the button whatever the enabled argument says.
void GenericListMessageBoxInteropWindow::ShowButton(int id, const Quarn::unistring& text, bool enabled) {
    CWnd* button = GetDlgItem(id);
    if (!button) return;
    SetDlgItemText(id, text);
    ::ShowWindow(button->m_hWnd, text.empty() ? SW_HIDE : SW_SHOW);
    ::EnableWindow(button->m_hWnd, !text.empty() && enabled);
}

void GenericListMessageBoxInteropWindow::EnableOK() {
    const bool picked = mModel && mModel->IsSelectable() && mModel->IsValidIndex(GetItemSelection(kListItem));
    if (CWnd* ok = GetDlgItem(IDOK)) ::EnableWindow(ok->m_hWnd, picked);
}

BOOL GenericListMessageBoxInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == kListItem && HIWORD(wParam) == kListRowPicked) {
        EnableOK();
        return TRUE;
    }
    if (id == kListItem && HIWORD(wParam) == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (id == kFirstButton) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (id == kSecondButton) {
        // A command for a disabled button is taken but ends nothing; otherwise the button's own
        // number is the window's result.
        if (CWnd* button = GetDlgItem(id); button && ::IsWindowEnabled(button->m_hWnd)) EndDialog(kSecondButton);
        return TRUE;
    }
    return InteropWindow::OnCommand(wParam, lParam);
}

void GenericListMessageBoxInteropWindow::OnOK() {
    // Nothing picked, or a list whose rows may not be picked, keeps the window up.
    const int row = GetItemSelection(kListItem);
    if (!mModel || !mModel->IsSelectable() || !mModel->IsValidIndex(row)) return;
    // Clearing first leaves the picked row as the sole selection.
    mModel->ClearSelection();
    mModel->AddToSelection(row);
    EndDialog(IDOK);
}
