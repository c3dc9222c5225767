#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class KTFile;
class KTPosition;

/// What a table keeps beside its records so that the set of all of them is
/// known without reading a record key:
///   KRecords / table key / KSerNum                       the last serial handed out
///   KRecords / table key / KDeletedRecords               there for a table kept so
///   KRecords / table key / KDeletedRecords / first serial = the last serial
///                                                        of a run of deleted records
/// Serials only ever grow, so the records are 1 to the last serial less the
/// runs. The runs change in the same transaction as the records. A table whose
/// records were made before this bookkeeping has no KDeletedRecords node; its
/// records can only be walked.
class DBRecordLedger {
public:
    struct Snapshot {
        /// False for a table whose records must be walked.
        bool kept{true};
        uint64_t lastSerial{0};
        std::vector<DBRowSet::SerialRun> deleted;
    };

    /// A table without records, or none at all, reads as kept and empty.
    static DBError Read(KTFile& file, const KTAbstractKey& tableKey, Snapshot& snapshot);
    /// Before the first serial of a table is handed out: the table starts
    /// being kept. `records` stands on the table's records node.
    static DBError StartIfNew(KTPosition& records);
    /// Whether the table handed out a serial already, so that StartIfNew
    /// has nothing to write.
    static bool HasHandedOutSerials(KTPosition& records);
    /// The record of the serial was deleted; nothing for a table that is not kept.
    static DBError NoteDeleted(KTPosition& records, uint64_t serial);
};

} // namespace Quarn
