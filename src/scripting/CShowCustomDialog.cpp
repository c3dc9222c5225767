/*
 * Shows a message with up to three buttons and input fields, and ends with the id of the pressed
 * button. The constructor cleans title, button and input labels; opening then fills or hides the
 * controls and remembers the text shown in each field. All button presses, Return and Escape
 * included, meet in one handler, which compares the fields with those remembered texts and hands
 * the differences to the commit callback, or calls the discard callback. The choices must
 * therefore be set before a button is pressed.
 */
#include "scripting/CShowCustomDialog.h"

#include "basekit/Unicode.h"

BEGIN_MESSAGE_MAP(CShowCustomDialogRuntimeBase, COVDialog)
ON_COMMAND_RANGE(100, 102, OnButton)
END_MESSAGE_MAP()

CShowCustomDialogRuntimeBase::CShowCustomDialogRuntimeBase(const Quarn::unistring& title,
                                                           const Quarn::unistring& message,
                                                           const std::array<Quarn::unistring, 3>& buttons)
    : CShowCustomDialogRuntimeBase(kTemplate, 0, title, message, buttons, {}) {}

CShowCustomDialogRuntimeBase::CShowCustomDialogRuntimeBase(UINT templateId, size_t inputCount,
                                                           const Quarn::unistring& title,
                                                           const Quarn::unistring& message,
                                                           const std::array<Quarn::unistring, 3>& buttons,
                                                           const std::array<CustomDialogInput, 3>& inputs)
    : COVDialog(templateId), mTitle(CleanLabel(title)), mMessage(message), mButtons(buttons),
      mInputCount(std::min<size_t>(inputCount, 3)), mInputs(inputs) {
    for (Quarn::unistring& label : mButtons)
        label = CleanLabel(label);
    for (CustomDialogInput& input : mInputs)
        input.label = CleanLabel(input.label);
    SetParamTexts(mTitle);
}

void CShowCustomDialogRuntimeBase::SetButtonChoices(const std::array<bool, 3>& commits, CustomDialogCommit commit,
                                                    CustomDialogDiscard discard) {
    mCommits = commits;
    mCommit = std::move(commit);
    mDiscard = std::move(discard);
}

Quarn::unistring CShowCustomDialogRuntimeBase::CleanLabel(const Quarn::unistring& text) {
    Quarn::unistring clean = text;
    // Breaks are replaced before the cut because a CR LF pair is one grapheme, but the two blanks
    // it turns into count as two towards the limit.
    for (char16_t& c : clean)
        if (c == u'\r' || c == u'\n') c = u' ';
    return Quarn::Unicode::TruncateGraphemes(clean, kMaxLabelLength);
}

BOOL CShowCustomDialogRuntimeBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetDlgItemText(kMessageItem, mMessage);
    // With labels "", "Yes", "" only button 101 stays visible; with three empty labels button 100
    // stays, showing the template's text.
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
    FillInputs();
    return result;
}

void CShowCustomDialogRuntimeBase::FillInputs() {
    int first = 0;
    for (size_t i = 0; i < mInputCount; ++i) {
        const CustomDialogInput& input = mInputs[i];
        if (CWnd* label = GetDlgItem(kFirstLabelItem + int(i))) {
            if (input.specified && !input.label.empty())
                SetDlgItemText(kFirstLabelItem + int(i), input.label);
            else
                label->ShowWindow(SW_HIDE);
        }
        // Each field has two edit controls on the template, and the one that does not suit it is
        // hidden. Field index 1 uses 109 when plain and 110 as a password.
        for (bool password : {false, true}) {
            CWnd* edit = GetDlgItem(EditItem(i, password));
            if (!edit) continue;
            if (!input.specified || input.password != password) {
                edit->ShowWindow(SW_HIDE);
                continue;
            }
            SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kMaxValueLength, 0);
            // Remembers the cut text, not the full value: OnButton compares against it, so an
            // untouched long value does not count as changed.
            mShown[i] = Quarn::Unicode::TruncateGraphemes(input.value, kMaxValueLength);
            SetDlgItemText(EditItem(i, password), mShown[i]);
            if (first == 0) first = EditItem(i, password);
        }
    }
    // The first field takes the focus with its whole text selected.
    if (first != 0) {
        GotoDlgCtrl(first);
        if (CWnd* edit = GetDlgItem(first)) SendMessageW(edit->m_hWnd, EM_SETSEL, 0, -1);
    }
}

void CShowCustomDialogRuntimeBase::OnButton(UINT id) {
    const size_t index = id >= UINT(kFirstButton) && id < UINT(kFirstButton) + 3 ? id - kFirstButton : 0;
    if (mCommits[index] && mCommit) {
        std::array<std::optional<Quarn::unistring>, 3> changed;
        for (size_t i = 0; i < mInputCount; ++i) {
            if (!mInputs[i].specified) continue;
            const Quarn::unistring typed = GetDlgItemText(EditItem(i, mInputs[i].password));
            // A field the user emptied is passed as an empty string, which differs from the
            // missing value that means unchanged.
            if (typed != mShown[i]) changed[i] = typed;
        }
        // A refused commit returns before EndDialog, so the typed texts stay in their fields.
        if (!mCommit(changed)) return;
    } else if (!mCommits[index] && mDiscard) {
        mDiscard();
    }
    EndDialog(int(id));
}
