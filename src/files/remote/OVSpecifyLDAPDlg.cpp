/*
 * Edits the directory settings in a working copy that is read at construction and written back on
 * OK. Clicks on the radios and boxes change that copy at once, because the label and the enabling
 * are worked out from it and not from the controls. The text boxes are read in OnOK, after the
 * port has passed its test. Only WriteLDAPSettings puts the result in force, so leaving the dialog
 * another way writes nothing.
 */
#include "files/remote/OVSpecifyLDAPDlg.h"

#include "platkit/XResource.h"
#include "platkit/XSound.h"

#include <charconv>

namespace {

void EnableDirectoryItem(CDialog& dialog, int id, bool on) {
    if (CWnd* item = dialog.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, on ? TRUE : FALSE);
}

// A port typed in the box: a whole number a server can listen on, else 0.
int32_t TypedPort(const Quarn::unistring& typed) {
    // from_chars skips no blanks, takes no plus sign and reports overflow, and the end test
    // refuses trailing text. So "636" gives 636, while "", " 389", "389x", "0" and "70000" all
    // give 0.
    const std::string text = typed.ToUTF8();
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return 0;
    return port;
}

} // namespace

OVSpecifyLDAPDlg::OVSpecifyLDAPDlg() : COVDialog(kTemplate) {
    ReadLDAPSettings(mSettings);
}

BOOL OVSpecifyLDAPDlg::OnInitDialog() {
    (void)COVDialog::OnInitDialog();
    for (int id : {kServerItem, kPortItem, kSearchBaseItem, kAccountItem, kPasswordItem, kDomainItem}) {
        if (CWnd* edit = GetDlgItem(id)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    }
    SetDlgItemText(kServerItem, Quarn::unistring::FromUTF8(mSettings.serverAddress));
    SetDlgItemText(kPortItem, Quarn::unistring::FromNumber(static_cast<int64_t>(mSettings.serverPort)));
    SetDlgItemText(kSearchBaseItem, Quarn::unistring::FromUTF8(mSettings.searchBase));
    SetDlgItemText(kAccountItem, Quarn::unistring::FromUTF8(mSettings.bindAccount));
    SetDlgItemText(kPasswordItem, Quarn::unistring::FromUTF8(mSettings.bindPassword));
    SetDlgItemText(kDomainItem, Quarn::unistring::FromUTF8(mSettings.domain));
    // The two radios are set as opposites of one flag, so exactly one starts ticked.
    CheckDlgButton(kNoAccountRadio, mSettings.useAccount ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kAccountRadio, mSettings.useAccount ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kNegotiateBox, mSettings.useNegotiate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSSLBox, mSettings.useSSL ? BST_CHECKED : BST_UNCHECKED);
    ShowAnonymousText();
    UpdateEnabling();
    GotoDlgCtrl(kServerItem);
    return FALSE;
}

void OVSpecifyLDAPDlg::ShowAnonymousText() {
    // With Negotiate on, a bind without an account uses the user's own ticket and is not
    // anonymous, so the radio's text changes with the box.
    if (CWnd* radio = GetDlgItem(kNoAccountRadio))
        radio->SetWindowText(XGetResString(329, mSettings.useNegotiate ? kOwnTicketText : kAnonymousText).c_str());
}

void OVSpecifyLDAPDlg::UpdateEnabling() {
    for (int id : {kAccountItem, kAccountLabel, kPasswordItem, kPasswordLabel})
        EnableDirectoryItem(*this, id, mSettings.useAccount);
    // The domain needs both flags: with an account but no Negotiate, the account and password are
    // enabled and the domain stays greyed.
    for (int id : {kDomainItem, kDomainLabel})
        EnableDirectoryItem(*this, id, mSettings.useAccount && mSettings.useNegotiate);
}

BOOL OVSpecifyLDAPDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const bool clicked = HIWORD(wParam) == BN_CLICKED;
    if (clicked && (id == kNoAccountRadio || id == kAccountRadio)) {
        CheckDlgButton(kNoAccountRadio, id == kNoAccountRadio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kAccountRadio, id == kAccountRadio ? BST_CHECKED : BST_UNCHECKED);
        // Must be set before UpdateEnabling, which looks at the flag and not at the radios.
        mSettings.useAccount = id == kAccountRadio;
        UpdateEnabling();
        return TRUE;
    }
    if (clicked && id == kNegotiateBox) {
        mSettings.useNegotiate = IsDlgButtonChecked(kNegotiateBox) == BST_CHECKED;
        ShowAnonymousText();
        UpdateEnabling();
        return TRUE;
    }
    if (clicked && id == kSSLBox) {
        // The port is left alone: ticking SSL with 389 in the box keeps 389 until the default-port
        // button is pressed.
        mSettings.useSSL = IsDlgButtonChecked(kSSLBox) == BST_CHECKED;
        return TRUE;
    }
    if (clicked && id == kDefaultPortButton) {
        // The box as it stands now: a tick set without a click counts as well.
        mSettings.useSSL = IsDlgButtonChecked(kSSLBox) == BST_CHECKED;
        // Replaces whatever was typed, with 636 when SSL is ticked and 389 when it is not.
        mSettings.serverPort = LDAPHostSettings::DefaultPort(mSettings.useSSL);
        SetDlgItemText(kPortItem, Quarn::unistring::FromNumber(static_cast<int64_t>(mSettings.serverPort)));
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void OVSpecifyLDAPDlg::OnOK() {
    // A port no server listens on keeps the dialog up with what was typed.
    const int32_t port = TypedPort(GetDlgItemText(kPortItem));
    // Tested before any setting is taken over, so a refused OK leaves the texts in mSettings as
    // they were.
    if (port == 0) {
        XSound::SysBeep(1);
        GotoDlgCtrl(kPortItem);
        return;
    }
    // The box's limit counts UTF-16 units while the cut works on UTF-8, where an accented letter
    // takes two bytes or more, so a text that fits the box may still be shortened.
    mSettings.serverAddress = CutDirectoryText(Quarn::unistring(GetDlgItemText(kServerItem)).ToUTF8());
    mSettings.serverPort = port;
    mSettings.searchBase = CutDirectoryText(Quarn::unistring(GetDlgItemText(kSearchBaseItem)).ToUTF8());
    mSettings.useNegotiate = IsDlgButtonChecked(kNegotiateBox) == BST_CHECKED;
    mSettings.useSSL = IsDlgButtonChecked(kSSLBox) == BST_CHECKED;
    mSettings.domain = CutDirectoryText(Quarn::unistring(GetDlgItemText(kDomainItem)).ToUTF8());
    // The ticks are read again here, so one set without a click is saved too.
    mSettings.useAccount = IsDlgButtonChecked(kAccountRadio) == BST_CHECKED;
    // Account and password are taken over even when the no-account radio is ticked; useAccount
    // alone says whether they apply.
    mSettings.bindAccount = CutDirectoryText(Quarn::unistring(GetDlgItemText(kAccountItem)).ToUTF8());
    mSettings.bindPassword = CutDirectoryText(Quarn::unistring(GetDlgItemText(kPasswordItem)).ToUTF8());
    WriteLDAPSettings(mSettings);
    COVDialog::OnOK();
}
