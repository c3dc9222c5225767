#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class DBLogger;
class Task;

/// What a recovery met: the places in key order where the file reported
/// damage and the walk went on beyond it, the nodes read and written into the
/// new file, the nodes the walk from the end found that the walk from the
/// start had missed, and the records' bookkeeping dropped so that the engine
/// counts the records it finds rather than the ones the file said it had.
/// Where the file's pages were read one by one: the nodes found so that no
/// walk had, and the pages and nodes that could not be read.
struct HRecoverStats {
    uint32_t damagedPlaces{0};
    uint32_t nodesRecovered{0};
    uint32_t nodesFromEnd{0};
    uint32_t bookkeepingDropped{0};
    uint32_t nodesFromPages{0};
    uint32_t pagesLost{0};
    uint32_t nodesLost{0};

    uint64_t AllNodesRecovered() const { return uint64_t{nodesRecovered} + nodesFromEnd + nodesFromPages; }
};

/// What a recovery is asked to do besides reading the file, and what the
/// checks after it found. By default the new file's structure is checked
/// (SQLite's own check and the walk in key order) and the records' bookkeeping
/// is made again; a plain or compacted copy in place of the reading is asked
/// for by its bit.
struct RecoverInfo {
    static constexpr uint32_t kPlainCopy = 0x40000;
    static constexpr uint32_t kCompactedCopy = 0x80000;
    static constexpr uint32_t kStructureChecks = 0x3;
    static constexpr uint32_t kRebuildSteps = 0xFE8;
    static constexpr uint32_t kSetUpLogin = 0x10000;

    uint32_t options{0x1 | 0x8};
    /// The new file's size in bytes.
    int64_t newFileSize{0};
    /// The structure check of the new file: the problems SQLite's check
    /// reported, and the places where the walk in key order was refused.
    int64_t sqliteProblems{0};
    int64_t walkProblems{0};
    /// The tables whose record bookkeeping was dropped to be made again.
    int64_t rebuilt{0};
};

/// What a consistency check found: the problems SQLite's own check reports,
/// the nodes the walk in key order read, and the places where it was refused.
struct HVerifyStats {
    uint32_t problems{0};
    uint32_t nodesRead{0};
    uint32_t walkFailures{0};
};

/// A database file that may be damaged. It is only ever opened to read
/// (SQLITE_OPEN_READONLY): nothing here writes to it.
class DBDamagedFile {
public:
    /// The consistency check found problems; the counters say which.
    static constexpr int32_t kProblemsFound = 8480;

    explicit DBDamagedFile(const UniversalPath& path) : mPath(path) {}

    /// Runs SQLite's integrity check and walks every node in key order.
    /// 0 when both found nothing; kProblemsFound when either did, or when
    /// SQLite cannot read the file's list of tables but its pages hold nodes;
    /// kFileDamaged for a file that is no database of ours at all,
    /// kFileNotFound for none.
    DBError Verify(HVerifyStats& stats, DBLogger* logger);
    /// Reads the nodes in key order, one by one; where the file reports damage
    /// it is counted and the walk goes on at the next place that reads, and a
    /// walk from the end picks up what lies between; then the file's pages
    /// are read one by one for the nodes of pages no walk reached. A file
    /// whose list of tables SQLite cannot read is read from its pages alone. What was read is written
    /// into a new file at `to` (which must not be there), built under another
    /// name and moved into place only when complete. The records' bookkeeping
    /// and value indexes of the new file are dropped: they were made for
    /// records that may be gone, and the engine makes them again. kUserCancel
    /// when the task is stopped; nothing is left at `to` on any failure.
    DBError Recover(const UniversalPath& to, HRecoverStats& stats, DBLogger* logger, Task* task);

    /// The file copied as it is, or compacted, to `to` (which must not be
    /// there), as Save a Copy writes one: for a file whose damage lies only in
    /// what SQLite itself mends on opening.
    DBError Copy(const UniversalPath& to);
    DBError CopyCompressed(const UniversalPath& to);

private:
    UniversalPath mPath;
};

} // namespace Quarn
