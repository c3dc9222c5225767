/*
 * Keeps a flat list of rows for a catalog: the rows a subclass puts in front, one row per member
 * in the catalog's ordering, then optional extra rows. mPrefixCount is the offset between row
 * indexes, which start at 0, and catalog positions, which start at 1. Refresh notes the catalog's
 * modification count and rebuilds the rows; GetKeyByIndex later compares the counts and refreshes
 * a stale list.
 */
#include "ui/dialogs/lists/CatalogUIModel.h"

#include "dbcore/KTKeyConstants.h"
#include "platkit/XMenu.h"

#include <algorithm>

using namespace Quarn;

CatalogUIModel::CatalogUIModel(int32_t ordering, int32_t extraGroup, int32_t extraNumber)
    : mOrdering(ordering), mExtraGroup(extraGroup), mExtraNumber(extraNumber), mSelectedKey(KUnknown) {}

CatalogUIModel::~CatalogUIModel() = default;

CatalogUIItem* CatalogUIModel::GetItem(int32_t index) const {
    return index >= 0 && index < GetItemCount() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

bool CatalogUIModel::GetKeyByIndex(int32_t index, KTSerialKey<9>& key) {
    if (!mCatalog) return false;
    // With two rows in front, index 2 is position 1, while index 1 gives 0 and is refused as a
    // prefix row.
    const int32_t position = index - mPrefixCount + 1;
    const bool found = position >= 1 && mCatalog->MakeIterator(GetOrdering())->GetKeyByIndex(position, key);
    // A rebuild destroys the old items, so pointers taken from GetItem must not be used after this
    // call.
    RefreshIfStale();
    return found;
}

int32_t CatalogUIModel::IndexOfKey(const KTAbstractKey& key) {
    if (!mCatalog) return -1;
    int32_t position = 0;
    if (!mCatalog->MakeIterator(GetOrdering())->GetIndexByKey(key, position)) return -1;
    return mPrefixCount + position - 1;
}

bool CatalogUIModel::GetSelectedKey(KTSerialKey<9>& key) {
    // An index of -1, for no selection, is caught here along with the prefix rows.
    if (!mCatalog || mSelectedIndex < mPrefixCount) return false;
    return GetKeyByIndex(mSelectedIndex, key);
}

void CatalogUIModel::SetSelectedKey(const KTAbstractKey& key) {
    if (!mCatalog) {
        mSelectedIndex = -1;
        mSelectedKey = KTSerialKey<9>(KUnknown);
        return;
    }
    mSelectedIndex = IndexOfKey(key);
    // The key is kept even when the catalog does not hold it and the index is -1.
    mSelectedKey = key;
}

void CatalogUIModel::Clear() {
    mItems.clear();
    mPrefixCount = 0;
}

bool CatalogUIModel::IsForeign(const DBCatalogMember&) const {
    // Members that refer to another file (file references) are not kept in
    // any catalog these models list, so none is foreign.
    return false;
}

std::unique_ptr<CatalogUIItem> CatalogUIModel::MakeMemberItem(DBCatalogMember& member) {
    auto item = std::make_unique<CatalogUIItem>(false, true);
    // The name shows literally where "&" would mark a mnemonic.
    item->SetText(XDoubleAmpersands(member.GetName()));
    return item;
}

void CatalogUIModel::Fill() {
    if (!mCatalog) return;
    // Whatever rows exist now count as the prefix. Front rows must therefore be added before this,
    // and a second Fill without Clear would count the members as prefix.
    mPrefixCount = GetItemCount();
    auto iterator = mCatalog->MakeIterator(GetOrdering());
    // Positions start at 1, and the first one without a member ends the loop.
    for (int32_t position = 1; DBCatalogMember* member = iterator->Get(position); ++position) {
        std::unique_ptr<CatalogUIItem> item = MakeMemberItem(*member);
        if (mDisableForeign && IsForeign(*member)) item->SetEnabled(false);
        AppendItem(std::move(item));
    }
    AfterFill();
}

bool CatalogUIModel::Refresh() {
    // Noted before the rows are built, so a change made during the build leaves the model stale
    // rather than unnoticed.
    if (mCatalog) mModCount = mCatalog->GetModCount();
    Clear();
    Fill();
    return mCatalog != nullptr;
}

void CatalogUIModel::SetDisableForeign(bool on) {
    mDisableForeign = on;
    Refresh();
}

void CatalogUIModel::AfterFill() {
    if (mExtraItems) AddExtraItems();
}

void CatalogUIModel::AttachCatalog(DBCatalog& catalog, bool rebuild) {
    mCatalog = &catalog;
    mModCount = catalog.GetModCount();
    // Attaching switches the extra rows off, so a subclass that wants them must set mExtraItems
    // afterwards and rebuild.
    mExtraItems = false;
    bool ascending = true;
    int32_t ordering = mOrdering;
    catalog.GetDefaultOrdering(ordering, ascending);
    mOrdering = ordering;
    if (rebuild) Refresh();
}

void CatalogUIModel::AddSeparatorItem() {
    AppendItem(std::make_unique<CatalogUIItem>(true, true));
}

void CatalogUIModel::AddPrefixCount(int32_t count) {
    mPrefixCount += count;
    // An extra row that is shown moves along with the rows before it; -1 must stay -1, as it means
    // none.
    if (mExtraIndex >= 0) mExtraIndex += count;
}

void CatalogUIModel::AppendItem(std::unique_ptr<CatalogUIItem> item) {
    mItems.push_back(std::move(item));
}

void CatalogUIModel::InsertItem(int32_t index, std::unique_ptr<CatalogUIItem> item) {
    // An index out of range is moved to the nearest end: -3 inserts in front, 99 in a list of five
    // appends. mPrefixCount is not adjusted here.
    index = std::clamp(index, 0, GetItemCount());
    mItems.insert(mItems.begin() + index, std::move(item));
}
