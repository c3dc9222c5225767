/*
 * Runs the quick find controls of a status toolbar: typing, clearing, picking a recent search and
 * starting the find. Text goes from the field through OnFieldChanged into the status model, and
 * RunQuickFind then issues a command that carries no text itself, so the model must be current by
 * then. Update supplies that model; before its first call typed text is not stored and the recent
 * list counts as empty. WindowProc takes control notifications and menu choices, while
 * PreTranslateMessage sees key presses before the field does. The clear button's visibility and
 * the field's width change together.
 */
#include "commands/status/QuickFindBar.h"

#include "commands/status/DocWindowStatus.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XResource.h"
#include "win/AfxApp.h"
#include "win/WinKeyState.h"
#include "win/WinMenu.h"

#include <algorithm>

namespace {

constexpr int32_t kTextGroup = 329;
constexpr uint32_t kNoRecentText = 555;
constexpr uint32_t kRecentHeadingText = 556;
constexpr uint32_t kClearRecentText = 557;
// The message that opens the touch keyboard.
constexpr UINT kShowTouchKeyboard = 0x404;

// No-break and ideographic spaces count as blanks too; an empty text gives false.
bool HasNonBlank(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\u00A0' && c != u'\u3000';
    });
}

// A menu takes a single ampersand as the mark of an access key, so "R&D" has to be passed as
// "R&&D" to show as typed.
std::u16string DoubledAmpersands(const std::u16string& text) {
    std::u16string doubled;
    for (char16_t c : text) {
        doubled.push_back(c);
        if (c == u'&') doubled.push_back(u'&');
    }
    return doubled;
}

} // namespace

// TrackPopupMenu leaves the menu alive, so the last one built is still owned here.
CQuickFindDialogBase::~CQuickFindDialogBase() {
    if (mRecentMenu) ::DestroyMenu(mRecentMenu);
}

BOOL CQuickFindDialogBase::OnInitDialog() {
    CStatusNavDialog::OnInitDialog();
    // The limit holds for typing and pasting, not for text set by the program.
    if (CWnd* field = GetDlgItem(kSearchField)) field->SendMessage(EM_LIMITTEXT, kFieldLimit, 0);
    mClearShown = true;
    // Besides hiding the button this widens the field by the button's width, starting from the
    // sizes the controls have now.
    ShowClearButton(false);
    return TRUE;
}

void CQuickFindDialogBase::Update(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    mModel = &model;
    const bool available = model.IsQuickFindAvailable();
    // The controls are touched only when availability changes; mEnabled starts true to match
    // controls that start enabled.
    if (available != mEnabled) {
        mEnabled = available;
        for (int id : {kRecentButton, kSearchField, kClearButton})
            if (CWnd* item = GetDlgItem(id)) ::EnableWindow(item->GetSafeHwnd(), available);
    }
}

int CQuickFindDialogBase::LayoutControls(int height) {
    // Centres controls of 22 pixels: a height of 30 gives top 4, while a height of 18 gives top 0
    // and controls 18 high.
    const int top = std::max(0, (height - 22) / 2);
    const int h = std::min(22, height);
    // The buttons have no images here: they show their captions.
    if (GetDlgItemText(kRecentButton).empty()) SetDlgItemText(kRecentButton, u"\u25BE");
    if (GetDlgItemText(kClearButton).empty()) SetDlgItemText(kClearButton, u"\u00D7");
    const int fieldWidth = 180;
    if (CWnd* recent = GetDlgItem(kRecentButton)) ::MoveWindow(recent->GetSafeHwnd(), 0, top, 20, h, FALSE);
    // The field spans 22 to 202 alone, or 22 to 180 beside the clear button, which lies at 182 to
    // 202.
    if (CWnd* field = GetDlgItem(kSearchField))
        ::MoveWindow(field->GetSafeHwnd(), 22, top, fieldWidth - (mClearShown ? 22 : 0), h, FALSE);
    if (CWnd* clear = GetDlgItem(kClearButton))
        ::MoveWindow(clear->GetSafeHwnd(), 22 + fieldWidth - 20, top, 20, h, FALSE);
    return 22 + fieldWidth + 4;
}

void CQuickFindDialogBase::FocusSearchField() {
    CWnd* field = GetDlgItem(kSearchField);
    if (!field) return;
    ::SetFocus(field->GetSafeHwnd());
    field->SendMessage(EM_SETSEL, 0, -1);
    field->SendMessage(EM_SCROLLCARET, 0, 0);
    OVDocWindow* window = GetDocWindow();
    // The request is posted, so it is handled only after the current message; without a main
    // window it goes to the thread's queue.
    if (window && window->GetStatusController() && window->GetStatusController()->IsKeyboardEnabled()) {
        if (CWnd* main = AfxGetMainWnd())
            ::PostMessageW(main->GetSafeHwnd(), kShowTouchKeyboard, 0, 0);
        else
            ::PostThreadMessageW(::GetCurrentThreadId(), kShowTouchKeyboard, 0, 0);
    }
}

void CQuickFindDialogBase::OnFieldChanged() {
    CWnd* field = GetDlgItem(kSearchField);
    if (!field) return;
    // What an input method has not committed yet is no search text.
    HIMC context = ::ImmGetContext(field->GetSafeHwnd());
    // With no buffer the call returns the composition's length in bytes; zero or a negative error
    // code means nothing is being composed.
    const bool composing = ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0) > 0;
    ::ImmReleaseContext(field->GetSafeHwnd(), context);
    if (composing) return;
    const std::u16string text = GetDlgItemText(kSearchField);
    if (mModel) mModel->SetQuickFindText(text);
    // Only a real change may get through: ShowClearButton resizes the field relative to its
    // present width, so a repeated call would shrink or widen it again.
    if (mClearShown != !text.empty()) ShowClearButton(!text.empty());
}

void CQuickFindDialogBase::ShowClearButton(bool show) {
    mClearShown = show;
    CWnd* clear = GetDlgItem(kClearButton);
    CWnd* field = GetDlgItem(kSearchField);
    if (!clear || !field) return;
    clear->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The field gives the button its room while it shows.
    RECT clearRect{};
    ::GetWindowRect(clear->GetSafeHwnd(), &clearRect);
    const LONG width = clearRect.right - clearRect.left;
    if (width <= 0) return;
    RECT fieldRect{};
    ::GetWindowRect(field->GetSafeHwnd(), &fieldRect);
    // MoveWindow expects a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen coordinates.
    POINT topLeft{fieldRect.left, fieldRect.top};
    ::ScreenToClient(m_hWnd, &topLeft);
    // The selection is saved before the resize and put back after it, so the caret stays put while
    // the user types.
    DWORD start = 0, end = 0;
    field->SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end));
    ::MoveWindow(field->GetSafeHwnd(), topLeft.x, topLeft.y,
                 fieldRect.right - fieldRect.left + (show ? -width : width), fieldRect.bottom - fieldRect.top,
                 TRUE);
    field->SendMessage(EM_SETSEL, start, end);
    field->SendMessage(EM_SCROLLCARET, 0, 0);
}

void CQuickFindDialogBase::RunQuickFind() {
    // Moving the keyboard away first makes a focused field send EN_KILLFOCUS, which cancels a
    // pending composition before the command runs.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
    OVDocWindow* window = GetDocWindow();
    if (window && window->GetStatusController()) window->GetStatusController()->DoCommand(kQuickFindCommand);
}

void CQuickFindDialogBase::OnOK() {
    if (HasNonBlank(GetDlgItemText(kSearchField))) RunQuickFind();
    // The field gets the keyboard back whether a find ran or the text was blank.
    FocusSearchField();
}

void CQuickFindDialogBase::OnCancel() {
    Clear();
}

void CQuickFindDialogBase::Clear() {
    CWnd* field = GetDlgItem(kSearchField);
    if (!field) return;
    field->SendMessage(EM_SETSEL, 0, -1);
    field->SendMessage(EM_SCROLLCARET, 0, 0);
    // Replacing the selection raises EN_CHANGE, so OnFieldChanged empties the model's text and
    // hides the button. The zero wParam means the edit can't be undone.
    field->SendMessage(EM_REPLACESEL, 0, LPARAM(u""));
    FocusSearchField();
}

void CQuickFindDialogBase::ShowRecentSearches() {
    if (CWnd* field = GetDlgItem(kSearchField)) {
        ::SetFocus(field->GetSafeHwnd());
        field->SendMessage(EM_SETSEL, 0, -1);
    }
    // The menu is rebuilt at each opening, so the previous one is destroyed first.
    if (mRecentMenu) ::DestroyMenu(mRecentMenu);
    mRecentMenu = ::CreatePopupMenu();
    const int64_t count = mModel ? mModel->GetRecentQuickFindCount() : 0;
    // Index 0 is the oldest text. Each is inserted at position 1, so three texts end up as
    // heading, 2, 1, 0. The commands 51332 to 51342 leave room for eleven.
    if (count > 0) {
        ::AppendMenuW(mRecentMenu, MF_STRING | MF_GRAYED | MF_DISABLED, kHeadingCommand,
                      XGetResString(kTextGroup, kRecentHeadingText, 2).c_str());
        // Each text goes right under the heading, so the newest stands first.
        for (int64_t i = 0; i < count && i <= int64_t(kLastRecentCommand - kFirstRecentCommand); ++i)
            ::InsertMenuW(mRecentMenu, 1, MF_BYPOSITION | MF_STRING, kFirstRecentCommand + UINT(i),
                          DoubledAmpersands(mModel->GetRecentQuickFind(i)).c_str());
        ::AppendMenuW(mRecentMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(mRecentMenu, MF_STRING, kClearRecentCommand,
                      XGetResString(kTextGroup, kClearRecentText, 2).c_str());
    } else {
        ::AppendMenuW(mRecentMenu, MF_STRING | MF_GRAYED | MF_DISABLED, kHeadingCommand,
                      XGetResString(kTextGroup, kNoRecentText, 2).c_str());
    }
    RECT bar{};
    ::GetWindowRect(m_hWnd, &bar);
    ::TrackPopupMenu(mRecentMenu, TPM_LEFTALIGN, bar.left, bar.bottom, 0, m_hWnd, nullptr);
}

void CQuickFindDialogBase::ChooseRecent(int64_t index) {
    // An index at or past the list's present end is ignored, as is a choice made without a model.
    if (!mModel || index >= mModel->GetRecentQuickFindCount()) return;
    const std::u16string text = mModel->GetRecentQuickFind(index);
    SetDlgItemText(kSearchField, text);
    // Called directly so that the model holds the chosen text before the find starts; a second
    // call with the same text leaves the layout alone.
    OnFieldChanged();
    mModel->AddRecentQuickFind(text);
    RunQuickFind();
}

// TRUE means the key is used up and is not dispatched to the field.
BOOL CQuickFindDialogBase::PreTranslateMessage(MSG* message) {
    if (!message || message->message != WM_KEYDOWN || !HasWindow()) return CStatusNavDialog::PreTranslateMessage(message);
    switch (message->wParam) {
    case VK_TAB: {
        // The key is the window's: it moves on from there as it would from the form.
        HWND parent = ::GetParent(m_hWnd);
        if (!parent) break;
        ::SetFocus(parent);
        CWnd* frame = CWnd::FromHandlePermanent(parent);
        // The frame handles the same Tab after the focus has moved; if no permanent window object
        // exists for the parent, the key is swallowed.
        return frame ? frame->PreTranslateMessage(message) : TRUE;
    }
    case VK_UP:
    case VK_DOWN:
        if (mModel && mModel->GetRecentQuickFindCount() > 0) {
            ShowRecentSearches();
            return TRUE;
        }
        // With no recent searches the arrow keys take the base class's normal route.
        break;
    case 'A': {
        // GetKeyState is negative while a key is down, so a plain A leaves here and is typed as
        // usual.
        if (::GetKeyState(VK_CONTROL) >= 0) break;
        // With Shift or Alt as well the key is the window's.
        if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_MENU) < 0) {
            CWnd* frame = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
            return frame ? frame->PreTranslateMessage(message) : FALSE;
        }
        if (CWnd* field = GetDlgItem(kSearchField)) field->SendMessage(EM_SETSEL, 0, -1);
        return TRUE;
    }
    default:
        break;
    }
    return CStatusNavDialog::PreTranslateMessage(message);
}

LRESULT CQuickFindDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == UINT(kSearchField)) {
            if (code == EN_CHANGE) OnFieldChanged();
            // A composition left pending when the field loses the keyboard is dropped.
            if (code == EN_KILLFOCUS)
                if (CWnd* field = GetDlgItem(kSearchField))
                    ::ImmNotifyIME(::ImmGetContext(field->GetSafeHwnd()), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            return 0;
        }
        // A menu choice arrives with a high word of 0, which is also BN_CLICKED's value, so
        // buttons and menu commands share this branch.
        if (code == BN_CLICKED) {
            if (id == UINT(kClearButton)) return Clear(), 0;
            if (id == UINT(kRecentButton)) return ShowRecentSearches(), 0;
            if (id == kClearRecentCommand) {
                if (mModel) mModel->ClearRecentQuickFinds();
                return 0;
            }
            if (id >= kFirstRecentCommand && id <= kLastRecentCommand) {
                // The offset from the first command is the index in the model's list: 51334 picks
                // text 2.
                ChooseRecent(int64_t(id - kFirstRecentCommand));
                return 0;
            }
        }
    }
    return CStatusNavDialog::WindowProc(message, wParam, lParam);
}
