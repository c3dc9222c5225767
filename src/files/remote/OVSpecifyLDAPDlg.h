#pragma once

#include "files/remote/DirectoryHosts.h"
#include "ui/dialogs/COVDialog.h"

/// The directory the Open Remote dialog asks for hosts: its server, port and
/// search base, and how to bind (anonymously or with the user's own ticket,
/// or with an account). Opens with the settings in force and writes them on
/// OK; the caller reads them back with GetSettings.
class OVSpecifyLDAPDlg : public COVDialog {
public:
    static constexpr UINT kTemplate = 5045;
    enum : int {
        kServerItem = 104,
        kAccountLabel = 105,
        kAccountItem = 106,
        kPasswordLabel = 107,
        kPasswordItem = 108,
        kPortItem = 110,
        kDefaultPortButton = 111,
        kSearchBaseItem = 113,
        kNoAccountRadio = 114,
        kAccountRadio = 115,
        kNegotiateBox = 116,
        kDomainLabel = 117,
        kDomainItem = 118,
        kSSLBox = 120
    };
    /// The texts of radio 114: without and with the user's own ticket.
    static constexpr int32_t kAnonymousText = 1166, kOwnTicketText = 1167;
    static constexpr int kTextLimit = static_cast<int>(kDirectoryTextLimit);

    OVSpecifyLDAPDlg();
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// The default-port button and the boxes change the dialog and leave it up.
    bool StaysOpenAcrossPresses() const override { return true; }
    const LDAPHostSettings& GetSettings() const { return mSettings; }

private:
    void UpdateEnabling();
    void ShowAnonymousText();

    LDAPHostSettings mSettings;
};
