#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstddef>

/// The login, password and user-name dialogs. Every text a password item held
/// is wiped from the dialog's own strings once the dialog has handed it on; the
/// items' window texts are wiped by the window system (they are password edits).

/// Names and passwords longer than this are cut.
constexpr size_t kMaxLoginTextLength = 100;

/// Set when the user confirmed the login dialog with an empty account name
/// (the password was then taken as the account name too); while it is set, an
/// account name equal to the password is not shown again.
bool IsAccountLeftEmpty();
void SetAccountLeftEmpty(bool on);
/// True from the password-change dialog's set-up until it goes.
bool IsChangePasswordDialogUp();

/// The text cut to at most `length` characters, the last of them an ellipsis.
Quarn::unistring ElideToLength(const Quarn::unistring& text, size_t length);

/// The password-change dialog, of a login (during-login) and of the Change
/// Password command. OK only when the new password and its repetition agree.
class CChangePasswordDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1526;
    enum : int { kOldItem = 100, kNewItem = 101, kAgainItem = 102, kQualityItem = 307, kMismatchItem = 308 };

    CChangePasswordDlog(const Quarn::unistring& accountName, Quarn::unistring& oldPassword,
                        Quarn::unistring& newPassword, bool duringLogin);
    ~CChangePasswordDlog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnPasswordChange();

    Quarn::unistring mAccountName;
    Quarn::unistring& mOldPassword;
    Quarn::unistring& mNewPassword;
    bool mDuringLogin{false};

    DECLARE_MESSAGE_MAP()
};

/// The login dialog: an account and its password, or the guest account.
class CAskPasswordDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1523;
    enum : int {
        kGuestItem = 100,
        kAccountModeItem = 101,
        kAccountItem = 102,
        kPasswordItem = 103,
        kChangePasswordItem = 104,
        kAccountLabelItem = 105,
        kPasswordLabelItem = 106,
        kRememberItem = 107,
    };

    CAskPasswordDlog(const Quarn::UniversalPath& path, Quarn::unistring& accountName,
                     Quarn::unistring& password, Quarn::unistring& newPassword, bool guestAllowed,
                     bool keychainOffered, int connectionType);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnGuestMode();
    void OnAccountMode();
    void OnAccountChange();
    void OnChangePassword();
    void ShowMode(bool accountMode);
    bool IsAccountMode() const;

    Quarn::UniversalPath mPath;
    Quarn::unistring& mAccountName;
    Quarn::unistring& mPassword;
    Quarn::unistring& mNewPassword;
    bool mGuestAllowed{false};
    bool mKeychainOffered{false};

    DECLARE_MESSAGE_MAP()
};

/// An account name and password with a prompt of the caller's: the full-access
/// account a file asks for.
class CUserNamePasswordDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4103;
    enum : int {
        kHiddenItem = 100,
        kPasswordItem = 101,
        kAccountItem = 102,
        kOtherHiddenItem = 103,
        kPromptItem = 105
    };

    CUserNamePasswordDlog(const Quarn::unistring& title, const Quarn::unistring& prompt,
                          Quarn::unistring& accountName, Quarn::unistring& password);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    Quarn::unistring mTitle;
    Quarn::unistring mPrompt;
    Quarn::unistring& mAccountName;
    Quarn::unistring& mPassword;
};

/// The user's name, asked on the first run. It is an application window of
/// its own: headless, it takes only an answer given for its template.
class CUserNameDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8890;
    static constexpr int kNameItem = 100;
    static constexpr size_t kMaxNameLength = 31;

    explicit CUserNameDialog(Quarn::unistring& userName);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    Quarn::unistring& mUserName;
};
