#include "scripting/CShowCustomDialog.h"

#include "basekit/Unicode.h"

BEGIN_MESSAGE_MAP(CShowCustomDialogRuntimeBase, COVDialog)
ON_COMMAND_RANGE(100, 102, OnButton)
END_MESSAGE_MAP()

CShowCustomDialogRuntimeBase::CShowCustomDialogRuntimeBase(const Quarn::unistring& title,
                                                           const Quarn::unistring& message,
                                                           const std::array<Quarn::unistring, 3>& buttons)
    : COVDialog(kTemplate), mTitle(CleanLabel(title)), mMessage(message), mButtons(buttons) {
    for (Quarn::unistring& label : mButtons)
        label = CleanLabel(label);
    SetParamTexts(mTitle);
}

Quarn::unistring CShowCustomDialogRuntimeBase::CleanLabel(const Quarn::unistring& text) {
    Quarn::unistring clean = text;
    for (char16_t& c : clean)
        if (c == u'\r' || c == u'\n') c = u' ';
    return Quarn::Unicode::TruncateGraphemes(clean, kMaxLabelLength);
}

BOOL CShowCustomDialogRuntimeBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetDlgItemText(kMessageItem, mMessage);
    const bool anyLabel = !mButtons[0].empty() || !mButtons[1].empty() || !mButtons[2].empty();
    for (int i = 0; i < 3; ++i) {
        CWnd* button = GetDlgItem(kFirstButton + i);
        if (!button) continue;
        if (!mButtons[size_t(i)].empty())
            SetDlgItemText(kFirstButton + i, mButtons[size_t(i)]);
        else if (anyLabel || i > 0)
            button->ShowWindow(SW_HIDE);
    }
    GotoDlgCtrl(kFirstButton);
    return result;
}

void CShowCustomDialogRuntimeBase::OnButton(UINT id) {
    EndDialog(int(id));
}
