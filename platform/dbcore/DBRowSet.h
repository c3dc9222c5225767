#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

namespace Quarn {

/// A found set: the keys of records of one table, in order, seen through a
/// table occurrence, with the sort order they are in. Finds make it (in the
/// order the records were created) and whoever sorts it sets rows and order.
class DBRowSet : public RefCountedObj {
public:
    DBRowSet(const KTAbstractKey& tableAliasKey, const KTAbstractKey& tableKey,
             std::vector<KTSerialKey<9>> rows = {})
        : mTableAliasKey(tableAliasKey), mTableKey(tableKey) {
        SetRows(std::move(rows));
    }

    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    const KTSerialKey<9>& GetTableKey() const { return mTableKey; }

    uint64_t GetRowCount() const { return mRows.size(); }
    bool IsEmpty() const { return mRows.empty(); }
    /// From 1; KUnknown outside the set.
    KTSerialKey<9> GetRowKey(uint64_t offset) const;
    /// The offset (from 1) of a row; 0 when it is not in the set.
    uint64_t FindRow(const KTAbstractKey& rowKey) const;
    const std::vector<KTSerialKey<9>>& GetRows() const { return mRows; }
    /// New rows in the order the sort order gives (empty: the creation order).
    void SetRows(std::vector<KTSerialKey<9>> rows, const DBSortSpec& sortSpec = {});

    const DBSortSpec& GetSortSpec() const { return mSortSpec; }
    /// 0 unsorted (creation order), 1 sorted by the sort order.
    int32_t GetRowOrder() const { return mSortSpec.IsEmpty() ? 0 : 1; }

    /// Whether a change touched the summaries of the set since it was last cleared.
    bool SummariesTouched() const { return mSummariesTouched; }
    void SetSummariesTouched(bool touched) { mSummariesTouched = touched; }
    /// Whether the set is kept in bins (sub-summary groups) for its sort order.
    bool IsBinned() const { return mBinned; }
    void SetBinned(bool binned) { mBinned = binned; }

private:
    KTSerialKey<9> mTableAliasKey;
    KTSerialKey<9> mTableKey;
    std::vector<KTSerialKey<9>> mRows;
    DBSortSpec mSortSpec;
    bool mSummariesTouched{false};
    bool mBinned{false};
    /// Rows in key order can be found by halving.
    bool mKeyOrdered{true};
};

} // namespace Quarn
