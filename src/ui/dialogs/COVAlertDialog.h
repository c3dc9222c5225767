#pragma once

#include "ui/dialogs/COVDialog.h"

/// An alert of the resource module's alert templates: message in item 100, up to
/// three buttons (1 the default, 2 Cancel, 3 the third). Some templates force
/// which button has the focus, some take the product title, some are managed.
class COVAlertDialog : public COVDlogBridge<XAlertDialog> {
public:
    COVAlertDialog(UINT templateId, int alertKind, int focusFlag = 0, int focusItem = 0);

    int DoModal() override;
    BOOL OnInitDialog() override;
    bool IsWPF() const override;

    void SetDetailText(const Quarn::unistring& text) { mDetailText = text; }
    int GetFocusFlag() const { return mFocusFlag; }
    int GetFocusItem() const { return mFocusItem; }

protected:
    void OnThirdButton() { EndDialog(3); }

    Quarn::unistring mDetailText;
    int mFocusFlag{0};
    uint16_t mFocusItem{0};

    DECLARE_MESSAGE_MAP()
};

/// An alert with a message (item 100) and a check box (101) whose state the
/// caller reads after the run.
class CConfirmAlertDialog : public COVAlertDialog {
public:
    CConfirmAlertDialog(UINT templateId, const Quarn::unistring* message, const Quarn::unistring* checkText);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool IsChecked() const { return mChecked; }

protected:
    void OnThirdButton();

    UINT mTemplateId{0};
    bool mChecked{false};
    const Quarn::unistring* mMessage{nullptr};
    const Quarn::unistring* mCheckText{nullptr};

    DECLARE_MESSAGE_MAP()
};

/// The alert of a failed find: buttons Modify Find (1), Cancel (2) and
/// Continue (3). A find outside any script step cannot continue, and one in a
/// script step that cannot be aborted cannot be cancelled.
class CFindAlertDialog : public COVAlertDialog {
public:
    static constexpr UINT kTemplate = 2585;

    CFindAlertDialog() : COVAlertDialog(kTemplate, 1, 0, 0) {}
    BOOL OnInitDialog() override;
};
