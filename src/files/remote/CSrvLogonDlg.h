#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

/// Logging on to a host for its list of files: as a guest, or with an
/// account name and password. OK stands disabled while the account is chosen
/// and its name is empty, so a password never goes out as an account name.
/// Nothing typed here is stored: a logon the host accepts is kept for the
/// run by the session only.
class CSrvLogonDlg : public COVDialog {
public:
    static constexpr UINT kTemplate = 5530;
    enum : int {
        kGuestRadio = 100,
        kAccountRadio = 101,
        kAccountItem = 102,
        kPasswordItem = 103,
        kAccountLabel = 105,
        kPasswordLabel = 106,
        kRememberBox = 107,
        kTextItem = 108
    };
    static constexpr int kTextLimit = 100;

    CSrvLogonDlg(Quarn::unistring& accountName, Quarn::unistring& password, const Quarn::unistring& hostText,
                 bool firstAttempt, const Quarn::unistring& sessionName);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool IsAsGuest() const { return mAsGuest; }

private:
    void UpdateItems();
    bool AccountChosen() const;

    Quarn::unistring& mAccountName;
    Quarn::unistring& mPassword;
    Quarn::unistring mHostText;
    bool mFirstAttempt;
    Quarn::unistring mSessionName;
    bool mAsGuest{false};
};
