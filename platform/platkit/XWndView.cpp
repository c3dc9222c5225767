#include "platkit/XWndView.h"

#include "basekit/Unicode.h"
#include "win/AfxDialog.h"

void XWndView::SetParamText(const std::array<Quarn::unistring, 4>& params) {
    for (int id : mDialog.GetItemIds()) {
        const Quarn::unistring text = mDialog.GetDlgItemText(id);
        const Quarn::unistring filled =
            Quarn::Unicode::ParamText(text, params[0], params[1], params[2], params[3]);
        if (filled != text) mDialog.SetDlgItemText(id, filled);
    }
}

void XWndView::SetCtlText(int id, const Quarn::unistring& text) {
    mDialog.SetDlgItemText(id, text);
}

Quarn::unistring XWndView::GetCtlText(int id) const {
    return Quarn::unistring(mDialog.GetDlgItemText(id));
}

void XWndView::SetCtlCheck(int id, int check) {
    mDialog.CheckDlgButton(id, check);
}

int XWndView::GetCtlCheck(int id) const {
    return mDialog.IsDlgButtonChecked(id);
}

void XWndView::SetCtlFocus(int id) {
    mDialog.GotoDlgCtrl(id);
}

void XWndView::EnableCtl(int id, bool enable) {
    if (CWnd* item = mDialog.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, enable ? TRUE : FALSE);
}

void XWndView::ShowCtl(int id, bool show) {
    if (CWnd* item = mDialog.GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
