/*
 * Feeds list controls with the rows of a catalog: sorted, filtered, checked, dragged into a new
 * order and, where there are folders, indented and folded. A row number becomes a position in an
 * iterator built on demand, and the member found there gives text and key. Reload drops that
 * iterator, counts the rows again and tells the dependents. Checks and selections are handled by
 * key, since row numbers do not outlast a reload. Changes of order run through OpenForChange, the
 * edit, then FinishChange. The folder list shares one walker over the custom order, so each use
 * must position it first.
 */
#include "ui/dialogs/lists/OVCatalogListData.h"

#include "basekit/Task.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/M_DBCustomList.h"
#include "ovengine/DataAccessFilter.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/RunningScript.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include <algorithm>

using namespace Quarn;

namespace {

/// Hides what lies inside a closed folder of the custom order: its members,
/// the folders in it and its end marker. The states are read once, as the
/// list reloads after every change of them.
class ClosedFolderFilter : public DBCatalog::DBMemberFilter {
public:
    explicit ClosedFolderFilter(const DBCatalog& catalog) {
        int32_t closedDepth = 0; // folders open around the walk, from the outermost closed one
        for (const KTSerialKey<9>& key : catalog.GetOrder(KCustomList)) {
            const uint64_t flags = catalog.GetMemberFlags(key);
            const bool begin = flags & DBCatalog::kFolderBegin;
            const bool end = flags & DBCatalog::kFolderEnd;
            // Take a closed folder A holding x and a folder B with y. A's begin marker sets the
            // depth to 1 and stays visible; x is hidden, B raises the depth to 2, y is hidden, B's
            // end lowers it to 1 and A's end to 0. Everything but A's begin marker is hidden,
            // whatever B's own state is.
            if (closedDepth > 0) {
                mHidden.insert(key);
                if (begin) ++closedDepth;
                if (end) --closedDepth;
            } else if (begin && catalog.GetFolderState(key)) {
                closedDepth = 1;
            }
        }
    }
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override { return !mHidden.count(KTSerialKey<9>(key)); }

private:
    std::set<KTSerialKey<9>> mHidden;
};

} // namespace

OVCatalogMemberListData::OVCatalogMemberListData(DBCatalog* catalog, CWinListCtrl* control) : mCatalog(catalog) {
    if (control) AddListCtrl(control);
    // The registry holds this object by pointer, so the destructor has to take it out again.
    GetCatalogChangeListenerRegistry().Add(this);
}

OVCatalogMemberListData::~OVCatalogMemberListData() {
    GetCatalogChangeListenerRegistry().Remove(this);
}

// The base gets null whatever catalog is passed, so the list starts without rows. SetCatalog
// supplies the catalog and takes over its default ordering, which it does only when coming from
// null.
OVCatalogListData::OVCatalogListData(DBCatalog*, CWinListCtrl* control) : OVCatalogMemberListData(nullptr, control) {
    SetSortSubItem(DBCatalog::kOrderByCreation);
}

OVCatalogListData::~OVCatalogListData() = default;

// Builds the iterator on first use and keeps it; null without a catalog. Sort order and filters
// are fixed at that moment, so a change of either shows only after DropIterator or Reload.
DBCatalog::DBMemberIterator* OVCatalogListData::EnsureIterator() const {
    if (!mCatalog) return nullptr;
    if (!mIterator) {
        mIterator = mCatalog->MakeIterator(GetSortSubItem());
        AddFilters(*mIterator);
    }
    return mIterator.get();
}

// Positions count from 1 and rows from 0. With 5 rows, row 0 is position 1 when ascending and
// position 5 when descending.
int32_t OVCatalogListData::ItemToPosition(int32_t row) const {
    return IsSortAscending() ? row + 1 : GetItemCount() - row;
}

// The inverse of ItemToPosition: with 5 rows in descending order, position 5 is row 0 again.
int32_t OVCatalogListData::PositionToItem(int32_t position) const {
    return IsSortAscending() ? position - 1 : GetItemCount() - position;
}

DBCatalogMember* OVCatalogListData::MemberAt(int32_t row) const {
    // Rows outside the list give null here, which GetItemText and GetMemberKey rely on instead of
    // checking the range themselves.
    if (row < 0 || row >= GetItemCount()) return nullptr;
    DBCatalog::DBMemberIterator* iterator = EnsureIterator();
    return iterator ? iterator->Get(ItemToPosition(row)) : nullptr;
}

int32_t OVCatalogListData::GetItemImage(int32_t, int32_t subItem) const {
    return subItem == 2 ? 0 : -2;
}

unistring OVCatalogListData::GetItemText(int32_t row, int32_t subItem) const {
    DBCatalogMember* member = MemberAt(row);
    if (!member) return {};
    switch (subItem) {
    case 0:
    case 2:
        return GetMemberText(*member);
    case 3:
        return GetSubItem3Text(*member);
    case 1000:
        return GetSubItem1000Text(*member);
    default:
        return GetSubItemText(*member, subItem);
    }
}

unistring OVCatalogListData::GetMemberText(DBCatalogMember& member) const {
    return member.GetName();
}

void OVCatalogListData::SetCatalog(DBCatalog* catalog) {
    if (catalog == mCatalog) return;
    // The stored ordering is taken for the first catalog only; going from one catalog to another
    // keeps the sort in use.
    if (!mCatalog && catalog) {
        int32_t ordering = DBCatalog::kOrderByCreation;
        bool ascending = true;
        catalog->GetDefaultOrdering(ordering, ascending);
        SetSortSubItem(ordering);
        SetSortAscending(ascending);
    }
    mCatalog = catalog;
    Reload();
}

bool OVCatalogListData::Reload() {
    // Must come first: EnsureIterator would otherwise hand back the old iterator with its old sort
    // and filters.
    DropIterator();
    DBCatalog::DBMemberIterator* iterator = EnsureIterator();
    if (!iterator) {
        SetItemCount(0);
        NotifyDependents(XListDataNotification::kReloaded);
        return false;
    }
    SetItemCount(iterator->GetNumberAccessible());
    mModCount = mCatalog->GetModCount();
    // Runs after the row count is set, since the indents are made for that many rows, and before
    // the dependents are told, so they find the styles ready.
    RowsRead();
    NotifyDependents(XListDataNotification::kReloaded);
    return true;
}

int32_t OVCatalogListData::Sort(int32_t subItem, bool ascending, int32_t) {
    // Sub-items outside the range of orderings cannot be sorted by; the answer 0 leaves the
    // present sort alone.
    if (subItem < DBCatalog::kOrderByCreation || subItem > DBCatalog::kOrderByTypeName) return 0;
    const int32_t oldSubItem = GetSortSubItem();
    const bool oldAscending = IsSortAscending();
    SetSortSubItem(subItem);
    SetSortAscending(ascending);
    // Reload fails when there is no iterator; the former sort is then put back, so the stored
    // state does not claim a sort that never took place.
    if (Reload()) return 1;
    SetSortSubItem(oldSubItem);
    SetSortAscending(oldAscending);
    return 0;
}

bool OVCatalogListData::GetMemberKey(int32_t row, KTSerialKey<9>& key) const {
    DBCatalogMember* member = MemberAt(row);
    // A row without a member still sets the key, to KUnknown, so the caller does not go on with a
    // stale one.
    key = member ? member->GetKey() : KTSerialKey<9>(KUnknown);
    return member != nullptr;
}

bool OVCatalogListData::GetCheck(int32_t row) const {
    KTSerialKey<9> key;
    // Checks are kept by member key and not by row, so they stay with their members through
    // sorting and reloading.
    return GetMemberKey(row, key) && mChecked.contains(key);
}

void OVCatalogListData::SetCheck(int32_t row, bool on) {
    KTSerialKey<9> key;
    if (!GetMemberKey(row, key)) return;
    if (on)
        mChecked.insert(key);
    else
        mChecked.erase(key);
}

void OVCatalogListData::GetCheckedKeys(std::vector<KTSerialKey<9>>& keys) {
    keys.clear();
    // Goes through the rows, so the keys come out in the order shown, and a checked member without
    // a row is left out.
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        KTSerialKey<9> key;
        if (GetMemberKey(row, key) && mChecked.contains(key)) keys.push_back(key);
    }
}

void OVCatalogListData::GetSelectedKeys(std::vector<KTSerialKey<9>>& keys) const {
    keys.clear();
    const CWinListCtrl* control = GetSelectionCtrl();
    if (!control) return;
    for (int32_t row = control->GetNextSelection(-1); row >= 0; row = control->GetNextSelection(row)) {
        KTSerialKey<9> key;
        if (GetMemberKey(row, key)) keys.push_back(key);
    }
}

int32_t OVCatalogListData::FindItemByKey(const KTAbstractKey& key) const {
    DBCatalog::DBMemberIterator* iterator = EnsureIterator();
    int32_t position = 0;
    // A member the iterator does not know, or one whose position falls outside the rows, gives -1.
    if (!iterator || !iterator->GetIndexByKey(key, position)) return -1;
    const int32_t row = PositionToItem(position);
    return row >= 0 && row < GetItemCount() ? row : -1;
}

void OVCatalogListData::SelectMembersByKey(const std::vector<KTSerialKey<9>>& keys) {
    CWinListCtrl* control = GetSelectionCtrl();
    if (!control) return;
    bool first = true;
    for (const KTSerialKey<9>& key : keys) {
        const int32_t row = FindItemByKey(key);
        if (row < 0) continue;
        control->SelectItem(row, true, !first);
        first = false;
    }
    // The flag is still true when none of the keys has a row; the old selection is then cleared
    // rather than left on other members.
    if (first && GetItemCount() > 0) control->SelectNone();
}

// Needs a catalog. One that is open already is used as it is; otherwise the catalog's own
// preference decides how it is opened. A failure is reported here, so callers just return.
bool OVCatalogListData::OpenForChange() {
    if (mCatalog->IsOpen()) return true;
    const DBError error = mCatalog->PrefersAutoCommit() ? mCatalog->OpenForAutoCommit() : mCatalog->Open();
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

// The second half of OpenForChange: commits where the catalog prefers auto-commit and otherwise
// leaves it open with the change pending. An error passed in skips the commit, and the edit's or
// the commit's error is reported once.
bool OVCatalogListData::FinishChange(DBError error) {
    if (!error.IsError() && mCatalog->PrefersAutoCommit() && mCatalog->IsOpen()) error = mCatalog->Commit();
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

// Makes the custom order match the rows on screen, ascending, so that row numbers from the user's
// drag still mean the same members. If the rows show C, B, A in descending order, the order is
// rebuilt reversed as C, B, A; row 0 is still C, now at position 1 instead of 3.
DBError OVCatalogListData::SwitchToCustomOrder() {
    DBError error;
    if (GetSortSubItem() != DBCatalog::kOrderCustom) {
        // What the user sees becomes the custom order, so the drag starts from it.
        if (DBCatalog::DBMemberIterator* iterator = EnsureIterator())
            error = M_DBCustomList(mCatalog).RebuildOrdering(*iterator, !IsSortAscending());
        if (error.IsError()) return error;
        // The iterator belongs to the ordering being left; it is dropped before the sort changes
        // so that the next use builds one on the custom order.
        DropIterator();
        SetSortSubItem(DBCatalog::kOrderCustom);
        SetSortAscending(true);
    } else if (!IsSortAscending()) {
        if (DBCatalog::DBMemberIterator* iterator = EnsureIterator())
            error = M_DBCustomList(mCatalog).RebuildOrdering(*iterator, true);
        if (error.IsError()) return error;
        DropIterator();
        SetSortAscending(true);
    }
    return mCatalog->SetDefaultOrdering(DBCatalog::kOrderCustom, true);
}

bool OVCatalogListData::MoveItem(int32_t from, int32_t to) {
    if (!mCatalog || from < 0 || to < 0 || from >= GetItemCount() || to >= GetItemCount()) return false;
    if (!OpenForChange()) return false;
    DBError error = SwitchToCustomOrder();
    if (!error.IsError()) {
        DBCatalog::DBMemberIterator* iterator = EnsureIterator();
        // Positions are worked out after the switch, when the order is ascending. Dragging row 4
        // to row 1 gives positions 5 and 2, a shift of -3.
        const int32_t fromPosition = ItemToPosition(from);
        error = M_DBCustomList(mCatalog).ShiftItemPosition(*iterator, fromPosition,
                                                           ItemToPosition(to) - fromPosition);
    }
    // Without auto-commit the base moves the row itself and no reload is needed after success.
    // With auto-commit, or after a failure, the rows are read again below.
    if (!error.IsError() && !mCatalog->PrefersAutoCommit()) XListDataSpec::MoveItem(from, to);
    const bool ok = FinishChange(error);
    DropIterator();
    if (!ok || mCatalog->PrefersAutoCommit()) Reload();
    return ok;
}

// Moves the members as a block before or after the target, keeping the order of the keys. Gives
// false when there is nothing to move, the target is not found or the change fails; keys that are
// not found are skipped.
bool OVCatalogListData::MoveMembers(const std::vector<KTSerialKey<9>>& keys, bool after,
                                    const KTAbstractKey& targetKey, bool reselect) {
    if (!mCatalog || keys.empty()) return false;
    if (!OpenForChange()) return false;
    DBError error = SwitchToCustomOrder();
    bool known = false;
    if (!error.IsError()) {
        // A separate iterator without this list's filters, so members hidden in a closed folder
        // can be found too.
        auto iterator = mCatalog->MakeIterator(DBCatalog::kOrderCustom);
        int32_t target = 0;
        known = iterator->GetIndexByKey(targetKey, target);
        if (known) {
            target = iterator->GetTrueIndexFromIndex(target);
            int32_t moved = 0;
            M_DBCustomList custom(mCatalog);
            for (const KTSerialKey<9>& key : keys) {
                int32_t index = 0;
                if (!iterator->GetIndexByKey(key, index)) continue;
                const int32_t position = iterator->GetTrueIndexFromIndex(index);
                int32_t delta = 0;
                // A member ahead of the target: with the target at 5 and the member at 2, placing
                // it before gives a shift of 2. Taking it out pulls the target to 4 and putting it
                // in at 4 pushes the target back to 5. Placing it after gives 3: the member ends
                // at 5, behind the target at 4.
                if (position < target) {
                    delta = target - position - (after ? 0 : 1);
                } else {
                    // A member behind the target: with the target at 5 and members at 7 and 8
                    // going before it, both shifts are -2 and they land at 5 and 6. Adding the
                    // count of those moved so far keeps the second from landing ahead of the
                    // first.
                    delta = target - position + moved + (after ? 1 : 0);
                    ++moved;
                }
                if (error = custom.ShiftItemPosition(static_cast<uint32_t>(position), delta); error.IsError())
                    break;
            }
        }
    }
    const bool ok = FinishChange(error);
    DropIterator();
    if (known && reselect) {
        Reload();
        SelectMembersByKey(keys);
    }
    return ok && known;
}

bool OVCatalogListData::StoreSortAsDefault() {
    if (!mCatalog) return false;
    int32_t ordering = 0;
    bool ascending = true;
    mCatalog->GetDefaultOrdering(ordering, ascending);
    // An ordering that is the default already needs no change, so the catalog is not opened for
    // it.
    if (ordering == GetSortSubItem() && ascending == IsSortAscending()) return true;
    if (!OpenForChange()) return false;
    return FinishChange(mCatalog->SetDefaultOrdering(GetSortSubItem(), IsSortAscending()));
}

void OVCatalogListData::CatalogChanged(const KTAbstractKey&) {
    Reload();
}

void OVCatalogListData::OnCatalogChange(DBFileUser& fileUser, const KTAbstractKey& catalogKey,
                                        const KTAbstractKey& memberKey) {
    // Changes of another file user or another catalog are ignored; without this test they would
    // cause needless reloads.
    if (!mCatalog || mCatalog->GetFileUser() != &fileUser ||
        !mCatalog->IsCatalogKey(catalogKey))
        return;
    CatalogChanged(memberKey);
}

// ---- folders and separators ------------------------------------------------------

int32_t CheckedListItemIterator::Next() {
    // Goes on behind the row returned last. At the end mLast is set to the row count, so further
    // calls give -1 as well until the iterator is reset.
    for (int32_t row = mLast + 1; row < mList.GetItemCount(); ++row)
        if (mList.GetCheck(row)) return mLast = row;
    mLast = mList.GetItemCount();
    return -1;
}

namespace {

/// Members whose names hold the text; folder markers all pass, so the folders
/// around a match stay in sight.
class MemberNameFilter : public DBCatalog::DBMemberFilter {
public:
    MemberNameFilter(const DBCatalog& catalog, const unistring& text) : mCatalog(catalog), mNames(catalog, text) {}
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override {
        return (mCatalog.GetMemberFlags(key) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)) ||
               mNames.MemberSatisfiesFilter(key);
    }

private:
    const DBCatalog& mCatalog;
    DBCatalog::DBNameFilter mNames;
};

/// What lies inside one folder, at any depth; its own markers stay outside.
class GroupFilter : public DBCatalog::DBMemberFilter {
public:
    GroupFilter(DBByCustomOrderWithFolders& walker, const KTAbstractKey& groupKey) {
        // If the key is no folder of the order, or the folder is never closed, the set stays empty
        // and the filter turns down every member. The walker belongs to the caller and is left at
        // another place.
        if (!walker.FindMember(groupKey) || !walker.IsFolderBegin()) return;
        const uint32_t begin = walker.GetCurrent();
        if (!walker.SkipToFolderEnd()) return;
        const uint32_t end = walker.GetCurrent();
        // Both markers are left out: a folder from 4 to 8 gives entries 5 to 7.
        for (walker.GoTo(begin + 1); walker.GetCurrent() < end; walker.Next())
            mInside.insert(walker.CurrentEntryKey());
    }
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override {
        return mInside.contains(KTSerialKey<9>(key));
    }

private:
    std::set<KTSerialKey<9>> mInside;
};

} // namespace

const unistring& OVFolderCatalogListData::SeparatorText() {
    static const unistring text(12, u'\u2014');
    return text;
}

OVFolderCatalogListData::OVFolderCatalogListData(DBCatalog* catalog, CWinListCtrl* control, bool showSeparators)
    : OVCatalogListData(catalog, control), mShowSeparators(showSeparators) {}

OVFolderCatalogListData::~OVFolderCatalogListData() = default;

// Keeps one walker and replaces it when the catalog's mod value has changed, so it does not walk
// an outdated order. A replacement destroys the old walker: fetch the reference anew after a
// change rather than holding on to it. Needs a catalog.
DBByCustomOrderWithFolders& OVFolderCatalogListData::Walker() const {
    const uint64_t modValue = mCatalog->GetModValue();
    if (!mWalker || modValue != mWalkerModValue) {
        mWalker = std::make_unique<DBByCustomOrderWithFolders>(*mCatalog);
        mWalkerModValue = modValue;
    }
    return *mWalker;
}

unistring OVFolderCatalogListData::GetItemText(int32_t row, int32_t subItem) const {
    KTSerialKey<9> key;
    if (!GetMemberKey(row, key)) return {};
    const unistring name = mCatalog->GetMemberName(key);
    // A folder whose begin marker bears the separator's name is still a folder and shows that
    // name.
    const bool separator = name == kSeparatorName && !mCatalog->MemberIsFolderBegin(key);
    if (subItem == 0 || subItem == 2) return separator ? SeparatorText() : name;
    return separator ? unistring() : OVCatalogListData::GetItemText(row, subItem);
}

// Writes `collapsed` only when the row is a folder; for other rows it keeps the caller's value.
bool OVFolderCatalogListData::IsContainer(int32_t row, bool& collapsed) const {
    KTSerialKey<9> key;
    if (!GetMemberKey(row, key) || !mCatalog->MemberIsFolderBegin(key)) return false;
    // The user's own state where one is kept, else the stored one.
    collapsed = mCatalog->GetFolderState(key);
    return true;
}

bool OVFolderCatalogListData::IsItemTextSeparator(int32_t row) const {
    return GetItemText(row, 0) == SeparatorText();
}

bool OVFolderCatalogListData::IsItemSeparator(int32_t row) const {
    bool collapsed = false;
    // With mShowSeparators off no row counts as a separator here, though its text is still the row
    // of dashes.
    return mShowSeparators && !IsContainer(row, collapsed) && IsItemTextSeparator(row);
}

void OVFolderCatalogListData::AddFilters(DBCatalog::DBMemberIterator& iterator) const {
    if (!mFiltersOn || !mCatalog) return;
    // In other orderings a member does not stand between its folder's markers, so closing a folder
    // hides nothing there.
    if (GetSortSubItem() == DBCatalog::kOrderCustom)
        iterator.AddFilter(std::make_unique<ClosedFolderFilter>(*mCatalog));
    if (!mFilterText.empty()) iterator.AddFilter(std::make_unique<MemberNameFilter>(*mCatalog, mFilterText));
    // Building the filter moves the shared walker, so creating an iterator can shift the position
    // of a walk in progress.
    if (mGroupKey != KUnknown) iterator.AddFilter(std::make_unique<GroupFilter>(Walker(), mGroupKey));
}

bool OVFolderCatalogListData::Reload() {
    // A script running with full access must not show the user what the
    // account may not see.
    TemporaryFullAccessDisabler disabler(GetRunningScriptRuntime());
    return OVCatalogListData::Reload();
}

void OVFolderCatalogListData::RowsRead() {
    if (mCatalog) UpdateIndents();
}

void OVFolderCatalogListData::UpdateIndents() {
    if (!mCatalog) return;
    const CWinListCtrl* control = GetSelectionCtrl();
    const int32_t step = control ? control->GetContainerIndent() : CWinListCtrl::kDefaultContainerIndent;
    // Only the custom order shows the members inside their folders; other
    // orderings mix them, and an indent there would name the wrong folder.
    const bool nested = GetSortSubItem() == DBCatalog::kOrderCustom;
    DBByCustomOrderWithFolders& walker = Walker();
    std::vector<CWinListCtrlStyle> styles(static_cast<size_t>(std::max(GetItemCount(), 0)));
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        CWinListCtrlStyle& style = styles[size_t(row)];
        KTSerialKey<9> key;
        // A row whose member is not in the custom order keeps the default style, without an
        // indent.
        if (GetMemberKey(row, key) && walker.FindMember(key)) {
            style.flags = walker.IsFolderBegin() ? kContainerStyle : 0;
            // A member two folders deep with a step of 16 is indented by 32; the clamp keeps the
            // product within the 16 bits of the field.
            if (nested) style.indent = static_cast<uint16_t>(std::clamp(walker.GetDepth() * step, 0, 0xFFFF));
        }
    }
    SetItemStyles(styles);
}

int32_t OVFolderCatalogListData::GetMemberAccess(const KTAbstractKey&) const {
    // With this answer every member may be changed, so CollectKeys leaves none out and no folder
    // counts as view-only.
    return kModifyAccess;
}

bool OVFolderCatalogListData::IsFolderViewOnly(const KTAbstractKey& key) const {
    return GetMemberAccess(key) == kViewOnlyAccess;
}

void OVFolderCatalogListData::GetSelectedKeys(std::vector<KTSerialKey<9>>& keys, bool expand, bool skipMarkers,
                                              Task* task) const {
    // Unexpanded, the keys are just the selected rows, and neither skipMarkers nor the task is
    // used.
    if (!expand) {
        OVCatalogListData::GetSelectedKeys(keys);
        return;
    }
    (void)CollectExpandedKeys(keys, skipMarkers, false, task);
}

DBError OVFolderCatalogListData::CollectExpandedKeys(std::vector<KTSerialKey<9>>& keys, bool skipMarkers,
                                                     bool checkAccess, Task* task) const {
    keys.clear();
    const CWinListCtrl* control = GetSelectionCtrl();
    if (!control) return {};
    SelectedListItemIterator rows(*control);
    return CollectKeys(rows, keys, skipMarkers, checkAccess, task);
}

// Turns rows into member keys, replacing each folder by its markers and contents, in order and
// without repeats. Keys are delivered even along with an error: kMembersLeftOut says some were
// withheld for lack of access, kFileDamaged that a folder has no end. A cancelled run alone
// returns no keys.
DBError OVFolderCatalogListData::CollectKeys(ListItemIterator& rows, std::vector<KTSerialKey<9>>& keys,
                                             bool skipMarkers, bool checkAccess, Task* task) const {
    keys.clear();
    DBError error;
    if (!mCatalog) return error;
    DBByCustomOrderWithFolders& walker = Walker();
    std::set<KTSerialKey<9>> taken;
    const auto take = [&](const KTSerialKey<9>& key) {
        if (taken.insert(key).second) keys.push_back(key);
    };
    const auto mayChange = [&](const KTSerialKey<9>& key) {
        if (!checkAccess || GetMemberAccess(key) == kModifyAccess) return true;
        // The first error stays, so members left out do not cover up a damaged folder found
        // earlier.
        if (!error.IsError()) error = DBError(kMembersLeftOut);
        return false;
    };
    rows.Reset();
    for (int32_t row = rows.Next(); row >= 0; row = rows.Next()) {
        KTSerialKey<9> key;
        // A row inside a folder that came earlier has been taken with it and is not looked at
        // again.
        if (GetMemberKey(row, key) && !taken.contains(key)) {
            const uint64_t flags = mCatalog->GetMemberFlags(key);
            if (flags & DBCatalog::kFolderBegin) {
                if (walker.FindMember(key)) {
                    if (!skipMarkers) take(key);
                    const uint32_t begin = walker.GetCurrent();
                    if (!walker.SkipToFolderEnd()) {
                        // A folder never closed (a damaged order) would hold
                        // everything after it: it brings its marker alone.
                        error = DBError(DBError::kFileDamaged);
                    }
                    // When the walker is not on an end marker the range is empty, and the loop
                    // below does not run.
                    const uint32_t end = walker.IsFolderEnd() ? walker.GetCurrent() : begin;
                    // Steps before it reads, because the begin marker was dealt with above: a
                    // folder from 3 to 6 yields entries 4, 5 and 6, the last being its end marker.
                    for (walker.GoTo(begin); walker.GetCurrent() < end && walker.Next();) {
                        const KTSerialKey<9> entry = walker.CurrentEntryKey();
                        if (walker.GetCurrent() == end) {
                            if (!skipMarkers) take(entry);
                            break;
                        }
                        // A member taken already (from an earlier row) is
                        // passed over; the rest of the folder still counts.
                        if (taken.contains(entry)) continue;
                        if (walker.IsFolderBegin() || walker.IsFolderEnd()) {
                            if (!skipMarkers) take(entry);
                        } else if (mayChange(entry)) {
                            take(entry);
                        }
                    }
                }
            } else if (flags & DBCatalog::kFolderEnd) {
                if (!skipMarkers) take(key);
            } else if (mayChange(key)) {
                take(key);
            }
        }
        // Progress counts rows, not the members inside folders, so cancelling takes effect between
        // two rows.
        if (task) {
            task->SetCurrent(task->GetCurrent() + 1);
            if (!task->Continue()) {
                // A partial list could be mistaken for the whole selection, so a cancelled run
                // hands out none of it.
                keys.clear();
                return DBError(Error::kUserCancel);
            }
        }
    }
    return error;
}

void OVFolderCatalogListData::GetCheckedKeys(std::vector<KTSerialKey<9>>& keys) {
    // The checks belong to members, also those the filters hide: read them
    // from the whole catalog and show the narrowed rows again after.
    std::vector<KTSerialKey<9>> selected;
    OVCatalogListData::GetSelectedKeys(selected);
    mFiltersOn = false;
    // The flag acts only when an iterator is built, so each change of it needs a reload.
    Reload();
    // A checked folder brings its contents along, whether or not they are checked themselves;
    // markers are included.
    CheckedListItemIterator rows(*this);
    (void)CollectKeys(rows, keys, false, false, nullptr);
    mFiltersOn = true;
    Reload();
    SelectMembersByKey(selected);
}

void OVFolderCatalogListData::ToggleContainer(int32_t row) {
    KTSerialKey<9> key;
    if (GetMemberKey(row, key)) SetStateOfContainers({key}, kToggle);
}

void OVFolderCatalogListData::SetStateOfSelectedContainers(int32_t operation) {
    std::vector<KTSerialKey<9>> keys;
    OVCatalogListData::GetSelectedKeys(keys);
    SetStateOfContainers(keys, operation);
}

// Opens, closes or toggles the folders among the keys; other members are passed over. The
// selection is remembered by key first, because showing or hiding contents renumbers the rows.
void OVFolderCatalogListData::SetStateOfContainers(const std::vector<KTSerialKey<9>>& keys, int32_t operation) {
    if (!mCatalog) return;
    std::vector<KTSerialKey<9>> selected;
    OVCatalogListData::GetSelectedKeys(selected);
    DBError error;
    // Opening a folder is the user's view, not a change of the file: where
    // the user may not change the file or the folder, the state is kept for
    // the user alone, and only for this change.
    bool localState = false;
    // A catalog that is open, or in local mode already, is left in the mode it has. Otherwise a
    // read-only, remote or shareable file, or a single view-only folder among the keys, switches
    // the whole call to local state.
    if (!mCatalog->IsOpen() && !mCatalog->IsLocalStateMode()) {
        const DBFileUser* fileUser = mCatalog->GetFileUser();
        bool needed = fileUser && (fileUser->IsReadOnly() || fileUser->IsRemote() || fileUser->IsShareable());
        for (const KTSerialKey<9>& key : keys)
            needed = needed || (mCatalog->MemberIsFolderBegin(key) && IsFolderViewOnly(key));
        if (needed) {
            mCatalog->SetLocalStateMode(true);
            localState = true;
        }
    }
    bool needsReload = false;
    SetFolderStates(keys, selected, operation, error, needsReload);
    if (needsReload) {
        Reload();
        SelectMembersByKey(selected);
    }
    // Switches off only what this call switched on; a local mode set by the caller stays.
    if (localState) mCatalog->SetLocalStateMode(false);
    if (error.IsError()) ReportError(error);
}

void OVFolderCatalogListData::ExpandGroupFolder() {
    if (!mCatalog || mGroupKey == KUnknown) return;
    // A state of true means closed, so an open folder causes no change and no reload.
    if (mCatalog->MemberIsFolderBegin(mGroupKey) && mCatalog->GetFolderState(mGroupKey))
        SetStateOfContainers({mGroupKey}, kExpand);
}

// Narrows the rows to names holding the text and opens the closed folders around each match, which
// would otherwise stay hidden. An empty text finds nothing to open and just reloads without the
// name filter.
void OVFolderCatalogListData::SearchByName(const unistring& text) {
    mFilterText = text;
    if (!mCatalog) return;
    std::vector<KTSerialKey<9>> closed;
    if (!text.empty()) {
        DBByCustomOrderWithFolders& walker = Walker();
        // Only what lies in the folder shown counts as found.
        std::unique_ptr<GroupFilter> group;
        if (mGroupKey != KUnknown) group = std::make_unique<GroupFilter>(walker, mGroupKey);
        const DBCatalog::DBNameFilter names(*mCatalog, text);
        std::vector<KTSerialKey<9>> found;
        for (walker.Reset(0); walker.Next();) {
            if (walker.IsFolderBegin() || walker.IsFolderEnd()) continue;
            const KTSerialKey<9> key = walker.CurrentEntryKey();
            if (names.MemberSatisfiesFilter(key) && (!group || group->MemberSatisfiesFilter(key)))
                found.push_back(key);
        }
        // The matches are gathered first because FindMember moves the same walker and would break
        // off the walk above. A folder collected for two matches does no harm: by the second time
        // it is open and SetFolderStates passes over it.
        for (const KTSerialKey<9>& key : found)
            if (walker.FindMember(key)) walker.CollectCollapsedAncestors(closed);
    }
    if (!closed.empty()) {
        SetStateOfContainers(closed, kExpand); // reloads and keeps the selection
        return;
    }
    std::vector<KTSerialKey<9>> selected;
    OVCatalogListData::GetSelectedKeys(selected);
    Reload();
    SelectMembersByKey(selected);
}

// Tells how far a new member, which lands at the end, must move to stand behind the last selected
// one, or at the end of the folder shown when nothing is selected. With 10 entries and the anchor
// at 4 the shift is -6: the member lands at 11 and moves to 5.
int32_t OVFolderCatalogListData::GetNewMemberShift() const {
    if (!mCatalog) return 0;
    DBByCustomOrderWithFolders& walker = Walker();
    std::vector<KTSerialKey<9>> selected;
    OVCatalogListData::GetSelectedKeys(selected);
    bool anchored = false;
    if (!selected.empty()) {
        anchored = walker.FindMember(selected.back());
        // Behind a closed folder means behind its end marker; right after the begin marker the new
        // member would be hidden inside.
        if (anchored && walker.IsCollapsed()) walker.SkipToFolderEnd();
    } else if (mGroupKey != KUnknown && walker.FindMember(mGroupKey) && walker.SkipToFolderEnd()) {
        // In an empty folder this step back reaches the begin marker, so the new member still
        // lands inside.
        anchored = walker.Prev(); // the last entry inside the folder
    }
    // Without an anchor the new member stays at the end.
    if (!anchored) return 0;
    const int64_t last = mCatalog->GetOrderCount(KCustomList);
    return static_cast<int32_t>(std::min<int64_t>(0, int64_t{walker.GetCurrent()} - last));
}

// Looks from the given row downwards first, then upwards. If the last of 5 rows is a separator,
// asking for row 4 gives row 3 when that one can be chosen; -1 means no row was found.
int32_t OVFolderCatalogListData::NearestSelectableRow(int32_t row) const {
    const auto selectable = [&](int32_t at) { return !IsItemSeparator(at) && IsItemEnabled(at); };
    const int32_t count = GetItemCount();
    for (int32_t at = std::max(row, 0); at < count; ++at)
        if (selectable(at)) return at;
    for (int32_t at = std::min(row, count - 1); at >= 0; --at)
        if (selectable(at)) return at;
    return -1;
}

// Limits the list to one folder's contents; KUnknown shows the whole catalog again. The key is
// stored even without a catalog, so it applies once there is one.
void OVFolderCatalogListData::ShowFolder(const KTAbstractKey& key) {
    mGroupKey = KTSerialKey<9>(key);
    if (!mCatalog) return;
    std::vector<KTSerialKey<9>> closed;
    DBByCustomOrderWithFolders& walker = Walker();
    if (mGroupKey != KUnknown && walker.FindMember(mGroupKey)) {
        // The folder itself and those around it must be open, or the filter for closed folders
        // would hide the very rows to be shown.
        if (walker.IsCollapsed()) closed.push_back(mGroupKey);
        walker.CollectCollapsedAncestors(closed);
    }
    if (!closed.empty()) {
        SetStateOfContainers(closed, kExpand); // reloads and keeps the selection
        return;
    }
    std::vector<KTSerialKey<9>> selected;
    OVCatalogListData::GetSelectedKeys(selected);
    Reload();
    SelectMembersByKey(selected);
}

// Applies the operation folder by folder and tells whether any state changed. An error stops the
// loop but does not undo the folders before it; needsReload is then already set, so the caller
// still shows them.
bool OVFolderCatalogListData::SetFolderStates(const std::vector<KTSerialKey<9>>& keys,
                                              const std::vector<KTSerialKey<9>>&, int32_t operation,
                                              DBError& error, bool& needsReload) {
    bool changed = false;
    for (const KTSerialKey<9>& key : keys) {
        if (error.IsError()) break;
        if (!mCatalog->MemberIsFolderBegin(key)) continue;
        const bool closed = mCatalog->GetFolderState(key);
        // Starts out as the toggle, which the named operations override.
        bool close = !closed;
        switch (operation) {
        case kExpand:
            close = false;
            break;
        case kCollapseUnlessEmpty: {
            // A folder with nothing between its markers stays as it is.
            DBByCustomOrderWithFolders& walker = Walker();
            const bool empty = walker.FindMember(key) && walker.Next() && walker.IsFolderEnd();
            // A folder that is closed already stays closed even when empty; only an open empty one
            // is kept from closing.
            close = closed || !empty;
            break;
        }
        case kCollapse:
            close = true;
            break;
        default: // toggle
            break;
        }
        // A folder already in the wanted state is not written, so it causes no reload.
        if (close == closed) continue;
        error = mCatalog->SetFolderState(key, close);
        if (error.IsError()) break;
        changed = true;
        needsReload = true;
    }
    return changed;
}
