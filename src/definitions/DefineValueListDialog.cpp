/*
 * Lists a file's value lists and lets the user make, edit, duplicate, delete and reorder them. The
 * dialog opens the value list catalog if nobody has, works on it directly, and ends that change
 * with a commit on OK or a revert otherwise. The list data turns catalog members into row texts,
 * the behavior object creates members and runs the edit dialog, and the dialog connects both to
 * the buttons. After a change the rows are reloaded first, and then selection and buttons are
 * brought up to date, since these depend on the rows.
 */
#include "definitions/DefineValueListDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBTableCatalog.h"
#include "definitions/EditValueListDialog.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LockConflictHandler.h"

using namespace Quarn;

namespace {

constexpr int32_t kTexts = 329;
/// The order drop list's rows: creation order, name, kind, custom order.
constexpr int32_t kOrderTexts[] = {2702, 2703, 1388, 2704};
/// The drop list's notification of a row chosen.
constexpr UINT kOrderChosen = 1;
constexpr int32_t kNameColumnText = 1387, kTypeColumnText = 1388, kSourceColumnText = 1389;
constexpr int32_t kFromFieldText = 1400;
constexpr int32_t kDefaultNameText = 1393;
constexpr int32_t kCustomKindText = 1396, kFieldKindText = 1397, kFileKindText = 1398, kUnknownText = 695;
constexpr int32_t kValueSeparatorText = 1403;
constexpr int32_t kCountText = 1404;
constexpr int32_t kFileMissingText = 56, kNoValueListText = 64;

unistring Text(int32_t group, int32_t number) {
    return XGetResString(group, number);
}

// The field as lists name it: its table, then the field.
unistring FieldName(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    // A table without a field catalog and a field that is gone both give the "unknown" text, so a
    // list whose source was deleted can still be described.
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(tableKey);
    if (!fields || !fields->MemberExists(fieldKey)) return Text(kTexts, kUnknownText);
    return fileUser.GetTableCatalog().GetMemberName(tableKey) + u"::" + fields->GetMemberName(fieldKey);
}

} // namespace

// ---- OVValueListListData ---------------------------------------------------------------

OVValueListListData::OVValueListListData(DBValueListCatalog& lists, DBFileUser& fileUser, CWinListCtrl* control)
    : OVCatalogListData(nullptr, control), mFileUser(fileUser) {
    SetCatalog(&lists);
}

// Custom values are joined with a separator between two framing texts: values A and B give
// opening, A, separator, B, closing. A list without values gives just the opening and closing
// texts.
unistring OVValueListListData::Describe(const DBValueList& list, DBFileUser& fileUser) {
    switch (list.GetValueListType()) {
    case DBValueList::kCustomValues: {
        const std::vector<unistring> values = list.GetCustomValues();
        unistring text = Text(129, 1009);
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) text += Text(kTexts, kValueSeparatorText);
            text += values[i];
        }
        return text + Text(129, 1010);
    }
    case DBValueList::kFromField:
        return DescribeField(list, fileUser);
    case DBValueList::kExternal:
        // Another file's lists are not reached from here.
        return Text(129, kFileMissingText) + u": " + Text(129, kNoValueListText);
    }
    // A kind outside the three cases gets an empty description, while its kind column says
    // "unknown".
    return {};
}

unistring OVValueListListData::DescribeField(const DBValueList& list, DBFileUser& fileUser) {
    KTSerialKey<9> tableKey, fieldKey;
    // The keys are used just when this is true; otherwise the placeholder is filled with the
    // "unknown" text.
    const bool known = list.GetSourceField(tableKey, fieldKey);
    unistring text = Text(kTexts, kFromFieldText);
    ReplaceParamToken(text, u"^1", known ? FieldName(fileUser, tableKey, fieldKey) : Text(kTexts, kUnknownText));
    return text;
}

unistring OVValueListListData::GetSubItem3Text(DBCatalogMember& member) const {
    // The cast relies on the constructor having set a value list catalog as the source of the
    // rows.
    switch (DBValueList(static_cast<DBValueListCatalog&>(member.GetParentCatalog()), member.GetKey()).GetValueListType()) {
    case DBValueList::kCustomValues: return Text(kTexts, kCustomKindText);
    case DBValueList::kFromField: return Text(kTexts, kFieldKindText);
    case DBValueList::kExternal: return Text(kTexts, kFileKindText);
    }
    return Text(kTexts, kUnknownText);
}

unistring OVValueListListData::GetSubItem1000Text(DBCatalogMember& member) const {
    return Describe(DBValueList(static_cast<DBValueListCatalog&>(member.GetParentCatalog()), member.GetKey()), mFileUser);
}

// ---- DefineValueListBehavior -----------------------------------------------------------

DefineValueListBehavior::DefineValueListBehavior(DBValueListCatalog& lists, DBFileUser& fileUser)
    : mLists(lists), mFileUser(fileUser) {}

void DefineValueListBehavior::InitListCtrl(CWinListCtrl& control, OVValueListListData&) {
    // The name and the kind keep their widths; where the values come from fills the rest.
    control.SetColumnWidths({195, 120, 0});
    // Matched to the widths by position: name 195, kind 120, description the remaining space.
    control.SetColumnSubItems({OVValueListListData::kNameSubItem, OVValueListListData::kTypeSubItem,
                               OVValueListListData::kDescriptionSubItem});
}

std::unique_ptr<DBValueList> DefineValueListBehavior::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBValueList>(mLists, key);
}

// Any error from CheckName counts as "not available", not just a duplicate. Each try starts from
// the plain default name, so if it and number 2 are taken the next is the default name with 3, not
// with "2 3".
unistring DefineValueListBehavior::ProposeNewName() const {
    const unistring base = Text(kTexts, kDefaultNameText);
    unistring name = base;
    for (int number = 2; mLists.CheckName(name, KUnknown).IsError(); ++number)
        name = base + u" " + unistring::FromNumber(number);
    return name;
}

bool DefineValueListBehavior::EditNewMember(DBValueList& member) {
    EditValueListDlog dialog(member, mFileUser, ProposeNewName());
    return dialog.DoModal() == IDOK;
}

// The dialog's answer is not needed: OnEdit reloads the rows whether or not it was confirmed.
void DefineValueListBehavior::EditMemberByKey(const KTAbstractKey& key) {
    DBValueList list(mLists, key);
    EditValueListDlog dialog(list, mFileUser);
    dialog.DoModal();
}

// ---- DefineValueListDlog ---------------------------------------------------------------

DefineValueListDlog::DefineValueListDlog(DBFileUser& fileUser, const KTAbstractKey& preselect)
    : COVDialog(kTemplate), mFileUser(fileUser), mPreselect(preselect), mSelectedKey(KUnknown) {}

// OK and Cancel clear mOpened, so this acts when the dialog ends without them, for example when
// attaching the list control fails after the catalog was opened.
DefineValueListDlog::~DefineValueListDlog() {
    // Torn down while still open: nothing done here is kept.
    if (mOpened) mFileUser.GetValueListCatalog().Revert();
}

BOOL DefineValueListDlog::OnInitDialog() {
    SetParamTexts({}, {}, mFileUser.GetPath().GetBaseName());
    COVDialog::OnInitDialog();
    DBValueListCatalog& lists = mFileUser.GetValueListCatalog();
    // A catalog that is open already belongs to a change begun elsewhere. mOpened then stays
    // false, and neither OK nor Cancel commits or reverts it.
    if (!lists.IsOpen()) {
        if (DBError error = lists.Open(); error.IsError()) {
            ReportError(error);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        mOpened = true;
    }
    mBehavior = std::make_unique<DefineValueListBehavior>(lists, mFileUser);
    mData = std::make_unique<OVValueListListData>(lists, mFileUser);
    // The control holds a plain pointer to the list data. mData is declared before mListCtrl, so
    // it is destroyed after it; keep that order.
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, DefineValueListBehavior::kMemberList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    mBehavior->InitListCtrl(*mListCtrl, *mData);
    // Rows dragged to another place make the custom order.
    mListCtrl->SetDragEnabled(true);
    for (int32_t text : kOrderTexts)
        AddItemRow(DefineValueListBehavior::kOrderPopup, Text(kTexts, text));
    // The rows must be there before the preselected key can be found and the rows counted.
    mData->Reload();
    ShowOrder();
    Reselect(mPreselect);
    UpdateCount();
    UpdateButtons();
    GotoDlgCtrl(DefineValueListBehavior::kMemberList);
    // FALSE tells Windows that the focus has been set here; TRUE would let it move to the default
    // control.
    return FALSE;
}

// Clears the selection first so that at most this one row ends up selected. A key without a row,
// such as KUnknown, leaves none selected.
void DefineValueListDlog::Reselect(const KTAbstractKey& key) {
    mListCtrl->SelectNone();
    if (const int32_t row = mData->FindItemByKey(key); row >= 0) mListCtrl->SelectItem(row);
}

void DefineValueListDlog::UpdateCount() {
    unistring text = Text(kTexts, kCountText);
    ReplaceParamToken(text, u"^1", unistring::FromNumber(mData->GetItemCount()));
    SetDlgItemText(DefineValueListBehavior::kCountText, text);
}

// Edit needs exactly one list, Duplicate and Delete take one or more, and a read-only file
// disables all four buttons.
void DefineValueListDlog::UpdateButtons() {
    const int32_t selected = mListCtrl->GetSelectedCount();
    const bool writable = !mFileUser.IsReadOnly();
    EnableCtl(DefineValueListBehavior::kNewButton, writable);
    EnableCtl(DefineValueListBehavior::kEditButton, writable && selected == 1);
    EnableCtl(DefineValueListBehavior::kDuplicateButton, writable && selected > 0);
    EnableCtl(DefineValueListBehavior::kDeleteButton, writable && selected > 0);
}

// Catalog orderings start at 1 and the rows at 0: creation order 1 is row 0, custom order 4 is row
// 3. A sort outside that range shows no row.
void DefineValueListDlog::ShowOrder() {
    const int32_t order = mData->GetSortSubItem();
    SetItemSelection(DefineValueListBehavior::kOrderPopup,
                     order >= DBCatalog::kOrderByCreation && order <= DBCatalog::kOrderCustom
                         ? int(order - DBCatalog::kOrderByCreation)
                         : -1);
}

BOOL DefineValueListDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case DefineValueListBehavior::kMemberList:
        // A drag has put the list into the custom order.
        ShowOrder();
        UpdateButtons();
        return TRUE;
    case DefineValueListBehavior::kOrderPopup:
        if (HIWORD(wParam) == kOrderChosen) {
            // Sorting moves the rows, so the selection is remembered by key and restored
            // afterwards.
            std::vector<KTSerialKey<9>> keys;
            mData->GetSelectedKeys(keys);
            const int item = GetItemSelection(DefineValueListBehavior::kOrderPopup);
            // Item -1 means no row is chosen, and the current order stays.
            if (item >= 0) mData->Sort(DBCatalog::kOrderByCreation + item, true, 0);
            mData->SelectMembersByKey(keys);
            ShowOrder();
        }
        return TRUE;
    case DefineValueListBehavior::kNewButton: OnNew(); return TRUE;
    case DefineValueListBehavior::kEditButton: OnEdit(); return TRUE;
    case DefineValueListBehavior::kDuplicateButton: OnDuplicate(); return TRUE;
    case DefineValueListBehavior::kDeleteButton: OnDelete(); return TRUE;
    default: return COVDialog::OnCommand(wParam, lParam);
    }
}

// The member starts with KUnknown; once the edit dialog has kept it, its own key finds the new
// row. The rows are reloaded even after a cancelled edit.
void DefineValueListDlog::OnNew() {
    std::unique_ptr<DBValueList> list = mBehavior->MakeMember(KUnknown);
    const bool kept = mBehavior->EditNewMember(*list);
    mData->Reload();
    if (kept) Reselect(list->GetKey());
    UpdateCount();
    UpdateButtons();
}

void DefineValueListDlog::OnEdit() {
    std::vector<KTSerialKey<9>> keys;
    mData->GetSelectedKeys(keys);
    // Edit works on a single list: with none or several selected nothing happens.
    if (keys.size() != 1) return;
    mBehavior->EditMemberByKey(keys.front());
    mData->Reload();
    // The key was taken before the reload, so the list is found again even if a new name moved its
    // row.
    Reselect(keys.front());
    UpdateButtons();
}

// Copies the selected lists one by one and stops at the first error, keeping the copies already
// made. With three selected and the second failing, one copy exists and is selected, and the third
// is not tried.
void DefineValueListDlog::OnDuplicate() {
    std::vector<KTSerialKey<9>> keys;
    mData->GetSelectedKeys(keys);
    DBValueListCatalog& lists = mFileUser.GetValueListCatalog();
    std::vector<KTSerialKey<9>> made;
    for (const KTSerialKey<9>& key : keys) {
        // The unique name is worked out anew for each copy, when the earlier copies are already in
        // the catalog.
        KTSerialKey<9> copy;
        if (DBError error = lists.DuplicateMember(key, lists.MakeUniqueName(lists.GetMemberName(key), KUnknown), copy);
            error.IsError()) {
            ReportError(error);
            break;
        }
        made.push_back(copy);
    }
    mData->Reload();
    mData->SelectMembersByKey(made);
    UpdateCount();
    UpdateButtons();
}

// Takes the keys before anything is deleted, and stops at the first error. Lists deleted before
// the error stay deleted in the open change.
void DefineValueListDlog::OnDelete() {
    std::vector<KTSerialKey<9>> keys;
    mData->GetSelectedKeys(keys);
    DBValueListCatalog& lists = mFileUser.GetValueListCatalog();
    // Kept back until OK: Cancel brings the lists back.
    for (const KTSerialKey<9>& key : keys)
        if (DBError error = lists.DeleteMember(key); error.IsError()) {
            ReportError(error);
            break;
        }
    mData->Reload();
    mListCtrl->SelectNone();
    UpdateCount();
    UpdateButtons();
}

// One selected row gives its key; zero or two rows give KUnknown, so a caller is not handed an
// arbitrary one of several.
void DefineValueListDlog::TakeSelectedKey() {
    std::vector<KTSerialKey<9>> keys;
    mData->GetSelectedKeys(keys);
    mSelectedKey = keys.size() == 1 ? keys.front() : KTSerialKey<9>(KUnknown);
}

void DefineValueListDlog::OnOK() {
    TakeSelectedKey();
    if (mOpened) {
        // Must come before the commit, while the catalog is still open for change.
        mData->StoreSortAsDefault();
        const DBError error = CommitSchemaChange(&mFileUser, KTKey<255>(),
                                                 [this] { return mFileUser.GetValueListCatalog().Commit(); });
        // A cancelled commit returns silently and a failed one is reported. Both leave the dialog
        // up with mOpened still true, so the user can try again or cancel, and the change can
        // still be reverted.
        if (error.IsCancel()) return;
        if (error.IsError()) {
            ReportError(error);
            return;
        }
        // The change is finished; without this the destructor would call Revert after the commit.
        mOpened = false;
    }
    COVDialog::OnOK();
}

void DefineValueListDlog::OnCancel() {
    TakeSelectedKey();
    // Reverts just a change begun here; clearing the flag afterwards keeps the destructor from
    // doing it twice.
    if (mOpened) mFileUser.GetValueListCatalog().Revert();
    mOpened = false;
    COVDialog::OnCancel();
}

// The schema claim is held for as long as the dialog runs. `selected` may be null, and it keeps
// its value when the dialog does not end with OK.
bool RunDefineValueLists(DBFileUser& fileUser, const KTAbstractKey& preselect, KTSerialKey<9>* selected) {
    DefineValueListDlog dialog(fileUser, preselect);
    const DBSchemaClaim claim(fileUser);
    if (dialog.DoModal() != IDOK) return false;
    if (selected) *selected = dialog.GetSelectedKey();
    return true;
}
