#include "dbcore/DBRowSet.h"

#include <algorithm>

namespace Quarn {

KTSerialKey<9> DBRowSet::GetRowKey(uint64_t offset) const {
    if (offset == 0 || offset > mRows.size()) return KTSerialKey<9>();
    return mRows[offset - 1];
}

uint64_t DBRowSet::FindRow(const KTAbstractKey& rowKey) const {
    KTSerialKey<9> key(rowKey);
    if (mKeyOrdered) {
        auto found = std::lower_bound(mRows.begin(), mRows.end(), key);
        return found != mRows.end() && *found == key ? static_cast<uint64_t>(found - mRows.begin()) + 1 : 0;
    }
    auto found = std::find(mRows.begin(), mRows.end(), key);
    return found != mRows.end() ? static_cast<uint64_t>(found - mRows.begin()) + 1 : 0;
}

void DBRowSet::SetRows(std::vector<KTSerialKey<9>> rows, const DBSortSpec& sortSpec) {
    mRows = std::move(rows);
    mSortSpec = sortSpec;
    mKeyOrdered = std::is_sorted(mRows.begin(), mRows.end());
}

} // namespace Quarn
