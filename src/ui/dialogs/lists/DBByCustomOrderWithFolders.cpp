#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include "dbcore/KTKeyConstants.h"

#include <algorithm>

namespace Quarn {

DBByCustomOrderWithFolders::DBByCustomOrderWithFolders(const DBCatalog& catalog, uint32_t position) {
    const std::vector<KTSerialKey<9>> order = catalog.GetOrder(KCustomList);
    mEntries.reserve(order.size() + 1);
    mEntries.push_back(Entry{KTSerialKey<9>(KUnknown), 0, 0});
    for (const KTSerialKey<9>& key : order) {
        Entry entry{key, catalog.GetMemberFlags(key), 0};
        if (entry.flags & DBCatalog::kFolderBegin) {
            entry.flags &= ~uint64_t{DBCatalog::kFolderCollapsed};
            if (catalog.GetFolderState(key)) entry.flags |= DBCatalog::kFolderCollapsed;
        }
        const uint32_t previous = static_cast<uint32_t>(mEntries.size() - 1);
        const Entry& before = mEntries[previous];
        if (before.flags & DBCatalog::kFolderBegin)
            entry.parent = previous;
        else if (before.flags & DBCatalog::kFolderEnd)
            entry.parent = mEntries[before.parent].parent; // the folder it closed is left
        else
            entry.parent = before.parent;
        mIndexByKey.emplace(key, static_cast<uint32_t>(mEntries.size()));
        mEntries.push_back(entry);
    }
    Reset(position);
}

void DBByCustomOrderWithFolders::Reset(uint32_t position) {
    mCurrent = position == 0 ? 0 : static_cast<uint32_t>(mEntries.size());
}

bool DBByCustomOrderWithFolders::Next(uint32_t count) {
    const uint64_t target = uint64_t{mCurrent} + count;
    mCurrent = static_cast<uint32_t>(std::min<uint64_t>(target, mEntries.size()));
    return IsValid();
}

bool DBByCustomOrderWithFolders::Prev(uint32_t count) {
    mCurrent = count >= mCurrent ? 0 : mCurrent - count;
    return IsValid();
}

bool DBByCustomOrderWithFolders::GoTo(uint32_t index) {
    mCurrent = std::min<uint32_t>(index, static_cast<uint32_t>(mEntries.size()));
    return IsValid();
}

bool DBByCustomOrderWithFolders::FindMember(const KTAbstractKey& key) {
    const auto found = mIndexByKey.find(KTSerialKey<9>(key));
    if (found == mIndexByKey.end()) return false;
    mCurrent = found->second;
    return true;
}

KTSerialKey<9> DBByCustomOrderWithFolders::CurrentEntryKey() const {
    return IsValid() ? mEntries[mCurrent].key : KTSerialKey<9>(KUnknown);
}

KTSerialKey<9> DBByCustomOrderWithFolders::GetParentKey() const {
    return IsValid() ? mEntries[mEntries[mCurrent].parent].key : KTSerialKey<9>(KUnknown);
}

int32_t DBByCustomOrderWithFolders::GetDepth() const {
    if (!IsValid()) return 0;
    int32_t depth = 0;
    for (uint32_t at = mEntries[mCurrent].parent; at != 0; at = mEntries[at].parent)
        ++depth;
    return IsFolderEnd() && depth > 0 ? depth - 1 : depth;
}

void DBByCustomOrderWithFolders::CollectCollapsedAncestors(std::vector<KTSerialKey<9>>& keys) const {
    if (!IsValid()) return;
    for (uint32_t at = mEntries[mCurrent].parent; at != 0; at = mEntries[at].parent)
        if (mEntries[at].flags & DBCatalog::kFolderCollapsed) keys.push_back(mEntries[at].key);
}

bool DBByCustomOrderWithFolders::SkipToFolderEnd() {
    if (!IsFolderBegin()) return false;
    for (uint32_t at = mCurrent + 1; at < mEntries.size(); ++at) {
        if ((mEntries[at].flags & DBCatalog::kFolderEnd) && mEntries[at].parent == mCurrent) {
            mCurrent = at;
            return true;
        }
    }
    return false;
}

} // namespace Quarn
