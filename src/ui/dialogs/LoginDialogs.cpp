/*
 * Runs modal dialogs that ask for an account, a password, a new password or a user name. Each
 * dialog holds references to strings of its caller: OnInitDialog fills items from them, and OnOK
 * writes the answers back before it ends the dialog with IDOK. The login dialog can open the
 * password-change dialog on top of itself; once that is confirmed, the old password goes into the
 * login's own password item and the login's OnOK completes both steps. Two file-wide flags outlive
 * the dialogs and tell later ones whether a login had no account name and whether a password
 * change is up.
 */
#include "ui/dialogs/LoginDialogs.h"

#include "basekit/PasswordKeychain.h"
#include "basekit/SecureClear.h"
#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/PasswordQuality.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

// Rewritten by every confirmed login and kept after the dialog is gone, so that a later dialog can
// tell that the account name it was given is really the password.
bool sAccountLeftEmpty = false;
bool sChangePasswordDialogUp = false;

constexpr int kTextGroup = 329;
constexpr int kChangePasswordTitle = 1616;
constexpr int kChangePasswordAtLoginTitle = 1617;
constexpr int kPasswordsDifferText = 1618;
constexpr int kKeychainLabel = 887;
// Counts the ellipsis: a name of 40 characters is shown as its first 33 and the ellipsis, a name
// of 34 in full.
constexpr size_t kShownAccountLength = 34;
constexpr int32_t kPasswordsDiffer = 3851;

/// The connection type's security icon of the login dialog; none for the others.
struct SecurityIcon {
    int connectionType;
    int icon;
};
constexpr SecurityIcon kSecurityIcons[] = {{1, 1540}, {2, 1539}, {3, 1538}};

Quarn::unistring Text(int id) {
    return Quarn::DBResource::GetResourceString(kTextGroup, id);
}

Quarn::unistring Cut(Quarn::unistring text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// A password item's text, cut to what the item takes, read straight into the
// string returned, so that no other copy is left behind to be wiped.
Quarn::unistring ItemText(const CDialog& dialog, int id, size_t length) {
    // One unit more than the length, for the terminator GetWindowTextW writes: a length of 100
    // gives a buffer of 101 and at most 100 characters copied. The resize below drops the unused
    // rest; a missing item reads as empty text.
    Quarn::unistring text(length + 1, u'\0');
    const CWnd* item = dialog.GetDlgItem(id);
    const int copied = item ? ::GetWindowTextW(item->m_hWnd, text.data(), static_cast<int>(length + 1)) : 0;
    text.resize(static_cast<size_t>(copied));
    return text;
}

// Puts a secret into a password item, cut to what the item takes; a cut copy
// is wiped once the item has it.
void SetSecretItem(CDialog& dialog, int id, const Quarn::unistring& secret, size_t length) {
    if (secret.size() <= length) {
        dialog.SetDlgItemText(id, secret);
        return;
    }
    Quarn::unistring cut(secret.substr(0, length));
    dialog.SetDlgItemText(id, cut);
    Quarn::SecureClear(cut);
}

} // namespace

bool IsAccountLeftEmpty() {
    return sAccountLeftEmpty;
}

void SetAccountLeftEmpty(bool on) {
    sAccountLeftEmpty = on;
}

bool IsChangePasswordDialogUp() {
    return sChangePasswordDialogUp;
}

Quarn::unistring ElideToLength(const Quarn::unistring& text, size_t length) {
    // A length of 0 returns the text whole, since length - 1 would wrap around to the largest
    // size_t.
    if (text.size() <= length || length == 0) return text;
    return Quarn::unistring(text.substr(0, length - 1)) + u"\u2026";
}

// The password-change dialog.

BEGIN_MESSAGE_MAP(CChangePasswordDlog, COVDialog)
ON_CONTROL(EN_CHANGE, CChangePasswordDlog::kNewItem, OnPasswordChange)
ON_CONTROL(EN_CHANGE, CChangePasswordDlog::kAgainItem, OnPasswordChange)
END_MESSAGE_MAP()

CChangePasswordDlog::CChangePasswordDlog(const Quarn::unistring& accountName, Quarn::unistring& oldPassword,
                                         Quarn::unistring& newPassword, bool duringLogin)
    : COVDialog(kTemplate), mAccountName(accountName), mOldPassword(oldPassword), mNewPassword(newPassword),
      mDuringLogin(duringLogin) {}

CChangePasswordDlog::~CChangePasswordDlog() {
    // Cleared here and not in OnOK, so the flag stays set until the dialog object is destroyed,
    // however the dialog was ended.
    sChangePasswordDialogUp = false;
}

BOOL CChangePasswordDlog::OnInitDialog() {
    const Quarn::unistring title = Text(mDuringLogin ? kChangePasswordAtLoginTitle : kChangePasswordTitle);
    // After a login without an account name the account equals the password, so showing it in the
    // dialog's text would reveal the password.
    const bool hideAccount = IsAccountLeftEmpty() && mAccountName == mOldPassword;
    SetParamTexts(hideAccount ? Quarn::unistring() : ElideToLength(mAccountName, kShownAccountLength), title);
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(title.c_str());
    SetSecretItem(*this, kOldItem, mOldPassword, kMaxLoginTextLength);
    SetSecretItem(*this, kNewItem, mNewPassword, kMaxLoginTextLength);
    // The repetition starts with the same text as the new password, so a new password handed in by
    // the caller need not be typed again to pass OnOK.
    SetSecretItem(*this, kAgainItem, mNewPassword, kMaxLoginTextLength);
    // Brings the quality and mismatch texts in line with the prefilled items before the user types
    // anything.
    OnPasswordChange();
    SetCtlFocus(kOldItem);
    sChangePasswordDialogUp = true;
    return result;
}

// Runs for a change in either of the two items and reads both again, as each edit can make them
// agree or differ. The quality text follows the new password alone. Two empty items count as equal
// and show no mismatch.
void CChangePasswordDlog::OnPasswordChange() {
    Quarn::unistring typed = ItemText(*this, kNewItem, kMaxLoginTextLength);
    Quarn::unistring again = ItemText(*this, kAgainItem, kMaxLoginTextLength);
    SetCtlText(kQualityItem, Quarn::EARPaswordQualityDescription(typed));
    SetCtlText(kMismatchItem, typed == again ? Quarn::unistring() : Text(kPasswordsDifferText));
    Quarn::SecureClear(typed);
    Quarn::SecureClear(again);
}

// Compares the texts as cut by ItemText, so two that differ only after character 100 pass as
// equal. When they differ, the error is reported, the dialog stays open and the caller's strings
// keep their former values.
void CChangePasswordDlog::OnOK() {
    Quarn::unistring typed = ItemText(*this, kNewItem, kMaxLoginTextLength);
    Quarn::unistring again = ItemText(*this, kAgainItem, kMaxLoginTextLength);
    const bool same = typed == again;
    Quarn::SecureClear(again);
    if (!same) {
        Quarn::SecureClear(typed);
        ReportError(Quarn::DBError(kPasswordsDiffer));
        return;
    }
    // The caller's old value is wiped before the assignment, which by itself need not overwrite
    // the characters it replaces. The same holds for the new password below.
    Quarn::SecureClear(mOldPassword);
    mOldPassword = ItemText(*this, kOldItem, kMaxLoginTextLength);
    Quarn::SecureClear(mNewPassword);
    mNewPassword = typed;
    Quarn::SecureClear(typed);
    EndDialog(IDOK);
}

// The login dialog.

BEGIN_MESSAGE_MAP(CAskPasswordDlog, COVDialog)
ON_COMMAND(CAskPasswordDlog::kGuestItem, OnGuestMode)
ON_COMMAND(CAskPasswordDlog::kAccountModeItem, OnAccountMode)
ON_COMMAND(CAskPasswordDlog::kChangePasswordItem, OnChangePassword)
ON_CONTROL(EN_CHANGE, CAskPasswordDlog::kAccountItem, OnAccountChange)
END_MESSAGE_MAP()

CAskPasswordDlog::CAskPasswordDlog(const Quarn::UniversalPath& path, Quarn::unistring& accountName,
                                   Quarn::unistring& password, Quarn::unistring& newPassword,
                                   bool guestAllowed, bool keychainOffered, int connectionType)
    : COVDialog(kTemplate), mPath(path), mAccountName(accountName), mPassword(password),
      mNewPassword(newPassword), mGuestAllowed(guestAllowed), mKeychainOffered(keychainOffered) {
    // Each connection type has one entry in the table, so at most one icon is set; a type without
    // an entry sets none.
    for (const SecurityIcon& icon : kSecurityIcons)
        if (icon.connectionType == connectionType) SetSecurityIcon(icon.icon);
}

// Chooses the starting mode from the account name handed in: the guest name opens in guest mode if
// guests are allowed, any other name in account mode.
BOOL CAskPasswordDlog::OnInitDialog() {
    SetParamTexts(mPath.GetBaseName());
    const BOOL result = COVDialog::OnInitDialog();
    const Quarn::unistring& guest = Quarn::DBUserAccount::sGuestAccountName;
    // Where guests are not allowed, the guest name must not be offered as an account. This clears
    // the caller's string at once, before the user confirms anything.
    if (mAccountName == guest && !mGuestAllowed) mAccountName.clear();
    if (mKeychainOffered) {
        Quarn::unistring account;
        Quarn::unistring stored;
        // A remembered password is not shown again as if it had been typed.
        if (Quarn::PasswordKeychain::LookupPassword(mPath, account, stored) && account == mAccountName &&
            stored == mPassword)
            Quarn::SecureClear(mPassword);
        Quarn::SecureClear(stored);
    }
    ShowCtl(kRememberItem, mKeychainOffered);
    EnableCtl(kGuestItem, mGuestAllowed);
    const bool accountMode = !(mAccountName == guest && mGuestAllowed);
    SetCtlCheck(kGuestItem, accountMode ? 0 : 1);
    SetCtlCheck(kAccountModeItem, accountMode ? 1 : 0);
    if (accountMode) {
        // Same rule as in the password-change dialog: an account name that is only a copy of the
        // password is left blank, and the keyboard focus then goes to the account item.
        const bool hideAccount = IsAccountLeftEmpty() && mAccountName == mPassword;
        const Quarn::unistring shown = hideAccount ? Quarn::unistring() : mAccountName;
        SetCtlText(kAccountItem, shown);
        SetSecretItem(*this, kPasswordItem, mPassword, kMaxLoginTextLength);
        SetCtlFocus(shown.empty() ? kAccountItem : kPasswordItem);
    }
    // Must follow the two check marks above, because OnAccountChange, called from ShowMode, reads
    // the mode back from the guest item.
    ShowMode(accountMode);
    sChangePasswordDialogUp = false;
    CenterWindow();
    ShowWindow(SW_SHOW);
    return result;
}

bool CAskPasswordDlog::IsAccountMode() const {
    // With guests not allowed this is account mode whatever the guest item's check says.
    return !(mGuestAllowed && GetCtlCheck(kGuestItem) == 1);
}

void CAskPasswordDlog::ShowMode(bool accountMode) {
    for (int item : {kAccountItem, kPasswordItem, kAccountLabelItem, kPasswordLabelItem})
        EnableCtl(item, accountMode);
    // The change-password button depends on the mode as well as on the account text, so it is set
    // anew on each switch.
    OnAccountChange();
}

void CAskPasswordDlog::OnGuestMode() {
    if (!mGuestAllowed) return;
    SetCtlCheck(kGuestItem, 1);
    SetCtlCheck(kAccountModeItem, 0);
    ShowMode(false);
}

void CAskPasswordDlog::OnAccountMode() {
    SetCtlCheck(kGuestItem, 0);
    SetCtlCheck(kAccountModeItem, 1);
    ShowMode(true);
    SetCtlFocus(kAccountItem);
}

void CAskPasswordDlog::OnAccountChange() {
    EnableCtl(kChangePasswordItem, IsAccountMode() && !GetCtlText(kAccountItem).empty());
}

// Collects the old and the new password in local strings and, on OK, finishes the login in the
// same step. On cancel the login dialog stays open as it was.
void CAskPasswordDlog::OnChangePassword() {
    const Quarn::unistring account = Cut(GetCtlText(kAccountItem), kMaxLoginTextLength);
    if (!IsAccountMode() || account.empty()) return;
    Quarn::unistring oldPassword;
    Quarn::unistring newPassword;
    CChangePasswordDlog change(account, oldPassword, newPassword, false);
    if (change.DoModal() == IDOK) {
        // OnOK takes the password from this item, so the old password, with which the login is
        // made, has to be there before OnOK is called.
        SetCtlText(kPasswordItem, oldPassword);
        Quarn::SecureClear(mNewPassword);
        mNewPassword = newPassword;
        OnOK();
    }
    // Reached after OK and cancel alike, so the local copies are wiped either way.
    Quarn::SecureClear(oldPassword);
    Quarn::SecureClear(newPassword);
}

// Turns the items into the caller's account and password. An account left empty takes the password
// as its name: nothing and "swan" give "swan" for both, and the flag records it. Guest mode uses
// the guest account's name for both.
void CAskPasswordDlog::OnOK() {
    SetAccountLeftEmpty(false);
    Quarn::SecureClear(mPassword);
    if (IsAccountMode()) {
        mAccountName = Cut(GetCtlText(kAccountItem), kMaxLoginTextLength);
        mPassword = ItemText(*this, kPasswordItem, kMaxLoginTextLength);
        if (mAccountName.empty()) {
            mAccountName = mPassword;
            SetAccountLeftEmpty(true);
        }
    } else {
        mAccountName = Quarn::DBUserAccount::sGuestAccountName;
        mPassword = Quarn::DBUserAccount::sGuestAccountName;
    }
    // A new password, if there is one, is the one stored, since the old one stops working once the
    // change is made.
    if (mKeychainOffered && GetCtlCheck(kRememberItem) == 1)
        Quarn::PasswordKeychain::AddOrUpdatePassword(
            mPath, mAccountName, mNewPassword.empty() ? mPassword : mNewPassword, Text(kKeychainLabel));
    EndDialog(IDOK);
}

// The account-and-password prompt.

CUserNamePasswordDlog::CUserNamePasswordDlog(const Quarn::unistring& title, const Quarn::unistring& prompt,
                                             Quarn::unistring& accountName, Quarn::unistring& password)
    : COVDialog(kTemplate), mTitle(title), mPrompt(prompt), mAccountName(accountName), mPassword(password) {}

BOOL CUserNamePasswordDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(mTitle.c_str());
    SetCtlText(kPromptItem, mPrompt);
    SetCtlText(kAccountItem, Cut(mAccountName, kMaxLoginTextLength));
    // The password handed in is not shown; OnOK replaces it with whatever is typed, even with
    // nothing.
    SetCtlText(kPasswordItem, {});
    ShowCtl(kHiddenItem, false);
    ShowCtl(kOtherHiddenItem, false);
    SetCtlFocus(mAccountName.empty() ? kAccountItem : kPasswordItem);
    return result;
}

void CUserNamePasswordDlog::OnOK() {
    mAccountName = Cut(GetCtlText(kAccountItem), kMaxLoginTextLength);
    Quarn::SecureClear(mPassword);
    mPassword = ItemText(*this, kPasswordItem, kMaxLoginTextLength);
    EndDialog(IDOK);
}

// The user-name dialog.

CUserNameDialog::CUserNameDialog(Quarn::unistring& userName) : COVDialog(kTemplate), mUserName(userName) {}

// Also marks the window as an application window, which gives it a taskbar button, and brings it
// to the top without moving or resizing it.
BOOL CUserNameDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(Quarn::DBResource::GetResourceString(kTextGroup, 989).c_str());
    // EM_LIMITTEXT below restricts only what the user enters, not text set by the program, so the
    // starting name has to be cut here.
    SetCtlText(kNameItem, Cut(mUserName, kMaxNameLength));
    if (CWnd* item = GetDlgItem(kNameItem)) item->SendMessage(EM_LIMITTEXT, kMaxNameLength, 0);
    SetCtlFocus(kNameItem);
    CenterWindow();
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return result;
}

void CUserNameDialog::OnOK() {
    mUserName = Cut(GetCtlText(kNameItem), kMaxNameLength);
    EndDialog(IDOK);
}
