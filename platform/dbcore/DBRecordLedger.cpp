/*
 * Keeps a table's deleted serials as merged runs, so that a snapshot of them needs no walk of the
 * records. StartIfNew has to run before the first serial is handed out, because NoteDeleted writes
 * nothing unless the node it makes is there.
 */
#include "dbcore/DBRecordLedger.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

namespace Quarn {

DBError DBRecordLedger::Read(KTFile& file, const KTAbstractKey& tableKey, Snapshot& snapshot) {
    snapshot = {};
    KTPosition records;
    KTKey<255> path(KRecords);
    if (!path.Append(tableKey) || !records.GetAnchor(file, path)) return {};
    uint32_t last = 0;
    if (!records.GetSwapped(KSerNum, last)) return {};
    snapshot.lastSerial = last;
    KTPosition deleted;
    // The last serial is already in the snapshot here, but without runs it cannot tell which
    // records remain.
    if (deleted.SetAnchor(records, KDeletedRecords).IsError()) {
        snapshot.kept = false;
        return {};
    }
    KTSerialKey<9> first;
    first.Clear();
    uint32_t end = 0;
    while (deleted.GetNextSwapped(first, end)) {
        // A run of one serial has its end equal to its first; an end below it is damage.
        if (!first.IsSerial() || end < first.GetValue()) return DBError(DBError::kFileDamaged);
        snapshot.deleted.push_back({first.GetValue(), end});
    }
    return {};
}

bool DBRecordLedger::HasHandedOutSerials(KTPosition& records) {
    return records.NodeExists(KSerNum);
}

DBError DBRecordLedger::StartIfNew(KTPosition& records) {
    if (records.NodeExists(KSerNum)) return {};
    return records.Put(KDeletedRecords);
}

DBError DBRecordLedger::NoteDeleted(KTPosition& records, uint64_t serial) {
    KTPosition deleted;
    if (!records.NodeExists(KDeletedRecords) || serial == 0 || serial > UINT32_MAX) return {};
    DBError error = deleted.SetAnchor(records, KDeletedRecords);
    if (error.IsError()) return error;
    // The run just before the serial grows by it, and so does one that ends
    // right before it; one that starts right after it joins them.
    uint64_t first = serial;
    uint32_t last = static_cast<uint32_t>(serial);
    KTSerialKey<9> before(serial);
    uint32_t beforeEnd = 0;
    if (deleted.GetPrevSwapped(before, beforeEnd) && uint64_t{beforeEnd} + 1 == serial)
        first = before.GetValue();
    const KTSerialKey<9> after(serial + 1);
    uint32_t afterEnd = 0;
    if (deleted.GetSwapped(after, afterEnd)) {
        last = afterEnd;
        error = deleted.Delete(after);
    }
    // With runs 3 to 5 and 7 to 9, deleting 6 gives first 3 and last 9: node 7 is gone, and this
    // write replaces the 5 under 3.
    if (!error.IsError()) error = deleted.PutSwapped(KTSerialKey<9>(first), last);
    return error;
}

} // namespace Quarn
