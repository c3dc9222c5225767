#pragma once

// The bridge that lets one dialog class be shown either as a classic window or
// as a managed one. Both roads lead to the same dialog item model and the same
// scripted user here; the choice is only recorded.

#include "win/AfxDialog.h"

class WPFCBase {
public:
    virtual ~WPFCBase() = default;
    /// True when the dialog is shown as a managed window.
    virtual bool IsWPF() const { return false; }
    /// The icon that tells how safe the connection is (0: none); nothing here draws it.
    void SetSecurityIcon(int icon) { mSecurityIcon = icon; }
    int GetSecurityIcon() const { return mSecurityIcon; }

private:
    int mSecurityIcon{0};
};

class WPFCDialog : public CDialog, public WPFCBase {
public:
    explicit WPFCDialog(UINT templateId = 0, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    int DoModal() override { return CDialog::DoModal(); }
    BOOL PreTranslateMessage(MSG* pMsg) override { return CDialog::PreTranslateMessage(pMsg); }
};

class WPFCPropertyPage : public CPropertyPage, public WPFCBase {
public:
    WPFCPropertyPage() = default;
};

class WPFCPropertySheet : public CPropertySheet, public WPFCBase {
public:
    explicit WPFCPropertySheet(const std::u16string& caption = {}, CWnd* parent = nullptr, int startPage = 0)
        : CPropertySheet(caption, parent, startPage) {}
    int DoModal() override { return CPropertySheet::DoModal(); }
};
