/*
 * Reaches a dialog's items by number and keeps the control objects that have taken over some of
 * their windows. The dialog is only referenced and must outlive the view; the controls are owned,
 * and are detached from their windows before they are destroyed.
 */
#include "platkit/XWndView.h"

#include "basekit/Unicode.h"
#include "win/AfxDialog.h"

void XWndView::SetParamText(const std::array<Quarn::unistring, 4>& params) {
    for (int id : mDialog.GetItemIds()) {
        const Quarn::unistring text = mDialog.GetDlgItemText(id);
        const Quarn::unistring filled =
            Quarn::Unicode::ParamText(text, params[0], params[1], params[2], params[3]);
        // Unchanged items are not written back, which spares them a needless text change.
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

XWndView::~XWndView() {
    // A control without a window has nothing left to detach.
    for (auto& [id, control] : mControls)
        if (control->m_hWnd) control->UnsubclassWindow();
}

CWnd* XWndView::GetCtl(int id) const {
    for (const auto& [itemId, control] : mControls)
        if (itemId == id && control->m_hWnd) return control.get();
    return nullptr;
}

CWnd* XWndView::AddCtlDynamic(int id, std::unique_ptr<CWnd> control) {
    CWnd* item = mDialog.m_hWnd ? mDialog.GetDlgItem(id) : nullptr;
    if (!item || !control) return nullptr;
    // The item's object may be the control being let go.
    HWND window = item->m_hWnd;
    // The old control must leave the window before the new one subclasses it, or their window
    // procedures would be unhooked out of order.
    std::erase_if(mControls, [&](auto& entry) {
        if (entry.first != id) return false;
        if (entry.second->m_hWnd) entry.second->UnsubclassWindow();
        return true;
    });
    if (!control->SubclassWindow(window)) return nullptr;
    mControls.emplace_back(id, std::move(control));
    // The vector moves its owning pointers when it grows, not the controls, so pointers returned
    // earlier stay valid.
    return mControls.back().second.get();
}
