/*
 * Lets the user build the requests of a find in two dialogs: one lists the requests, the other,
 * opened from it, edits the criteria of a single request. The list models keep no copy of the
 * criteria but read the request set or the cursor whenever a text is asked for, so after a change
 * the dialogs set the item count anew. Both dialogs write through one transaction that belongs to
 * the list dialog: the editor changes the request at once, and the list dialog commits or aborts
 * when the editor closes. Enabled buttons are also state here, since the editor's OK reads them to
 * learn whether an edit is still pending.
 */
#include "find/FindRequestsDialogs.h"

#include "basekit/InteractiveErrorHandler.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "platkit/XMenu.h"
#include "win/AfxApp.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

#include <algorithm>


using namespace Quarn;

namespace {

// These two are compared with the high word of wParam in the OnCommand methods, the first for the
// popups, the second for the list of requests.
constexpr UINT kSelectionChanged = 1;
constexpr UINT kDoubleClicked = 2;
constexpr int32_t kRevertQuestion = 3213;
constexpr int32_t kPendingEditQuestion = 3201;
constexpr int32_t kFieldAlreadyThere = 3054;
constexpr int32_t kFirstOperatorText = 2286;
constexpr int32_t kLastOperatorText = 2306;
// The operator texts 2286 to 2306 get the commands from here up: the first is 0xA800, the last
// 0xA800 + 20 = 0xA814. TrackPopupMenuAt turns the chosen command back into a place in the menu.
constexpr uint32_t kFirstPopupCommand = 0xA800;
constexpr int kFindOmitMenu = 10205;
constexpr int kFindOperatorsMenu = 10201;

unistring Text(int32_t group, int32_t id) {
    return DBResource::GetResourceString(group, id);
}

/// A value as one line of a list: line breaks show as blanks.
unistring OneLine(unistring text) {
    // Only carriage returns are replaced, one for one, so the length stays the same.
    std::replace(text.begin(), text.end(), u'\r', u' ');
    return text;
}

/// The field's name as the lists show it: qualified by its table occurrence.
unistring FieldName(DBFileUser& fileUser, const DBFieldSpec& field) {
    return field.GetName(fileUser, DBFieldSpec::kNameQualified);
}

/// Whether the item is there, shown and enabled: a button the user can press.
bool ItemEnabled(const CDialog& dialog, int id) {
    const CWnd* item = dialog.GetDlgItem(id);
    // IsWindowVisible looks at the parent windows too, so while the dialog itself is hidden no
    // button counts as enabled.
    return item && ::IsWindowVisible(item->m_hWnd) && ::IsWindowEnabled(item->m_hWnd);
}

bool IsKnown(const DBFieldSpec& field) {
    // Only the field key decides; the table key and the repetition are not looked at.
    // GetChosenField and GetSelectedCriterion return such an unknown field instead of failing.
    return !(field.GetFieldKey() == KTSerialKey<9>(KUnknown));
}

/// A field the account may not see at all: its criterion is neither shown,
/// changed nor removed.
bool IsHidden(DBFileUser& fileUser, const DBFieldSpec& field) {
    // No field is not a hidden field: callers can pass on what GetSelectedCriterion gives without
    // testing it first.
    if (!IsKnown(field)) return false;
    // Access is asked for by base table, while a criterion names a table occurrence, so the key is
    // translated first.
    const KTSerialKey<9> table = fileUser.GetTableAliasCatalog().GetBaseTableKey(field.GetTableAliasKey());
    return GetFieldAccess(fileUser, table, field.GetFieldKey()) == kNoAccess;
}

/// A value the find operators cannot read for its field is refused with the
/// reason shown; a value with variables is let through, as the variables are
/// only known when the find runs.
class CriterionValueHandler : public InteractiveErrorHandler {
public:
    explicit CriterionValueHandler(bool hasVariables) : mHasVariables(hasVariables) {}
    // Only the case with variables clears the error. In the other case a copy goes to the report
    // and the error itself stays set for the caller to see.
    void Process(Error& error) override {
        if (mHasVariables) {
            error.Clear();
            return;
        }
        ReportError(DBError(error.GetError()));
    }

private:
    bool mHasVariables;
};

} // namespace

bool TrackPopupMenuAt(const RECT& control, XMenu& menu, POINT point, int32_t& position, HWND owner, UINT flags,
                      const RECT* exclude) {
    position = 0;
    // The owner is settled before the menu opens, because the search for the closing click further
    // down needs a window too.
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->GetSafeHwnd() : nullptr;
    }
    const UINT chosen = menu.PopupMenuSelect(point, owner, -1, flags, exclude);
    // Menu places count from 0, but 0 has to mean that nothing was chosen, hence the 1 added: the
    // first item gives 1.
    if (chosen) position = menu.GetMenuItemPosition(chosen) + 1;
    // The click that closed the menu over the control that opened it is the
    // menu's, not the control's.
    MSG waiting;
    // The first look leaves the click in the queue, as it may belong to another control; it is
    // taken out only when it proves to lie over this one.
    if (owner && ::PeekMessageW(&waiting, owner, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
        // The casts to 16 bits keep the sign: a click left of or above the origin, as can happen
        // with several monitors, has a low word such as 0xFFF6, which must read as -10 and not as
        // 65526.
        POINT at{static_cast<int16_t>(waiting.lParam & 0xFFFF), static_cast<int16_t>((waiting.lParam >> 16) & 0xFFFF)};
        ::ClientToScreen(owner, &at);
        // The right and bottom edges do not belong to the rectangle, as is usual for a RECT.
        if (at.x >= control.left && at.x < control.right && at.y >= control.top && at.y < control.bottom)
            ::PeekMessageW(&waiting, owner, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    }
    return position != 0;
}

std::unique_ptr<XMenu> MakeFindOperatorsMenu() {
    auto menu = std::make_unique<XMenu>(kFindOperatorsMenu);
    // Each item is the command of its place; an empty text is no operator.
    for (int32_t text = kFirstOperatorText; text <= kLastOperatorText; ++text)
        if (const unistring item = Text(329, text); !item.empty())
            menu->AppendItem(kFirstPopupCommand + uint32_t(text - kFirstOperatorText), item);
    return menu;
}

// ---- the lists ------------------------------------------------------------------------

CFindRequestsListData::CFindRequestsListData(const DBRequestSet& requests, DBFileUser& fileUser)
    : mRequests(requests), mFileUser(fileUser), mFind(Text(129, 572)), mOmit(Text(129, 573)),
      mAnd(u" " + Text(329, 2350) + u" ") {}

void CFindRequestsListData::SetItemCount(int32_t count) {
    // Dropping the cached names here is what makes a renamed field show its new name after a
    // Refresh.
    mNames.clear();
    XListDataSpec::SetItemCount(count);
}

const unistring& CFindRequestsListData::NameOf(const DBFieldSpec& field) const {
    for (const auto& [known, name] : mNames)
        if (known == field) return name;
    // A new entry can move the whole vector, so the reference returned holds only until the next
    // call. GetItemText appends each name to its text before it asks for another.
    mNames.emplace_back(field, FieldName(mFileUser, field));
    return mNames.back().second;
}

unistring CFindRequestsListData::GetItemText(int32_t row, int32_t subItem) const {
    DBRequestCursor cursor(mRequests);
    // Rows count from 0 and requests from 1. A row past the last request gives an empty text
    // rather than an error.
    if (!cursor.Position(row + 1)) return {};
    if (subItem == 0) return cursor.GetOmitState() ? mOmit : mFind;
    if (subItem != 1) return {};
    unistring text;
    DBRowDataIterator criteria;
    criteria.Reset(cursor);
    // With W for the joining word, a request with the criteria x in field A and y in field B reads
    // "A: [x] W B: [y]". The test for an empty text keeps the word away from the front of the
    // first criterion.
    while (criteria.Next()) {
        const DBRequestSet::Criterion& criterion = *criteria.Current();
        if (!text.empty()) text += mAnd;
        text += NameOf(criterion.field);
        text += u": [";
        text += OneLine(criterion.text);
        text += u"]";
    }
    return text;
}

const DBRequestSet::Criterion* CEditFindRequestsListData::GetCriterion(int32_t row) const {
    const DBRequestSet::Request* request = mCursor.Current();
    // The row is tested for being negative before the cast, which would turn -1 into a huge index.
    // The pointer returned leads into the request itself, so take what you need from it before
    // changing the request.
    if (!request || row < 0 || static_cast<size_t>(row) >= request->size()) return nullptr;
    return &(*request)[static_cast<size_t>(row)];
}

int32_t CEditFindRequestsListData::CountCriteria() const {
    DBRowDataIterator criteria;
    criteria.Reset(mCursor);
    return static_cast<int32_t>(criteria.GetCount());
}

int32_t CEditFindRequestsListData::FindCriterion(const DBFieldSpec& field) const {
    for (int32_t row = 0; row < CountCriteria(); ++row)
        if (GetCriterion(row)->field == field) return row;
    return -1;
}

unistring CEditFindRequestsListData::GetItemText(int32_t row, int32_t subItem) const {
    const DBRequestSet::Criterion* criterion = GetCriterion(row);
    if (!criterion) return {};
    switch (subItem) {
    // The joining word stands before a criterion, so the first row has none.
    case 0: return row == 0 ? unistring() : Text(329, 2350);
    case 1: return FieldName(mFileUser, criterion->field);
    case 2: return OneLine(criterion->text);
    default: return {};
    }
}

// ---- the find requests dialog ------------------------------------------------------------

CFindRequestsDlog::CFindRequestsDlog(DBRequestSet& requests, DBFileUser& fileUser)
    : COVDialog(kTemplate), mRequests(requests), mFileUser(fileUser), mTransaction(requests),
      mData(requests, fileUser), mList(&mData) {}

CFindRequestsDlog::~CFindRequestsDlog() = default;

BOOL CFindRequestsDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mList.SetColumnWidths({120, 0});
    if (!AttachListCtrl(*this, kList, mList)) {
        EndDialog(IDCANCEL);
        return result;
    }
    // A find begun in find mode and left without criteria starts with an
    // empty request: it is no request of the find.
    DBRequestCursor first(mRequests);
    // Only the first request is looked at. Removing it does not set mChanged, so a Cancel straight
    // afterwards asks no question on its account.
    if (first.Position(1) && first.IsEmpty()) {
        const DBError error = first.Delete(mTransaction);
        if (error.IsError())
            ReportError(error);
        else
            mTransaction.Commit();
    }
    Refresh();
    GotoDlgCtrl(kList);
    // FALSE tells the framework that the focus has already been set; with TRUE it would move it to
    // the first control.
    return FALSE;
}

void CFindRequestsDlog::Refresh() {
    mData.SetItemCount(static_cast<int32_t>(mRequests.GetRequestCount()));
    UpdateButtons();
}

void CFindRequestsDlog::UpdateButtons() {
    const int32_t selected = mList.GetSelectedCount();
    EnableCtl(kEdit, selected == 1);
    EnableCtl(kDuplicate, selected == 1);
    EnableCtl(kDelete, selected > 0);
    // Return in the list presses this button, so it follows the selection: New with no row
    // selected, Edit with one, OK with several.
    SetDefaultButton(selected == 0 ? kNew : selected == 1 ? kEdit : IDOK);
}

void CFindRequestsDlog::EditRequest(DBRequestCursor& cursor) {
    // The editor gets this dialog's transaction, not one of its own. When it is cancelled, the
    // Abort therefore drops the criteria changed in it and also, after OnNew, the request that was
    // just created.
    CEditFindRequestsDlog dialog(cursor, mTransaction, mFileUser);
    if (dialog.DoModal() != IDOK) {
        mTransaction.Abort();
        return;
    }
    DBError error;
    // A request left without criteria is no request.
    if (cursor.IsEmpty()) error = cursor.Delete(mTransaction);
    if (error.IsError()) {
        mTransaction.Abort();
        ReportError(error);
        return;
    }
    // HasChanges is asked before the Commit, while the transaction still holds the changes of this
    // edit. OK on an untouched request then need not lead to the question in OnCancel.
    if (mTransaction.HasChanges()) mChanged = true;
    mTransaction.Commit();
}

void CFindRequestsDlog::OnNew() {
    DBRequestCursor cursor(mRequests);
    const DBError error = cursor.Create(mTransaction);
    if (!error.IsError()) EditRequest(cursor);
    Refresh();
    mList.SelectNone();
    // The last row is selected whether the new request was kept or not; after a cancelled New that
    // is the last of the older requests.
    if (mData.GetItemCount() > 0) mList.SelectItem(mData.GetItemCount() - 1);
    UpdateButtons();
    if (error.IsError()) ReportError(error);
    // UpdateButtons has just made Edit the default for the selected row. Setting New after it lets
    // the user enter one request after another with Return.
    SetDefaultButton(kNew);
    GotoDlgCtrl(kNew);
}

void CFindRequestsDlog::OnEdit() {
    const int32_t row = mList.GetNextSelection(-1);
    DBRequestCursor cursor(mRequests);
    if (row < 0 || !cursor.Position(row + 1)) return;
    EditRequest(cursor);
    Refresh();
}

void CFindRequestsDlog::OnDuplicate() {
    const int32_t row = mList.GetNextSelection(-1);
    DBRequestCursor source(mRequests);
    if (row < 0 || !source.Position(row + 1)) return;
    DBRequestCursor copy(mRequests);
    // The source is passed to Create, which makes the copy in one step; no editor opens, so the
    // change is committed or dropped right here.
    const DBError error = copy.Create(mTransaction, &source);
    if (error.IsError()) {
        mTransaction.Abort();
    } else {
        mTransaction.Commit();
        mChanged = true;
    }
    Refresh();
    mList.SelectNone();
    if (mData.GetItemCount() > 0) mList.SelectItem(mData.GetItemCount() - 1);
    UpdateButtons();
    if (error.IsError()) ReportError(error);
}

void CFindRequestsDlog::OnDelete(bool byKey) {
    const int32_t firstSelected = mList.GetNextSelection(-1);
    if (firstSelected < 0) return;
    DBError error;
    int32_t deleted = 0;
    // The numbers shift down after each deletion.
    for (int32_t row = firstSelected; row >= 0 && !error.IsError(); row = mList.GetNextSelection(row)) {
        DBRequestCursor cursor(mRequests);
        if (!cursor.Position(row - deleted + 1)) break;
        error = cursor.Delete(mTransaction);
        if (!error.IsError()) ++deleted;
    }
    if (error.IsError()) {
        mTransaction.Abort();
    } else {
        mTransaction.Commit();
        mChanged = true;
    }
    Refresh();
    mList.SelectNone();
    const int32_t count = mData.GetItemCount();
    // The row that moved up into the first gap is selected, or the last row when the end of the
    // list was deleted.
    if (count > 0) mList.SelectItem(std::min(firstSelected, count - 1));
    UpdateButtons();
    if (error.IsError()) ReportError(error);
    // Focus must not stay on a disabled button, where the keyboard would go nowhere; when Delete
    // was pressed and the list is now empty, the list takes it.
    GotoDlgCtrl(byKey || !ItemEnabled(*this, kDelete) ? kList : kDelete);
}

BOOL CFindRequestsDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // BN_CLICKED is 0, a code that other controls can send too, so an id that is none of the
    // buttons goes on to the tests below.
    if (code == BN_CLICKED) {
        switch (id) {
        case kNew: OnNew(); return TRUE;
        case kEdit: OnEdit(); return TRUE;
        case kDuplicate: OnDuplicate(); return TRUE;
        case kDelete: OnDelete(false); return TRUE;
        default: break;
        }
    }
    if (id == kList) {
        if (code == kDoubleClicked && mList.GetSelectedCount() > 0)
            OnEdit();
        else
            Refresh();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

LRESULT CFindRequestsDlog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Once the message is a key press in the list it ends here, including keys that nothing below
    // acts upon.
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, kList)) {
        if (*key == 0x0D)
            PressButton(GetDefaultButton());
        else if (IsListDeleteKey(*key))
            OnDelete(true);
        return 0;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void CFindRequestsDlog::OnCancel() {
    // 2 keeps the dialog open; any other answer lets it go.
    if (mChanged && ShowCodeAlert(DBError(kRevertQuestion)) == 2) return;
    COVDialog::OnCancel();
}

std::u16string CFindRequestsDlog::GetMainText() const {
    std::u16string text = u"requests:";
    for (int32_t row = 0; row < mData.GetItemCount(); ++row) {
        text += row == 0 ? u" " : u" | ";
        // A star marks a selected row: with F and O for the two kinds, the line may begin
        // "requests: *F A: [x] | O B: [y]".
        if (mList.IsItemSelected(row)) text += u"*";
        text += mData.GetItemText(row, 0) + u" " + mData.GetItemText(row, 1);
    }
    text += u" / buttons:";
    for (int id : {int(kNew), int(kEdit), int(kDuplicate), int(kDelete)})
        if (ItemEnabled(*this, id)) text += u" " + GetCtlText(id);
    return text;
}

// ---- the edit find request dialog ---------------------------------------------------------

CEditFindRequestsDlog::CEditFindRequestsDlog(DBRequestCursor& cursor, DBTransaction& transaction, DBFileUser& fileUser)
    : COVDialog(kTemplate), mCursor(cursor), mTransaction(transaction), mFileUser(fileUser),
      mCriteria(cursor, fileUser), mCriteriaList(&mCriteria) {}

// Defined here because the header only declares the classes held by the unique_ptr members, and
// deleting them needs their full definitions.
CEditFindRequestsDlog::~CEditFindRequestsDlog() = default;

bool CEditFindRequestsDlog::IsEnabled(int id) const {
    return ItemEnabled(*this, id);
}

BOOL CEditFindRequestsDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    AttachEditCtl(*this, kValue, kValueLimit);
    mFields = std::make_unique<OVFieldListData>(nullptr, nullptr, false, true);
    // A summary, a container or a field that cannot be searched takes no criterion.
    mFields->excludedFieldTypes = {3};
    mFields->excludedDataType = 6;
    mFields->disableOption10000 = true;
    mFieldList.SetModel(mFields.get());
    COVPopupCtl* tablePopup = AttachPopupCtl(*this, kTablePopup);
    mKindPopup = AttachPopupCtl(*this, kKindPopup);
    // Every control must be attached before the code below uses it; if one is absent the dialog
    // closes as cancelled.
    if (!tablePopup || !mKindPopup || !AttachListCtrl(*this, kFieldList, mFieldList) ||
        !AttachListCtrl(*this, kCriteria, mCriteriaList)) {
        EndDialog(IDCANCEL);
        return result;
    }
    mTablePopup = std::make_unique<OVTableAliasPopup>(*tablePopup);
    mTablePopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    mTablePopup->SelectTableAlias(mCursor.GetTableAliasKey());
    mMediator = std::make_unique<OVFieldListMediator>(mFileUser, mTablePopup.get(), mFields.get(),
                                                      mCursor.GetTableAliasKey());
    mMediator->SetTablePopup(mTablePopup.get());
    // This fills the field list for the request's table, so it has to come before the first field
    // is selected below.
    mMediator->OnPopupChanged(&mFieldList);

    const bool omit = mCursor.GetOmitState();
    std::vector<COVPopupCtl::Entry> kinds{{Text(129, 572)}, {Text(129, 573)}};
    // Item 1 is find and item 2 is omit; OnKindChanged relies on this order.
    mKindPopup->SetItems(omit ? 2 : 1, kinds);
    SetCtlText(kKindLabel, Text(329, omit ? 2349 : 2348));

    mCriteriaList.SetColumnWidths({60, 120, 0});
    mFieldList.SetColumnWidths({0});
    mCriteria.SetItemCount(mCriteria.CountCriteria());
    if (mFields->GetItemCount() > 0) mFieldList.SelectItem(0);
    AttachWholeEditCtl(*this, kRepetition, 1, 1, 32000, 255);
    EnableCtl(kOperators, true);
    EnableCtl(kAdd, false);
    EnableCtl(kChange, false);
    EnableCtl(kRemove, false);
    GotoDlgCtrl(kValue);
    SetEditCtlSelection(*this, kValue, 0, 0);
    return FALSE;
}

DBFieldSpec CEditFindRequestsDlog::GetChosenField() const {
    // No selected field, or no key for the row, gives the unknown field, on which UpdateButtons
    // turns Add and Change off.
    if (mFieldList.GetSelectedCount() != 1 || !mMediator) return DBFieldSpec(KUnknown, KUnknown, 1);
    KTSerialKey<9> field;
    if (!mFields->GetMemberKey(mFieldList.GetNextSelection(-1), field)) return DBFieldSpec(KUnknown, KUnknown, 1);
    // What the repetition field reads; a text that is no number is none.
    const unistring typed = GetCtlText(kRepetition);
    int64_t repetition = 0;
    for (char16_t c : typed) {
        if (c == u' ') continue;
        // The size is tested before the next digit is added, so a long text cannot overflow.
        // "40000" passes, as the value is 4000 before its last digit, and is cut to 32000 below;
        // "999999" stands at 99999 before its sixth digit and becomes 0. An empty text gives 0 as
        // well, and 0 disables Add and Change.
        if (c < u'0' || c > u'9' || repetition > 32000) {
            repetition = 0;
            break;
        }
        repetition = repetition * 10 + (c - u'0');
    }
    return DBFieldSpec(mMediator->GetTableKey(), field, static_cast<uint16_t>(std::min<int64_t>(repetition, 32000)));
}

DBFieldSpec CEditFindRequestsDlog::GetSelectedCriterion() const {
    // With several criteria selected there is no single field to show or to change, so the answer
    // is the same as for none.
    if (mCriteriaList.GetSelectedCount() != 1) return DBFieldSpec(KUnknown, KUnknown, 1);
    const DBRequestSet::Criterion* criterion = mCriteria.GetCriterion(mCriteriaList.GetNextSelection(-1));
    return criterion ? criterion->field : DBFieldSpec(KUnknown, KUnknown, 1);
}

void CEditFindRequestsDlog::UpdateButtons() {
    const DBFieldSpec chosen = GetChosenField();
    const bool hidden = IsHidden(mFileUser, GetSelectedCriterion());
    EnableCtl(kRemove, mCriteriaList.GetSelectedCount() > 0 && !hidden);
    if (!IsKnown(chosen) || chosen.GetRepetition() == 0) {
        EnableCtl(kAdd, false);
        EnableCtl(kChange, false);
        SetDefaultButton(IDOK);
        return;
    }
    const unistring value = GetCtlText(kValue);
    const bool oneSelected = mCriteriaList.GetSelectedCount() == 1;
    const DBFieldSpec selected = GetSelectedCriterion();
    const bool present = mCriteria.FindCriterion(chosen) >= 0;
    // A field that is already a criterion can still be added while not exactly one criterion is
    // selected; OnAdd then answers with the alert that it is already there.
    const bool add = !value.empty() && (!present || !oneSelected);
    // Change needs a difference from what was last shown or stored: a new value, or another field
    // or repetition chosen for the selected criterion.
    bool change = !value.empty() && oneSelected && (value != mShownValue || !(chosen == selected));
    // Another field that is already a criterion cannot take this one's place.
    if (change && ((!(chosen == selected) && present) || hidden)) change = false;
    EnableCtl(kAdd, add);
    EnableCtl(kChange, change);
    SetDefaultButton(change ? kChange : add ? kAdd : IDOK);
}

void CEditFindRequestsDlog::SelectField(const DBFieldSpec& field) {
    mFieldList.SelectNone();
    if (!IsKnown(field)) return;
    // The table comes first: the row is looked up in the fields of the table now shown, and the
    // switch fills that list anew. A field that is not found leaves nothing selected.
    if (mTablePopup && !(mMediator->GetTableKey() == field.GetTableAliasKey())) {
        mTablePopup->SelectTableAlias(field.GetTableAliasKey());
        mMediator->OnPopupChanged(&mFieldList);
    }
    const int32_t row = mFields->FindItemByKey(field.GetFieldKey());
    if (row >= 0) mFieldList.SelectItem(row);
}

void CEditFindRequestsDlog::ShowSelectedCriterion() {
    const DBFieldSpec selected = GetSelectedCriterion();
    const bool hidden = IsHidden(mFileUser, selected);
    if (IsKnown(selected) && !hidden) {
        unistring value;
        const DBError error = mCursor.GetData(selected, value);
        if (error.IsError()) {
            ReportError(error);
        } else {
            // Remembered as the value to compare with, so that UpdateButtons sees no pending
            // change until the user edits the text.
            mShownValue = value;
            SetCtlText(kValue, value);
            SelectField(selected);
            SetCtlText(kRepetition, unistring::FromNumber(int64_t(selected.GetRepetition())));
        }
    } else {
        mShownValue.clear();
        SetCtlText(kValue, {});
        mFieldList.SelectNone();
    }
    // This follows the filling of the controls, because an EN_CHANGE raised by it runs
    // UpdateButtons, which may have enabled either button.
    EnableCtl(kAdd, false);
    EnableCtl(kChange, false);
    EnableCtl(kRemove, mCriteriaList.GetSelectedCount() > 0 && !hidden);
}

int32_t CEditFindRequestsDlog::SetCriterion(bool change) {
    const DBFieldSpec chosen = GetChosenField();
    // Read before anything is written, since the selection in the list is made anew further down.
    const DBFieldSpec before = GetSelectedCriterion();
    const unistring value = GetCtlText(kValue);
    CriterionValueHandler handler(DBCalcScan::ContainsVariables(value));
    const int32_t result = mCursor.SetData(mTransaction, value, chosen, &mFileUser, &handler);
    if (result == DBRequestCursor::kValueRefused) {
        // The criterion keeps what it had: shown again.
        unistring stored;
        // No report is needed here, because the handler has already shown the reason.
        mCursor.GetData(before, stored);
        SetCtlText(kValue, stored);
        SelectField(before);
        return result;
    }
    if (result != 0) {
        ReportError(DBError(result));
        return result;
    }
    // Another field chosen for the selected criterion takes its place.
    if (change && IsKnown(before) && !(before == chosen)) mCursor.SetData(mTransaction, {}, before, nullptr, nullptr);
    mShownValue = value;
    mCriteria.SetItemCount(mCriteria.CountCriteria());
    mCriteriaList.SelectNone();
    // The row is looked up again, as adding or removing a criterion can shift the rows.
    const int32_t row = mCriteria.FindCriterion(chosen);
    if (row >= 0) mCriteriaList.SelectItem(row);
    return 0;
}

bool CEditFindRequestsDlog::OnAdd() {
    GotoDlgCtrl(kValue);
    const DBFieldSpec chosen = GetChosenField();
    bool done = false;
    if (mCriteria.FindCriterion(chosen) < 0) {
        done = SetCriterion(false) == 0;
    } else {
        DBError error(kFieldAlreadyThere);
        ShowCalcErrorAlert(error, FieldName(mFileUser, chosen), {}, true);
    }
    UpdateButtons();
    GotoDlgCtrl(kValue);
    const int32_t end = static_cast<int32_t>(GetCtlText(kValue).size());
    // The caret goes behind the text, so that typing continues the value instead of replacing it.
    SetEditCtlSelection(*this, kValue, end, end);
    return done;
}

bool CEditFindRequestsDlog::OnChange() {
    GotoDlgCtrl(kValue);
    bool done = false;
    // With nothing to change the result is false, which would keep the dialog open in OnOK; but
    // OnOK comes here only while Change is enabled, and that already means a difference.
    if (!(GetChosenField() == GetSelectedCriterion()) || GetCtlText(kValue) != mShownValue)
        done = SetCriterion(true) == 0;
    UpdateButtons();
    GotoDlgCtrl(kValue);
    return done;
}

void CEditFindRequestsDlog::OnRemove(bool byButton) {
    if (byButton) GotoDlgCtrl(kValue);
    // The fields are gathered before the first removal, because each removal shifts the rows that
    // the selection refers to.
    std::vector<DBFieldSpec> fields;
    int32_t lastRow = -1;
    for (int32_t row = mCriteriaList.GetNextSelection(-1); row >= 0; row = mCriteriaList.GetNextSelection(row)) {
        if (const DBRequestSet::Criterion* criterion = mCriteria.GetCriterion(row)) fields.push_back(criterion->field);
        lastRow = row;
    }
    DBError error;
    for (const DBFieldSpec& field : fields) {
        const int32_t result = mCursor.SetData(mTransaction, {}, field, nullptr, nullptr);
        if (result != 0) {
            error = DBError(result);
            break;
        }
    }
    const int32_t count = mCriteria.CountCriteria();
    mCriteria.SetItemCount(count);
    mCriteriaList.SelectNone();
    // This finds the row that followed the last one removed. With rows 1 and 3 of five removed, 3
    // - (2 - 1) = 2, which is where the old row 4 now stands. The clamp covers the case where
    // nothing followed.
    lastRow -= static_cast<int32_t>(fields.size()) - 1;
    if (count > 0) mCriteriaList.SelectItem(std::clamp(lastRow, 0, count - 1));
    ShowSelectedCriterion();
    SetDefaultButton(IDOK);
    if (error.IsError()) ReportError(error);
    if (byButton) {
        UpdateButtons();
        GotoDlgCtrl(kValue);
        SetEditCtlSelection(*this, kValue, 0, 0);
    }
}

void CEditFindRequestsDlog::InsertOperator(int32_t position) {
    unistring text = Text(329, kFirstOperatorText - 1 + position);
    // Only the part up to the first blank goes into the value; the rest of the text is for the
    // menu alone.
    if (const size_t blank = text.find(u' '); blank != unistring::npos) text.resize(blank);
    if (text.empty()) return;
    GotoDlgCtrl(kValue);
    COVEditCtl* edit = dynamic_cast<COVEditCtl*>(GetCtl(kValue));
    if (!edit) return;
    int32_t start = 0, end = 0;
    edit->GetSelection(start, end);
    unistring value = edit->GetText();
    // The ends of the selection may come in either order and are held within the text, since
    // replace throws on a start past the end. With "abcd", 1 to 3 selected and a two-character
    // operator, a and d remain around it and the caret lands at 1 + 2 = 3.
    const auto from = static_cast<size_t>(std::clamp(std::min(start, end), 0, static_cast<int32_t>(value.size())));
    const auto to = static_cast<size_t>(std::clamp(std::max(start, end), 0, static_cast<int32_t>(value.size())));
    value.replace(from, to - from, text);
    SetCtlText(kValue, value);
    // Between the quotes of an operator that has two.
    int32_t caret = static_cast<int32_t>(from + text.size());
    if (text.back() == u'"') --caret;
    SetEditCtlSelection(*this, kValue, caret, caret);
    UpdateButtons();
}

void CEditFindRequestsDlog::OnOperators() {
    GotoDlgCtrl(kValue);
    std::unique_ptr<XMenu> menu = MakeFindOperatorsMenu();
    RECT button{};
    if (CWnd* item = GetCtl(kOperators)) item->GetWindowRect(&button);
    int32_t position = 0;
    // No owner is passed, so the main window owns the menu, which opens from the button's upper
    // right corner.
    if (TrackPopupMenuAt(button, *menu, POINT{button.right, button.top}, position, nullptr, 0, nullptr))
        InsertOperator(position);
    GotoDlgCtrl(kValue);
}

void CEditFindRequestsDlog::OnTableChanged() {
    const KTSerialKey<9> before = mMediator->GetTableKey();
    mMediator->OnPopupChanged(&mFieldList);
    // Choosing the same table again leaves the focus and the buttons as they are.
    if (!(mMediator->GetTableKey() == before)) {
        GotoDlgCtrl(kFieldList);
        mFieldList.SelectNone();
        if (mFields->GetItemCount() > 0) mFieldList.SelectItem(0);
        UpdateButtons();
    }
}

void CEditFindRequestsDlog::OnKindChanged() {
    const int32_t item = mKindPopup->GetSelectedItem();
    mCursor.SetOmitState(mTransaction, item == 2);
    // Item 1 gives text 2348 and item 2 gives 2349, the same labels that OnInitDialog sets.
    SetCtlText(kKindLabel, Text(329, 2347 + item));
}

BOOL CEditFindRequestsDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kAdd: OnAdd(); return TRUE;
        case kChange: OnChange(); return TRUE;
        case kRemove: OnRemove(true); return TRUE;
        case kOperators: OnOperators(); return TRUE;
        default: break;
        }
    }
    if (id == kTablePopup && code == kSelectionChanged) {
        OnTableChanged();
        return TRUE;
    }
    if (id == kKindPopup && code == kSelectionChanged) {
        OnKindChanged();
        return TRUE;
    }
    if (id == kCriteria) {
        ShowSelectedCriterion();
        SetDefaultButton(IDOK);
        return TRUE;
    }
    if ((id == kValue || id == kRepetition) && code == EN_CHANGE) {
        UpdateButtons();
        return TRUE;
    }
    if (id == kFieldList) {
        UpdateButtons();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

LRESULT CEditFindRequestsDlog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, kCriteria)) {
        if (*key == 0x0D)
            PressButton(GetDefaultButton());
        else if (IsListDeleteKey(*key))
            OnRemove(false);
        else if (*key == 0x26 || *key == 0x28)
            ShowSelectedCriterion();
        return 0;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void CEditFindRequestsDlog::OnOK() {
    // An enabled Add or Change means that the value typed has not reached the request yet. Change
    // goes first when both are enabled, as it concerns the criterion selected.
    const bool change = IsEnabled(kChange);
    const bool add = IsEnabled(kAdd);
    if (!change && !add) {
        COVDialog::OnOK();
        return;
    }
    const DBFieldSpec named = change ? GetSelectedCriterion() : GetChosenField();
    SetAlertParams({}, FieldName(mFileUser, named));
    const int answer = ShowCodeAlert(DBError(kPendingEditQuestion));
    // Answer 2 returns to the dialog and 1 carries out the pending edit; if that fails the dialog
    // stays open, so the value typed is not lost. Any other answer closes it without the edit.
    if (answer == 2) return;
    if (answer == 1 && !(change ? OnChange() : OnAdd())) return;
    COVDialog::OnOK();
}

std::u16string CEditFindRequestsDlog::GetMainText() const {
    std::u16string text = GetCtlText(kKindLabel) + u" criteria:";
    for (int32_t row = 0; row < mCriteria.GetItemCount(); ++row) {
        text += row == 0 ? u" " : u" | ";
        if (mCriteriaList.IsItemSelected(row)) text += u"*";
        // Columns 1 and 2 are the field and the value; the joining word of column 0 is left out,
        // as the bar already separates the criteria.
        text += mCriteria.GetItemText(row, 1) + u" [" + mCriteria.GetItemText(row, 2) + u"]";
    }
    text += u" / value [" + GetCtlText(kValue) + u"] / buttons:";
    for (int id : {int(kAdd), int(kChange), int(kRemove)})
        if (IsEnabled(id)) text += u" " + GetCtlText(id);
    return text;
}
