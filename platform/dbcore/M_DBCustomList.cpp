/*
 * Rearranges a catalog's custom order and adds folders to it. Every rearrangement builds a
 * complete new key sequence and ends in the key-vector RebuildOrdering, which checks it against
 * the catalog's members before writing. Folder creation takes another path: it makes both markers
 * inside one transaction.
 */
#include "dbcore/M_DBCustomList.h"

#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

#include <algorithm>

namespace Quarn {

namespace {

/// An end marker closes the innermost open folder; none may close nothing
/// and none may stay open.
bool FoldersBalance(const DBCatalog& catalog, const std::vector<KTSerialKey<9>>& keys) {
    int32_t depth = 0;
    for (const auto& key : keys) {
        uint64_t flags = catalog.GetMemberFlags(key);
        if (flags & DBCatalog::kFolderBegin) ++depth;
        // Testing at each end marker, not just the total, refuses an end before its begin: end,
        // begin drops to -1 at once.
        if ((flags & DBCatalog::kFolderEnd) && --depth < 0) return false;
    }
    return depth == 0;
}

} // namespace

DBError M_DBCustomList::RebuildOrdering(const std::vector<KTSerialKey<9>>& keys) {
    std::vector<KTSerialKey<9>> members = mCatalog.GetOrder(KList);
    std::vector<KTSerialKey<9>> given = keys;
    // Sorted copies compare membership with duplicates counted: A, A, B fails against A, B, C. The
    // caller's sequence stays unsorted for the balance check and the write.
    std::sort(members.begin(), members.end());
    std::sort(given.begin(), given.end());
    if (members != given || !FoldersBalance(mCatalog, keys)) return DBError(DBError::kInvalidRequest);
    DBError error = mCatalog.WriteOrder(KCustomList, keys);
    if (!error.IsError()) mCatalog.NoteChange(KNull);
    return error;
}

DBError M_DBCustomList::RebuildOrdering(DBCatalog::DBMemberIterator& iterator, bool reversed) {
    std::vector<KTSerialKey<9>> keys;
    iterator.Reset(0);
    while (iterator.Next())
        keys.push_back(iterator.CurrentKey());
    if (reversed) std::reverse(keys.begin(), keys.end());
    return RebuildOrdering(keys);
}

DBError M_DBCustomList::ShiftItemPosition(uint32_t position, int32_t delta) {
    std::vector<KTSerialKey<9>> keys = GetCustomOrder();
    if (position == 0 || position > keys.size()) return DBError(DBError::kInvalidRequest);
    // Widened to 64 bits so the sum cannot wrap. With 5 entries, position 4 and delta 3 give 7,
    // clamped to 5.
    int64_t target = std::clamp<int64_t>(int64_t{position} + delta, 1, static_cast<int64_t>(keys.size()));
    KTSerialKey<9> moved = keys[position - 1];
    keys.erase(keys.begin() + (position - 1));
    keys.insert(keys.begin() + (target - 1), moved);
    // A shift that would carry a folder marker past its partner is refused here, leaving the
    // stored order as it was.
    return RebuildOrdering(keys);
}

DBError M_DBCustomList::ShiftItemPosition(DBCatalog::DBMemberIterator& iterator, int32_t position, int32_t delta) {
    if (iterator.GetOrdering() != DBCatalog::kOrderCustom) return DBError(DBError::kInvalidRequest);
    int32_t truePosition = iterator.GetTrueIndexFromIndex(position);
    if (truePosition < 1) return DBError(DBError::kInvalidRequest);
    return ShiftItemPosition(static_cast<uint32_t>(truePosition), delta);
}

DBError M_DBCustomList::CreateFolder(const unistring& name, KTSerialKey<9>& beginKey,
                                     KTSerialKey<9>& endKey) {
    KTTransaction transaction(mCatalog.GetFile());
    DBError error = transaction.GetError();
    KTSerialKey<9> begin;
    KTSerialKey<9> end;
    if (!error.IsError()) error = mCatalog.CreateMember(name, begin, 0, DBCatalog::kFolderBegin);
    if (!error.IsError()) error = mCatalog.CreateMember(name, end, 0, DBCatalog::kFolderEnd);
    if (!error.IsError()) error = transaction.Commit();
    // Leaving before a successful commit rolls back both markers, and the caller's keys stay
    // untouched.
    if (error.IsError()) return error;
    beginKey = begin;
    endKey = end;
    mCatalog.NoteChange(begin);
    return {};
}

} // namespace Quarn
