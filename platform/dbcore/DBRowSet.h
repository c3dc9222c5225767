#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/DBError.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quarn {

/// A found set: the keys of records of one table, in order, seen through a
/// table occurrence, with the sort order they are in. Finds make it (in the
/// order the records were created) and whoever sorts it sets rows and order.
///
/// Record keys are serials, so the rows are kept as numbers in one of two
/// forms, never as a vector of keys:
/// - every serial from 1 to the table's last one, less a few gaps (the
///   records deleted, the rows omitted): what a find of all records gives. It
///   costs what the gaps cost, whatever the number of records, and finds a row
///   by offset or by key by halving over the gaps;
/// - a list of serials in any order (found records, a sort), four bytes a row.
///   Out of key order, the first look-up by key builds an index from key to
///   row, so that no look-up ever walks the list.
/// Copies share the rows until one of them changes its own; a row added at
/// the end shares them still, so that it costs the same at any size.
class DBRowSet : public RefCountedObj {
public:
    /// Serials from first to last, both included.
    struct SerialRun {
        uint64_t first{0};
        uint64_t last{0};
        bool operator==(const SerialRun&) const = default;
    };

    DBRowSet(const KTAbstractKey& tableAliasKey, const KTAbstractKey& tableKey,
             std::vector<KTSerialKey<9>> rows = {});
    /// Every serial from 1 to lastSerial but those of the gaps, which are in
    /// order, apart from each other and within 1 to lastSerial.
    DBRowSet(const KTAbstractKey& tableAliasKey, const KTAbstractKey& tableKey, uint64_t lastSerial,
             std::vector<SerialRun> gaps);

    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    const KTSerialKey<9>& GetTableKey() const { return mTableKey; }

    uint64_t GetRowCount() const;
    bool IsEmpty() const { return GetRowCount() == 0; }
    /// From 1; KUnknown outside the set.
    KTSerialKey<9> GetRowKey(uint64_t offset) const;
    /// The offset (from 1) of a row, the first one when the key is there
    /// twice; 0 when it is not in the set.
    uint64_t FindRow(const KTAbstractKey& rowKey) const;
    /// The serial of every row in order, as long as `visit` answers true.
    void ForEachRow(const std::function<bool(uint64_t serial)>& visit) const;
    /// Every row's key, in order: a copy as long as the set.
    std::vector<KTSerialKey<9>> GetRows() const;
    /// New rows in the order the sort order gives (empty: the creation order).
    void SetRows(std::vector<KTSerialKey<9>> rows, const DBSortSpec& sortSpec = {});
    /// The same with the rows' serials.
    void SetSerials(std::vector<uint64_t> serials, const DBSortSpec& sortSpec = {});
    /// Adds a row after the others (a new record), at a cost that does not
    /// grow with the set; the sort order stays (NoteRecordChange says the
    /// rows may no longer follow it). kDataMissing for no key.
    DBError AppendRow(const KTAbstractKey& rowKey);
    /// Takes the row at the offset (from 1) out of the set; the rows after it
    /// move up by one. kDataMissing outside the set.
    DBError OmitRow(uint64_t offset);

    const DBSortSpec& GetSortSpec() const { return mSortSpec; }
    /// 0 unsorted (creation order), 1 sorted by the sort order, 2 sorted
    /// once but a record was added or changed since, so that the rows may
    /// no longer follow the order.
    int32_t GetRowOrder() const { return mSortSpec.IsEmpty() ? 0 : (mChangedSinceSort ? 2 : 1); }
    /// A record of the set was added or changed: a sorted set becomes semi-sorted.
    void NoteRecordChange() { mChangedSinceSort = !mSortSpec.IsEmpty(); }

    /// Whether a change touched the summaries of the set since it was last cleared.
    bool SummariesTouched() const { return mSummariesTouched; }
    void SetSummariesTouched(bool touched) { mSummariesTouched = touched; }
    /// Whether the set is kept in bins (sub-summary groups) for its sort order.
    bool IsBinned() const { return mBinned; }
    void SetBinned(bool binned) { mBinned = binned; }

    /// The two forms of the rows, known only to DBRowSet.cpp.
    class Rows;
    /// Summaries computed over the rows (DBSummary.cpp), dropped whenever
    /// the rows change; made on first use.
    class SummaryCache;
    SummaryCache& GetSummaryCache() const;

private:
    KTSerialKey<9> mTableAliasKey;
    KTSerialKey<9> mTableKey;
    std::shared_ptr<const Rows> mRows;
    DBSortSpec mSortSpec;
    bool mChangedSinceSort{false};
    bool mSummariesTouched{false};
    bool mBinned{false};
    mutable std::shared_ptr<SummaryCache> mSummaryCache;
};

} // namespace Quarn
