/*
 * Steps through a catalog's custom order and derives folder nesting from the begin and end markers
 * alone. Next, GoTo and FindMember move one shared position and call RecordNext when they need
 * entries not yet kept; the getters answer from the kept entries. Past entry 0, an entry's parent
 * index is lower than its own, so following parents ends at entry 0.
 */
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include "dbcore/KTKeyConstants.h"

#include <algorithm>

namespace Quarn {

DBByCustomOrderWithFolders::DBByCustomOrderWithFolders(const DBCatalog& catalog, uint32_t position)
    : mCatalog(catalog) {
    mEntries.reserve(size_t{catalog.GetOrderCount(KCustomList)} + 1);
    // Entry 0 has no flags and is its own parent, so the first real entry gets parent 0. It must
    // be in place before anything takes the size minus one.
    mEntries.push_back(Entry{KTSerialKey<9>(KUnknown), 0, 0});
    Reset(position);
}

bool DBByCustomOrderWithFolders::RecordNext() {
    const uint32_t index = static_cast<uint32_t>(mEntries.size());
    KTSerialKey<9> key;
    if (!mCatalog.GetKeyByIndex(KCustomList, index, key)) return false;
    Entry entry{key, mCatalog.GetMemberFlags(key), 0};
    if (entry.flags & DBCatalog::kFolderBegin) {
        // The member's own collapsed bit is dropped first, so GetFolderState alone decides it.
        entry.flags &= ~uint64_t{DBCatalog::kFolderCollapsed};
        if (mCatalog.GetFolderState(key)) entry.flags |= DBCatalog::kFolderCollapsed;
    }
    // The parent follows from the entry before. With 1 member, 2 begin, 3 member, 4 end, 5 member,
    // the parents are 0, 0, 2, 2, 0: entry 5 takes the parent of entry 2, which the end marker
    // closed.
    const Entry& before = mEntries[index - 1];
    if (before.flags & DBCatalog::kFolderBegin)
        entry.parent = index - 1;
    else if (before.flags & DBCatalog::kFolderEnd)
        entry.parent = mEntries[before.parent].parent; // the folder it closed is left
    else
        entry.parent = before.parent;
    // A key met twice keeps its first index.
    mIndexByKey.emplace(key, index);
    mEntries.push_back(entry);
    return true;
}

void DBByCustomOrderWithFolders::Reset(uint32_t position) {
    mCurrent = position == 0 ? 0 : static_cast<uint32_t>(mEntries.size());
}

bool DBByCustomOrderWithFolders::Next(uint32_t count) {
    // Added in 64 bits, so a large count cannot wrap round to an early entry.
    const uint64_t target = uint64_t{mCurrent} + count;
    const uint32_t recorded = GetRecordedCount();
    if (target <= recorded) {
        mCurrent = static_cast<uint32_t>(target);
        return IsValid();
    }
    for (uint64_t at = recorded; at < target; ++at) {
        if (!RecordNext()) {
            mCurrent = static_cast<uint32_t>(mEntries.size());
            return false;
        }
    }
    mCurrent = static_cast<uint32_t>(target);
    return true;
}

bool DBByCustomOrderWithFolders::Prev(uint32_t count) {
    // From past the end a step back lands on the last entry read, whatever the count.
    if (mCurrent >= mEntries.size()) return GoTo(static_cast<uint32_t>(mEntries.size() - 1));
    mCurrent = count >= mCurrent ? 0 : mCurrent - count;
    return IsValid();
}

bool DBByCustomOrderWithFolders::GoTo(uint32_t index) {
    const uint32_t recorded = GetRecordedCount();
    if (index > recorded) {
        mCurrent = recorded;
        return Next(index - recorded);
    }
    mCurrent = index;
    return IsValid();
}

bool DBByCustomOrderWithFolders::FindMember(const KTAbstractKey& key) {
    const KTSerialKey<9> wanted(key);
    const auto found = mIndexByKey.find(wanted);
    if (found != mIndexByKey.end()) {
        mCurrent = found->second;
        return true;
    }
    // Not read yet: read on from the last entry read.
    while (RecordNext()) {
        if (mEntries.back().key == wanted) {
            mCurrent = GetRecordedCount();
            return true;
        }
    }
    mCurrent = static_cast<uint32_t>(mEntries.size());
    return false;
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
    // An end marker has its begin marker as parent, which counts one folder too many. For a folder
    // inside one other, the begin marker counts 1 and the end marker 2, less one.
    for (uint32_t at = mEntries[mCurrent].parent; at != 0; at = mEntries[at].parent)
        ++depth;
    return IsFolderEnd() && depth > 0 ? depth - 1 : depth;
}

void DBByCustomOrderWithFolders::CollectCollapsedAncestors(std::vector<KTSerialKey<9>>& keys) const {
    if (!IsValid()) return;
    for (uint32_t at = mEntries[mCurrent].parent; at != 0; at = mEntries[at].parent) {
        const Entry& entry = mEntries[at];
        if ((entry.flags & DBCatalog::kFolderBegin) && (entry.flags & DBCatalog::kFolderCollapsed) &&
            std::find(keys.begin(), keys.end(), entry.key) == keys.end())
            keys.push_back(entry.key);
    }
}

bool DBByCustomOrderWithFolders::SkipToFolderEnd() {
    if (!IsFolderBegin()) return false;
    const uint32_t begin = mCurrent;
    while (Next()) {
        // Ends of nested folders name their own begin marker as parent, so they are passed over.
        if (IsFolderEnd() && mEntries[mCurrent].parent == begin) return true;
    }
    // Never closed: stay on the marker rather than past everything after it.
    mCurrent = begin;
    return false;
}

} // namespace Quarn
