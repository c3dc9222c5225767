#pragma once

#include "dbcore/DBCalc.h"
#include "dbcore/DBPrivilegesCatalog.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Quarn {

/// What a file user keeps of its account's record rules: per table, the
/// rule as compiled and the verdicts it gave, good while the file's records
/// and definitions stay as they were (DBFile::GetAllRecordsStamp), since a
/// rule may read other tables than its own.
class DBRecordViews {
public:
    struct Table {
        DBPrivileges::RecordViewRule rule;
        /// None when the stored formula does not compile: nothing shows then.
        std::unique_ptr<DBCalcFormula> formula;
        std::unordered_map<uint64_t, bool> verdicts;
    };

    /// The table's entry, emptied when anything changed since `stamp`.
    Table& Get(uint64_t tableSerial, uint64_t stamp) {
        if (stamp != mStamp) {
            mTables.clear();
            mStamp = stamp;
        }
        return mTables[tableSerial];
    }

private:
    uint64_t mStamp{0};
    std::unordered_map<uint64_t, Table> mTables;
};

} // namespace Quarn
