#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Quarn {

/// Walks a catalog's custom order, folder markers included, and knows for
/// each entry it has passed the folder that encloses it. Entries are read
/// from the catalog only as the walk reaches them and kept, so a question
/// about the first entries of a long catalog reads no more than those.
/// Entry 0 stands before the first entry; entries count from 1. The collapsed
/// bit of an entry's flags is the folder's state as this user sees it (a state
/// kept for the user alone wins). Kept entries describe the catalog as it was
/// when they were read: a change of the catalog needs a new walker.
class DBByCustomOrderWithFolders {
public:
    explicit DBByCustomOrderWithFolders(const DBCatalog& catalog, uint32_t position = 0);

    /// Position 0 stands before the first entry; any other stands past the
    /// last entry read so far (Prev from there reaches only those).
    void Reset(uint32_t position = 0);
    bool Next(uint32_t count = 1);
    bool Prev(uint32_t count = 1);
    bool GoTo(uint32_t index);
    /// Makes the member's entry current, reading on from the last entry read
    /// until it is found; false when the order lacks it.
    bool FindMember(const KTAbstractKey& key);

    bool IsValid() const { return mCurrent > 0 && mCurrent < mEntries.size(); }
    uint32_t GetCurrent() const { return mCurrent; }
    /// The number of entries read so far, folder markers included.
    uint32_t GetRecordedCount() const { return static_cast<uint32_t>(mEntries.size() - 1); }
    /// KUnknown when the position is not valid.
    KTSerialKey<9> CurrentEntryKey() const;
    uint64_t GetFlags() const { return IsValid() ? mEntries[mCurrent].flags : 0; }
    bool IsFolderBegin() const { return GetFlags() & DBCatalog::kFolderBegin; }
    bool IsFolderEnd() const { return GetFlags() & DBCatalog::kFolderEnd; }
    bool IsCollapsed() const { return IsFolderBegin() && (GetFlags() & DBCatalog::kFolderCollapsed); }
    /// The enclosing folder's begin marker; KUnknown at the top level.
    KTSerialKey<9> GetParentKey() const;
    /// Enclosing folders; an end marker stands at the depth of its begin marker.
    int32_t GetDepth() const;
    /// Appends the collapsed folders around the current entry, innermost first.
    void CollectCollapsedAncestors(std::vector<KTSerialKey<9>>& keys) const;
    /// From a folder begin marker to the end marker that closes it; false,
    /// not moving, elsewhere or when the folder is never closed (a damaged
    /// order: everything after the marker would count as inside it).
    bool SkipToFolderEnd();

private:
    /// Reads the entry after the last one read; false at the end of the order.
    bool RecordNext();

    struct Entry {
        KTSerialKey<9> key;
        uint64_t flags{0};
        uint32_t parent{0};
    };
    const DBCatalog& mCatalog;
    std::vector<Entry> mEntries;
    std::map<KTSerialKey<9>, uint32_t> mIndexByKey;
    uint32_t mCurrent{0};
};

} // namespace Quarn
