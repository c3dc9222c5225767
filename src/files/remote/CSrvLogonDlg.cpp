/*
 * Asks how to log on to a host, as a guest or with an account, and hands the answer back through
 * two strings the caller owns. The account and password members are references, so those strings
 * must outlive the dialog. OnInitDialog fills the items, UpdateItems follows the radio buttons and
 * the typed name, and DoDataExchange stores the answer on its saving pass. The caller tells the
 * two outcomes apart with IsAsGuest.
 */
#include "files/remote/CSrvLogonDlg.h"

#include "platkit/XResource.h"
#include "platkit/XSound.h"

namespace {
constexpr int32_t kFirstTitle = 1675, kAgainTitle = 1676, kFirstText = 1677, kAgainText = 1678;

void EnableLogonItem(CDialog& dialog, int id, bool on) {
    if (CWnd* item = dialog.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, on ? TRUE : FALSE);
}

// Replaces the first ^1 only; a text without the mark comes back unchanged. "Log on to ^1" with
// "Studio" gives "Log on to Studio".
Quarn::unistring WithParam(Quarn::unistring text, const Quarn::unistring& param) {
    const size_t at = text.find(u"^1");
    if (at != Quarn::unistring::npos) text.replace(at, 2, param);
    return text;
}
} // namespace

CSrvLogonDlg::CSrvLogonDlg(Quarn::unistring& accountName, Quarn::unistring& password,
                           const Quarn::unistring& hostText, bool firstAttempt, const Quarn::unistring& sessionName)
    : COVDialog(kTemplate), mAccountName(accountName), mPassword(password), mHostText(hostText),
      mFirstAttempt(firstAttempt), mSessionName(sessionName) {}

BOOL CSrvLogonDlg::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(XGetResString(329, mFirstAttempt ? kFirstTitle : kAgainTitle).c_str());
    for (int id : {kAccountItem, kPasswordItem}) {
        if (CWnd* edit = GetDlgItem(id)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    }
    // With no name from the caller, the session's name is offered and the password is dropped, as
    // it came without an account. This already changes the caller's strings, before OK is pressed.
    if (mAccountName.empty()) {
        mAccountName = mSessionName.substr(0, kTextLimit);
        mPassword.clear();
    }
    SetDlgItemText(kTextItem, WithParam(XGetResString(329, mFirstAttempt ? kFirstText : kAgainText), mHostText));
    CheckDlgButton(kGuestRadio, BST_UNCHECKED);
    CheckDlgButton(kAccountRadio, BST_CHECKED);
    if (!mAccountName.empty()) {
        // EM_LIMITTEXT limits typing, not text set by the program, so the cut is made here too.
        SetDlgItemText(kAccountItem, mAccountName.substr(0, kTextLimit));
        SetDlgItemText(kPasswordItem, mPassword.substr(0, kTextLimit));
        GotoDlgCtrl(kPasswordItem);
    }
    // Nothing typed here is kept on disk: the box that would keep it stays hidden.
    if (CWnd* box = GetDlgItem(kRememberBox)) ::ShowWindow(box->m_hWnd, SW_HIDE);
    UpdateItems();
    // FALSE keeps the focus GotoDlgCtrl gave the password item; TRUE would let Windows set its
    // default focus.
    return mAccountName.empty() ? result : FALSE;
}

bool CSrvLogonDlg::AccountChosen() const {
    return IsDlgButtonChecked(kAccountRadio) == BST_CHECKED;
}

void CSrvLogonDlg::UpdateItems() {
    const bool account = AccountChosen();
    for (int id : {kAccountLabel, kAccountItem, kPasswordLabel, kPasswordItem}) EnableLogonItem(*this, id, account);
    // A guest needs no name, so OK is disabled only for an account with an empty one.
    EnableLogonItem(*this, IDOK, !account || !GetDlgItemText(kAccountItem).empty());
}

BOOL CSrvLogonDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == kGuestRadio || id == kAccountRadio) {
        if (HIWORD(wParam) == BN_CLICKED) {
            CheckDlgButton(kGuestRadio, id == kGuestRadio ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(kAccountRadio, id == kAccountRadio ? BST_CHECKED : BST_UNCHECKED);
        }
        if (id == kAccountRadio) GotoDlgCtrl(kAccountItem);
    }
    const BOOL handled = COVDialog::OnCommand(wParam, lParam);
    if (id == kGuestRadio || id == kAccountRadio || (id == kAccountItem && HIWORD(wParam) == EN_CHANGE)) UpdateItems();
    return handled;
}

void CSrvLogonDlg::OnOK() {
    // OK stands disabled while the account is chosen without a name; a key that reaches it anyway is refused.
    if (AccountChosen() && GetDlgItemText(kAccountItem).empty()) {
        XSound::SysBeep(1);
        return;
    }
    COVDialog::OnOK();
}

void CSrvLogonDlg::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) return;
    if (AccountChosen()) {
        mAccountName = GetDlgItemText(kAccountItem).substr(0, kTextLimit);
        mPassword = GetDlgItemText(kPasswordItem).substr(0, kTextLimit);
        mAsGuest = false;
    } else {
        // The strings may still hold the name offered by OnInitDialog, so only this flag marks a
        // guest.
        mAsGuest = true;
    }
}
