/*
 * Lets the user edit an address held in the caller's string. The text goes into the edit control
 * when the dialog opens and is written back only by a saving data exchange. In Insert from URL
 * mode, OK follows the field: it is set once at opening and again on each change notification.
 */
#include "scripting/COpenURLDlog.h"

#include "platkit/XResource.h"
#include "platkit/XSound.h"

namespace {
constexpr int32_t kOpenURLTitle = 2716;
constexpr int32_t kInsertFromURLTitle = 2717;
} // namespace

COpenURLDlog::COpenURLDlog(Quarn::unistring& address, Mode mode)
    : COVDialog(kTemplate), mAddress(address), mMode(mode) {
    SetParamTexts(XGetResString(329, mode == kOpenURL ? kOpenURLTitle : kInsertFromURLTitle));
}

BOOL COpenURLDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // EM_LIMITTEXT bounds only what the user enters, not text set by the program, so the address
    // is cut separately on the next line.
    if (CWnd* edit = GetDlgItem(kAddressItem)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    SetDlgItemText(kAddressItem, mAddress.substr(0, kTextLimit));
    EnableOK();
    GotoDlgCtrl(kAddressItem);
    return result;
}

void COpenURLDlog::EnableOK() {
    if (mMode != kInsertFromURL) return;
    if (CWnd* ok = GetDlgItem(IDOK)) ::EnableWindow(ok->m_hWnd, GetDlgItemText(kAddressItem).empty() ? FALSE : TRUE);
}

BOOL COpenURLDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kAddressItem && HIWORD(wParam) == EN_CHANGE) EnableOK();
    return COVDialog::OnCommand(wParam, lParam);
}

void COpenURLDlog::OnOK() {
    // OK stands disabled while the address is empty; a key that reaches it anyway is refused.
    if (mMode == kInsertFromURL && GetDlgItemText(kAddressItem).empty()) {
        XSound::SysBeep(1);
        return;
    }
    COVDialog::OnOK();
}

void COpenURLDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) mAddress = GetDlgItemText(kAddressItem);
}
