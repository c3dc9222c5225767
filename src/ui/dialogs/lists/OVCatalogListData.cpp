#include "ui/dialogs/lists/OVCatalogListData.h"

#include "app/OVAppFileUser.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/M_DBCustomList.h"
#include "ui/dialogs/ErrorReporting.h"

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
    GetCatalogChangeListenerRegistry().Add(this);
}

OVCatalogMemberListData::~OVCatalogMemberListData() {
    GetCatalogChangeListenerRegistry().Remove(this);
}

OVCatalogListData::OVCatalogListData(DBCatalog*, CWinListCtrl* control) : OVCatalogMemberListData(nullptr, control) {
    SetSortSubItem(DBCatalog::kOrderByCreation);
}

OVCatalogListData::~OVCatalogListData() = default;

DBCatalog::DBMemberIterator* OVCatalogListData::EnsureIterator() const {
    if (!mCatalog) return nullptr;
    if (!mIterator) {
        mIterator = mCatalog->MakeIterator(GetSortSubItem());
        AddFilters(*mIterator);
    }
    return mIterator.get();
}

int32_t OVCatalogListData::ItemToPosition(int32_t row) const {
    return IsSortAscending() ? row + 1 : GetItemCount() - row;
}

int32_t OVCatalogListData::PositionToItem(int32_t position) const {
    return IsSortAscending() ? position - 1 : GetItemCount() - position;
}

DBCatalogMember* OVCatalogListData::MemberAt(int32_t row) const {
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
    DropIterator();
    DBCatalog::DBMemberIterator* iterator = EnsureIterator();
    if (!iterator) {
        SetItemCount(0);
        NotifyDependents(XListDataNotification::kReloaded);
        return false;
    }
    SetItemCount(iterator->GetNumberAccessible());
    mModCount = mCatalog->GetModCount();
    NotifyDependents(XListDataNotification::kReloaded);
    return true;
}

int32_t OVCatalogListData::Sort(int32_t subItem, bool ascending, int32_t) {
    if (subItem < DBCatalog::kOrderByCreation || subItem > DBCatalog::kOrderByTypeName) return 0;
    const int32_t oldSubItem = GetSortSubItem();
    const bool oldAscending = IsSortAscending();
    SetSortSubItem(subItem);
    SetSortAscending(ascending);
    if (Reload()) return 1;
    SetSortSubItem(oldSubItem);
    SetSortAscending(oldAscending);
    return 0;
}

bool OVCatalogListData::GetMemberKey(int32_t row, KTSerialKey<9>& key) const {
    DBCatalogMember* member = MemberAt(row);
    key = member ? member->GetKey() : KTSerialKey<9>(KUnknown);
    return member != nullptr;
}

bool OVCatalogListData::GetCheck(int32_t row) const {
    KTSerialKey<9> key;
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

void OVCatalogListData::GetCheckedKeys(std::vector<KTSerialKey<9>>& keys) const {
    keys.clear();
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
    if (first && GetItemCount() > 0) control->SelectNone();
}

bool OVCatalogListData::OpenForChange() {
    if (mCatalog->IsOpen()) return true;
    const DBError error = mCatalog->PrefersAutoCommit() ? mCatalog->OpenForAutoCommit() : mCatalog->Open();
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

bool OVCatalogListData::FinishChange(DBError error) {
    if (!error.IsError() && mCatalog->PrefersAutoCommit() && mCatalog->IsOpen()) error = mCatalog->Commit();
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

DBError OVCatalogListData::SwitchToCustomOrder() {
    DBError error;
    if (GetSortSubItem() != DBCatalog::kOrderCustom) {
        // What the user sees becomes the custom order, so the drag starts from it.
        if (DBCatalog::DBMemberIterator* iterator = EnsureIterator())
            error = M_DBCustomList(mCatalog).RebuildOrdering(*iterator, !IsSortAscending());
        if (error.IsError()) return error;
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
        const int32_t fromPosition = ItemToPosition(from);
        error = M_DBCustomList(mCatalog).ShiftItemPosition(*iterator, fromPosition,
                                                           ItemToPosition(to) - fromPosition);
    }
    if (!error.IsError() && !mCatalog->PrefersAutoCommit()) XListDataSpec::MoveItem(from, to);
    const bool ok = FinishChange(error);
    DropIterator();
    if (!ok || mCatalog->PrefersAutoCommit()) Reload();
    return ok;
}

bool OVCatalogListData::MoveMembers(const std::vector<KTSerialKey<9>>& keys, bool after,
                                    const KTAbstractKey& targetKey, bool reselect) {
    if (!mCatalog || keys.empty()) return false;
    if (!OpenForChange()) return false;
    DBError error = SwitchToCustomOrder();
    bool known = false;
    if (!error.IsError()) {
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
                if (position < target) {
                    delta = target - position - (after ? 0 : 1);
                } else {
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
    if (ordering == GetSortSubItem() && ascending == IsSortAscending()) return true;
    if (!OpenForChange()) return false;
    return FinishChange(mCatalog->SetDefaultOrdering(GetSortSubItem(), IsSortAscending()));
}

void OVCatalogListData::CatalogChanged(const KTAbstractKey&) {
    Reload();
}

void OVCatalogListData::OnCatalogChange(OVAppFileUser& fileUser, const KTAbstractKey& catalogKey,
                                        const KTAbstractKey& memberKey) {
    if (!mCatalog || mCatalog->GetFileUser() != static_cast<DBFileUser*>(&fileUser) ||
        !mCatalog->IsCatalogKey(catalogKey))
        return;
    CatalogChanged(memberKey);
}

// ---- folders and separators ------------------------------------------------------

const unistring& OVFolderCatalogListData::SeparatorText() {
    static const unistring text(12, u'\u2014');
    return text;
}

OVFolderCatalogListData::OVFolderCatalogListData(DBCatalog* catalog, CWinListCtrl* control, bool showSeparators)
    : OVCatalogListData(catalog, control), mShowSeparators(showSeparators) {}

unistring OVFolderCatalogListData::GetItemText(int32_t row, int32_t subItem) const {
    KTSerialKey<9> key;
    if (!GetMemberKey(row, key)) return {};
    const unistring name = mCatalog->GetMemberName(key);
    const bool separator = name == kSeparatorName && !mCatalog->MemberIsFolderBegin(key);
    if (subItem == 0 || subItem == 2) return separator ? SeparatorText() : name;
    return separator ? unistring() : OVCatalogListData::GetItemText(row, subItem);
}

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
    return mShowSeparators && !IsContainer(row, collapsed) && IsItemTextSeparator(row);
}

void OVFolderCatalogListData::AddFilters(DBCatalog::DBMemberIterator& iterator) const {
    if (GetSortSubItem() == DBCatalog::kOrderCustom && mCatalog)
        iterator.AddFilter(std::make_unique<ClosedFolderFilter>(*mCatalog));
}

void OVFolderCatalogListData::ToggleContainer(int32_t row) {
    KTSerialKey<9> key;
    if (GetMemberKey(row, key)) SetStateOfContainers({key}, kToggle);
}

void OVFolderCatalogListData::SetStateOfSelectedContainers(int32_t operation) {
    std::vector<KTSerialKey<9>> keys;
    GetSelectedKeys(keys);
    SetStateOfContainers(keys, operation);
}

void OVFolderCatalogListData::SetStateOfContainers(const std::vector<KTSerialKey<9>>& keys, int32_t operation) {
    if (!mCatalog) return;
    std::vector<KTSerialKey<9>> selected;
    GetSelectedKeys(selected);
    DBError error;
    if (SetFolderStates(keys, operation, error)) {
        Reload();
        SelectMembersByKey(selected);
    }
    if (error.IsError()) ReportError(error);
}

bool OVFolderCatalogListData::SetFolderStates(const std::vector<KTSerialKey<9>>& keys, int32_t operation,
                                              DBError& error) {
    const std::vector<KTSerialKey<9>> order = mCatalog->GetOrder(KCustomList);
    bool changed = false;
    for (const KTSerialKey<9>& key : keys) {
        if (!mCatalog->MemberIsFolderBegin(key)) continue;
        const bool closed = mCatalog->GetFolderState(key);
        bool close = closed;
        switch (operation) {
        case kExpand:
            close = false;
            break;
        case kCollapseUnlessEmpty: {
            // A folder with nothing between its markers stays as it is.
            const auto at = std::find(order.begin(), order.end(), key);
            const bool empty = at == order.end() || at + 1 == order.end() ||
                               (mCatalog->GetMemberFlags(*(at + 1)) & DBCatalog::kFolderEnd);
            close = closed || !empty;
            break;
        }
        case kCollapse:
            close = true;
            break;
        case kToggle:
            close = !closed;
            break;
        default:
            continue;
        }
        if (close == closed) continue;
        if (const DBError result = mCatalog->SetFolderState(key, close); result.IsError()) {
            if (!error.IsError()) error = result;
            continue;
        }
        changed = true;
    }
    return changed;
}
