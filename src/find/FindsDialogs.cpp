/*
 * Runs the two dialogs of the finds, one naming a single object and one managing a list, with
 * their texts, rules and actions asked of an expert object. The add dialog keeps the typed name
 * beside the object and writes it there only on OK. The manage dialog shows the expert's list
 * model, and its clicks, double-clicks and delete key lead to Perform, which lets the expert act
 * and then brings buttons and order up to date. Its OK and Cancel both go through FinishEditing,
 * to keep or drop an edit under way.
 */
#include "find/FindsDialogs.h"

#include "find/ClientUserData.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/ByIDItemMenu.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>

using namespace Quarn;

namespace {

// What the list and the drop-down tell their dialog.
constexpr UINT kSelectionChanged = 1;
constexpr UINT kDoubleClicked = 2;
constexpr int32_t kRevertQuestion = 3213;
constexpr int32_t kButtonCount = 4;

/// The one image list of every manage dialog, made the first time one opens;
/// a list that could not be made is tried again the next time.
const XImageList* ManageListImages() {
    static std::unique_ptr<XImageList> made;
    if (made) return made.get();
    auto images = std::make_unique<XImageList>();
    if (!images->AddResourceImage(1511)) return nullptr;
    made = std::move(images);
    return made.get();
}

} // namespace

// With a limit of 3, a typed "ab", tab, "cd" becomes "ab cd", is cut to "ab " and ends as "ab".
// The replacing comes first so that tabs and line breaks at either end are stripped as blanks too.
unistring CleanFindName(const unistring& typed, uint32_t limit) {
    unistring name = typed;
    for (char16_t& c : name)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    StripOuterSpaces(name);
    if (limit > 0 && name.size() > limit) {
        // The limit counts char16_t units, so a character made of a surrogate pair uses up two of
        // them.
        name.resize(limit);
        // A pair of surrogates is never cut in half.
        if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
        // The cut may have fallen just behind a blank, which would now end the name.
        StripOuterSpaces(name);
    }
    return name;
}

// ---- the add dialog ---------------------------------------------------------------

CUDAddObjectDialog::CUDAddObjectDialog(OVWindowModel* window, CUDGenDialogExpertBase& expert,
                                       ClientUserDataObject& object)
    : COVDialog(kTemplate), mWindow(window), mExpert(expert), mObject(object) {}

BOOL CUDAddObjectDialog::OnInitDialog() {
    COVDialog::OnInitDialog();
    SetWindowText(mExpert.GetAddTitle().c_str());
    SetCtlText(kPrompt, mExpert.GetAddPrompt());
    SetCtlText(kNameLabel, mExpert.GetNameLabel());
    // Pasted text is held to the limit too: the field refuses what goes beyond it.
    AttachEditCtl(*this, kName, mExpert.GetNameLimit());
    mName = mObject.GetName();
    // An object that already carries a name of the user's own starts as named, so editing its
    // requests will not replace that name.
    mNamed = mExpert.IsObjectNamed(mObject);
    PutName(mName);
    EnableItems();
    GotoDlgCtrl(kName);
    SetEditCtlSelection(*this, kName, 0, -1);
    // FALSE tells Windows that the focus has been set here; TRUE would let it choose the first
    // control itself.
    return FALSE;
}

// Setting the text makes the field report EN_CHANGE as typing does. The flag is up just for that
// call, so OnCommand does not take the program's own name for one the user gave.
void CUDAddObjectDialog::PutName(const unistring& name) {
    mPutting = true;
    SetCtlText(kName, name);
    mPutting = false;
}

void CUDAddObjectDialog::EnableItems() {
    EnableCtl(kName, mExpert.CanEditName());
    EnableCtl(kRequests, mExpert.CanEditRequests());
}

BOOL CUDAddObjectDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == kName && HIWORD(wParam) == EN_CHANGE) {
        // Only a name the user may type is the user's.
        if (!mPutting && mExpert.CanEditName()) {
            // Stays set for the rest of the dialog, even if the old text is typed back: from here
            // on the default name is no longer refreshed.
            mNamed = true;
            mName = CleanFindName(GetCtlText(kName), mExpert.GetNameLimit());
        }
        return TRUE;
    }
    if (id == kRequests && HIWORD(wParam) == BN_CLICKED) {
        // The call stands before the test of mNamed, since the requests must be editable for a
        // named object too; only the renewal of the default name depends on it.
        if (mExpert.EditObjectRequests(mWindow, mObject, mName) && !mNamed) {
            const unistring before = mName;
            mExpert.RefreshDefaultName(mWindow, mObject, mName);
            PutName(mName);
            if (mName != before) SetEditCtlSelection(*this, kName, 0, -1);
        }
        // The expert is asked again, because its answers may depend on the requests just edited.
        EnableItems();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CUDAddObjectDialog::OnOK() {
    if (!mExpert.CanEditName()) {
        COVDialog::OnOK();
        return;
    }
    const unistring typed = CleanFindName(GetCtlText(kName), mExpert.GetNameLimit());
    // An unchanged name leaves the object alone, its named flag included. A changed one is stored
    // together with mNamed, which tells a typed name from a default one.
    if (typed != mObject.GetName()) {
        mObject.SetName(typed);
        mExpert.ApplyNamedFlag(mObject, mNamed);
    }
    COVDialog::OnOK();
}

std::u16string CUDAddObjectDialog::GetMainText() const {
    return mExpert.GetAddPrompt() + u" [" + GetCtlText(kName) + u"]";
}

// ---- the manage dialog ------------------------------------------------------------

CUDManageObjectsDialog::CUDManageObjectsDialog(OVWindowModel* window, CUDGenDialogExpertBase& expert)
    : COVDialog(kTemplate), mWindow(window), mExpert(expert), mInitialOrder(expert.GetListData().GetOrderMode()) {}

CUDManageObjectsDialog::~CUDManageObjectsDialog() {
    // The model belongs to the expert, so the list lets go of it before being destroyed itself.
    mList.SetModel(nullptr);
}

BOOL CUDManageObjectsDialog::OnInitDialog() {
    SetCtlText(kPrompt, mExpert.GetManagePrompt());
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(mExpert.GetManageTitle().c_str());
    SetCtlText(kPrompt, mExpert.GetManagePrompt());
    CUDListData& data = mExpert.GetListData();
    mList.SetImageList(ManageListImages());
    mList.SetModel(&data);
    // The last column is passed as 0 and its own width is not asked for: three columns give the
    // first two widths and then 0. An expert with no columns still gets one entry, 0.
    std::vector<int32_t> widths;
    const int32_t columns = mExpert.GetColumnCount();
    for (int32_t column = 0; column < columns; ++column)
        widths.push_back(column + 1 == columns ? 0 : mExpert.GetColumnWidth(column));
    if (widths.empty()) widths.push_back(0);
    mList.SetColumnWidths(widths);
    mList.SetDragEnabled(mExpert.HasOrderPopup());
    // Without its list the dialog is of no use and ends as cancelled. EndDialog is called
    // directly, so OnCancel with its question does not run.
    if (!AttachListCtrl(*this, kList, mList)) {
        EndDialog(IDCANCEL);
        return result;
    }
    data.Reload();
    // mOrderPopup stays null when the expert has no order or the control could not be attached.
    // Label and drop-down are then hidden, and later code tests the pointer before using it.
    if (mExpert.HasOrderPopup() && (mOrderPopup = AttachByIDItemMenu(*this, kOrderPopup))) {
        data.FillOrderPopup(*mOrderPopup);
    } else {
        ShowCtl(kOrderLabel, false);
        ShowCtl(kOrderPopup, false);
    }
    GotoDlgCtrl(kList);
    UpdateButtons();
    return FALSE;
}

void CUDManageObjectsDialog::UpdateButtons() {
    for (int32_t n = 0; n < kButtonCount; ++n) {
        const int item = kFirstButton + n;
        if (!mExpert.HasButton(n)) {
            ShowCtl(item, false);
            continue;
        }
        ShowCtl(item, true);
        SetCtlText(item, mExpert.GetButtonTitle(n));
        EnableCtl(item, mExpert.IsButtonEnabled(n, mList));
    }
    // The default is the double-click button if it is shown and enabled, else button 0 on the same
    // terms, else OK. With double-click on button 1 that is item 141, then 140, then IDOK.
    int32_t button = -1;
    int defaultItem = IDOK;
    if (mExpert.GetDoubleClickButton(button) && mExpert.HasButton(button) && mExpert.IsButtonEnabled(button, mList))
        defaultItem = kFirstButton + button;
    else if (mExpert.HasButton(0) && mExpert.IsButtonEnabled(0, mList))
        defaultItem = kFirstButton;
    SetDefaultButton(defaultItem);
    const HWND focus = ::GetFocus();
    // The loop above may have disabled or hidden the very button that had the focus, and the
    // keyboard would then reach nothing.
    if (!focus || !::IsWindowEnabled(focus) || !::IsWindowVisible(focus)) GotoDlgCtrl(defaultItem);
}

void CUDManageObjectsDialog::ShowOrder() {
    if (mOrderPopup) mOrderPopup->SelectByKey(static_cast<int32_t>(mExpert.GetListData().GetOrderMode()));
}

// The button is checked here again because the double-click and delete keys bring a number
// straight from the expert, which may name a button that is hidden or disabled just now.
void CUDManageObjectsDialog::Perform(int32_t button) {
    if (button < 0 || button >= kButtonCount || !mExpert.HasButton(button)) return;
    if (!mExpert.IsButtonEnabled(button, mList)) return;
    if (mExpert.PerformButton(mWindow, button, mList)) UpdateButtons();
    ShowOrder();
}

BOOL CUDManageObjectsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id >= kFirstButton && id < kFirstButton + kButtonCount && code == BN_CLICKED) {
        Perform(id - kFirstButton);
        return TRUE;
    }
    if (id == kList) {
        if (code == kDoubleClicked) {
            int32_t button = -1;
            // A double-click acts on one row; with none or several selected it is swallowed.
            if (mList.GetSelectedCount() != 1) return TRUE;
            if (mExpert.GetDoubleClickButton(button))
                Perform(button);
            else if (mExpert.OpenRow(mWindow, mList.GetNextSelection(-1)))
                UpdateButtons();
            return TRUE;
        }
        // A pick, or rows dragged to another place.
        const HWND focus = ::GetFocus();
        UpdateButtons();
        ShowOrder();
        // UpdateButtons may have moved the focus to the default button, so it goes back to where
        // it was if that window still exists.
        if (focus && ::IsWindow(focus)) ::SetFocus(focus);
        return TRUE;
    }
    if (id == kOrderPopup && code == kSelectionChanged && mOrderPopup) {
        // The items are keyed by the orders they stand for.
        const std::optional<int32_t> order = mOrderPopup->GetSelectedKey();
        CUDListData& data = mExpert.GetListData();
        // Adding 100 keeps orders apart from column headers, which use sub-items from 0: the item
        // with key 2 sorts as 102. The list is reloaded only when the model accepts the order.
        if (order && data.Sort(*order + 100, true, false)) data.Reload();
        UpdateButtons();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

LRESULT CUDManageObjectsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, kList)) {
        int32_t button = -1;
        // Return in the list presses whichever button UpdateButtons last made the default. Keys
        // that match neither case end here too and do not reach the base class.
        if (*key == 0x0D)
            PressButton(GetDefaultButton());
        else if (IsListDeleteKey(*key) && mExpert.GetDeleteKeyButton(button))
            Perform(button);
        return 0;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void CUDManageObjectsDialog::OnOK() {
    // Edits that could not be kept keep the dialog open: the expert said why.
    if (!mExpert.FinishEditing(true)) return;
    COVDialog::OnOK();
}

void CUDManageObjectsDialog::OnCancel() {
    // The order counts as a change when it differs from the one noted in the constructor. Any
    // answer but 1 keeps the dialog open with the edits untouched, so FinishEditing(false) must
    // come after the question.
    const bool changed = mExpert.IsEditing() || mExpert.HasChanges() ||
                         mExpert.GetListData().GetOrderMode() != mInitialOrder;
    if (changed && ShowCodeAlert(DBError(kRevertQuestion)) != 1) return;
    mExpert.FinishEditing(false);
    COVDialog::OnCancel();
}

void CUDManageObjectsDialog::RefreshForFile(const DBFileUser& fileUser) {
    // File users are compared by address: it must be the very object the window uses.
    if (!mWindow || &mWindow->GetFileUser() != &fileUser) return;
    mExpert.GetListData().Reload();
    UpdateButtons();
}

// Prompt P, rows A and B with B selected and one enabled button New give "P A | *B / buttons:
// New". With more than two columns the row's text comes from column 2, otherwise from column 0.
std::u16string CUDManageObjectsDialog::GetMainText() const {
    const CUDListData& data = const_cast<CUDGenDialogExpertBase&>(mExpert).GetListData();
    std::u16string text = mExpert.GetManagePrompt();
    for (int32_t row = 0; row < data.GetItemCount(); ++row) {
        text += row == 0 ? u" " : u" | ";
        if (mList.IsItemSelected(row)) text += u"*";
        text += data.GetItemText(row, mExpert.GetColumnCount() > 2 ? 2 : 0);
    }
    text += u" / buttons:";
    for (int32_t n = 0; n < kButtonCount; ++n) {
        const CWnd* item = GetDlgItem(kFirstButton + n);
        // IsWindowVisible also looks at the parents, so no button is listed while the dialog
        // itself is hidden.
        if (item && ::IsWindowVisible(item->m_hWnd) && ::IsWindowEnabled(item->m_hWnd))
            text += u" " + GetCtlText(kFirstButton + n);
    }
    return text;
}
