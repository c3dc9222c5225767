/*
 * Shows the model's prompt and, on OK, hands the typed account name and password to the model,
 * confirms it and wipes the local password copy. Without a model the window still opens and
 * closes, with an empty prompt.
 */
#include "bridgekit/ReauthenticateInteropWindow.h"

#include "basekit/SecureClear.h"

namespace {

// The longest account name or password the window takes.
constexpr int kMaxLength = 100;

} // namespace

BOOL ReauthenticateInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    Quarn::unistring prompt;
    if (mModel) mModel->GetPrompt(prompt);
    SetDlgItemText(kPromptItem, prompt);
    GotoDlgCtrl(kAccountItem);
    return result;
}

void ReauthenticateInteropWindow::OnOK() {
    if (mModel) {
        // One unit beyond the limit leaves room for the terminating null that GetWindowTextW
        // counts in its size; the resize below drops the unused tail.
        Quarn::unistring password(kMaxLength + 1, u'\0');
        const CWnd* item = GetDlgItem(kPasswordItem);
        const int copied = item ? ::GetWindowTextW(item->m_hWnd, password.data(), kMaxLength + 1) : 0;
        password.resize(static_cast<size_t>(copied));
        std::u16string account = GetDlgItemText(kAccountItem);
        if (account.size() > kMaxLength) account.resize(kMaxLength);
        mModel->SetAccountName(Quarn::unistring(account));
        mModel->SetPassword(password);
        mModel->SetConfirmed(true);
        Quarn::SecureClear(password);
    }
    EndDialog(IDOK);
}
