/*
 * Fills a dialog from its own copy of one host and puts the edited values into that copy on OK.
 * OnCommand keeps the two radios opposed, and UpdateItems enables what fits them and the address
 * box. OnOK reads the address before it changes the copy, so a refused OK leaves the host as it
 * was.
 */
#include "files/remote/OVRemoteFavoriteDlg.h"

#include "platkit/XSound.h"

namespace {
void EnableFavoriteItem(CDialog& dialog, int id, bool on) {
    if (CWnd* item = dialog.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, on ? TRUE : FALSE);
}
} // namespace

OVRemoteFavoriteDlg::OVRemoteFavoriteDlg(const HostInfo& host) : COVDialog(kTemplate), mHost(host) {}

// Either line-end character closes a line, so the pair "\r\n" merely adds a blank line that is
// dropped: "A\r\nB" becomes "A\rB\r". The last line needs no line end.
Quarn::unistring OVRemoteFavoriteDlg::FileNamesOf(const Quarn::unistring& typed) {
    Quarn::unistring names;
    Quarn::unistring line;
    for (char16_t c : typed) {
        if (c == u'\r' || c == u'\n') {
            if (!line.empty()) names += line + u'\r';
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) names += line + u'\r';
    return names;
}

BOOL OVRemoteFavoriteDlg::OnInitDialog() {
    (void)COVDialog::OnInitDialog();
    for (int id : {kAddressItem, kNameItem, kFileNamesItem}) {
        // EM_LIMITTEXT holds back typing only, not text set by the program; hence the cuts to
        // kTextLimit below.
        if (CWnd* edit = GetDlgItem(id)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    }
    // A new host shows an empty box, not the text of an empty address.
    if (!mHost.address.IsEmpty())
        SetDlgItemText(kAddressItem, Quarn::unistring::FromUTF8(mHost.GetAddressPortString()).substr(0, kTextLimit));
    SetDlgItemText(kNameItem, mHost.displayName.substr(0, kTextLimit));
    // A listing's failure message is no list of names to edit.
    if (mHost.fileNames.empty() || mHost.fileNames.front() != u'\r')
        SetDlgItemText(kFileNamesItem, mHost.fileNames.substr(0, kTextLimit));
    CheckDlgButton(kAllFilesRadio, mHost.showAllFiles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kTheseFilesRadio, mHost.showAllFiles ? BST_UNCHECKED : BST_CHECKED);
    // Comes after the radios and the address are set, since it reads them back from the controls.
    UpdateItems();
    GotoDlgCtrl(kAddressItem);
    // FALSE tells Windows that the focus is already placed; TRUE would move it to the default
    // control.
    return FALSE;
}

void OVRemoteFavoriteDlg::UpdateItems() {
    const bool listed = IsDlgButtonChecked(kTheseFilesRadio) == BST_CHECKED;
    EnableFavoriteItem(*this, kFileNamesItem, listed);
    EnableFavoriteItem(*this, kFileNamesNote, listed);
    // Any text enables OK; whether it reads as an address is settled in OnOK.
    EnableFavoriteItem(*this, IDOK, !GetDlgItemText(kAddressItem).empty());
}

BOOL OVRemoteFavoriteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if ((id == kAllFilesRadio || id == kTheseFilesRadio) && HIWORD(wParam) == BN_CLICKED) {
        CheckDlgButton(kAllFilesRadio, id == kAllFilesRadio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kTheseFilesRadio, id == kTheseFilesRadio ? BST_CHECKED : BST_UNCHECKED);
    }
    const BOOL handled = COVDialog::OnCommand(wParam, lParam);
    if (id == kAllFilesRadio || id == kTheseFilesRadio || (id == kAddressItem && HIWORD(wParam) == EN_CHANGE))
        UpdateItems();
    return handled;
}

void OVRemoteFavoriteDlg::OnOK() {
    // An address that cannot be read keeps the dialog up with what was typed.
    Quarn::HostAddress address;
    const Quarn::unistring typed = GetDlgItemText(kAddressItem).substr(0, kTextLimit);
    if (typed.empty() || !FavoriteHostsSingleton::ReadAddress(typed, address)) {
        XSound::SysBeep(1);
        return;
    }
    mHost.address = address;
    mHost.displayName = GetDlgItemText(kNameItem).substr(0, kTextLimit);
    mHost.showAllFiles = IsDlgButtonChecked(kTheseFilesRadio) != BST_CHECKED;
    // Stored whichever radio is ticked, so the names outlast a switch to all files.
    mHost.fileNames = FileNamesOf(GetDlgItemText(kFileNamesItem).substr(0, kTextLimit));
    COVDialog::OnOK();
}
