#include "dbcore/DBDamagedFile.h"

#include "basekit/Task.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBLogger.h"
#include "dbcore/DBPageScan.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quarn {

namespace {

using Bytes = std::vector<uint8_t>;

/// A node's place in key order.
struct Place {
    Bytes parent;
    Bytes key;
};

/// Owns one SQLite connection.
struct Connection {
    sqlite3* db{nullptr};
    ~Connection() { sqlite3_close(db); }
};

/// Owns one statement.
struct Statement {
    sqlite3_stmt* stmt{nullptr};
    ~Statement() { sqlite3_finalize(stmt); }
    int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
};

int32_t CodeOf(int result) {
    switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DBError::kFileLocked;
    case SQLITE_FULL:
        return DBError::kDiskFull;
    case SQLITE_NOMEM:
        return DBError::kOutOfMemory;
    case SQLITE_CANTOPEN:
        return DBError::kFileNotFound;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DBError::kFileDamaged;
    default:
        return DBError::kFileIOError;
    }
}

DBError Failure(int result, const UniversalPath& path) {
    DBError error(CodeOf(result));
    error.AttachFileName(path.GetName());
    return error;
}

/// Opens the file to read only; a file that is not there is never made.
int OpenToRead(const UniversalPath& path, Connection& connection) {
    const std::string location = path.GetPlatformFormat();
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return SQLITE_CANTOPEN;
    return sqlite3_open_v2(location.c_str(), &connection.db, SQLITE_OPEN_READONLY, nullptr);
}

Bytes ColumnBytes(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
    return data ? Bytes(data, data + sqlite3_column_bytes(stmt, column)) : Bytes();
}

/// Binds bytes as a blob, empty ones too (a null pointer would bind NULL).
void BindBytes(sqlite3_stmt* stmt, int index, const Bytes& bytes) {
    if (bytes.empty())
        sqlite3_bind_zeroblob(stmt, index, 0);
    else
        sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

/// Whether the open file is a key tree at all: a file that is not is not ours
/// to read or to check.
int CheckKeyTree(sqlite3* db) {
    Statement tables;
    int result = tables.Prepare(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'kt'");
    if (result == SQLITE_OK) result = sqlite3_step(tables.stmt);
    if (result != SQLITE_ROW) return result;
    return sqlite3_column_int(tables.stmt, 0) == 1 ? SQLITE_OK : SQLITE_NOTADB;
}

/// SQLite's own header: the first 100 bytes of the file.
constexpr size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";

uint32_t Get4(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

void Put4(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t PageSizeOf(const uint8_t* header) {
    const uint32_t stored = (uint32_t(header[16]) << 8) | header[17];
    return stored == 1 ? 65536 : stored;
}

bool IsPageSize(uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

using Header = std::array<uint8_t, kHeaderSize>;

/// A last page cut short still counts, as SQLite counts it.
uint32_t PageCount(uint64_t fileSize, uint32_t pageSize) {
    return static_cast<uint32_t>((fileSize + pageSize - 1) / pageSize);
}

/// Whether the header agrees with the file: its fixed bytes, a page size the
/// file is made of, and a page count, when SQLite would believe it, that is
/// the file's. SQLite refuses a file whose header counts more pages than it
/// holds, and does not read past the pages it counts. With a log beside the
/// file the count is the log's, and the file's own may lag behind it.
bool HeaderAgrees(const Header& header, uint64_t fileSize, bool logged) {
    const uint32_t pageSize = PageSizeOf(header.data());
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 || !IsPageSize(pageSize) ||
        fileSize < pageSize)
        return false;
    if (header[21] != 64 || header[22] != 32 || header[23] != 32) return false;
    if (header[18] < 1 || header[18] > 2 || header[19] < 1 || header[19] > 2) return false;
    const uint32_t counted = Get4(&header[28]);
    if (!logged && counted != 0 && Get4(&header[24]) == Get4(&header[92]) &&
        counted != PageCount(fileSize, pageSize))
        return false;
    const uint32_t encoding = Get4(&header[56]), format = Get4(&header[44]);
    return encoding >= 1 && encoding <= 3 && format >= 1 && format <= 4;
}

/// The header made again for a page size: the fixed bytes, the file's own
/// page count, and the values that must lie in a range put back in it; what
/// only SQLite's bookkeeping of free pages keeps is dropped when it cannot be
/// so. The file is read with its log when one lies beside it, else as a file
/// with a rollback journal.
Header RebuiltHeader(const Header& old, uint64_t fileSize, uint32_t pageSize, uint8_t reserved, bool logged) {
    Header header = old;
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    header[16] = static_cast<uint8_t>(pageSize == 65536 ? 0 : pageSize >> 8);
    header[17] = static_cast<uint8_t>(pageSize == 65536 ? 1 : pageSize & 0xFF);
    header[18] = header[19] = logged ? 2 : 1;
    header[20] = reserved;
    header[21] = 64;
    header[22] = 32;
    header[23] = 32;
    const uint32_t pages = PageCount(fileSize, pageSize);
    Put4(&header[28], pages);
    std::memcpy(&header[92], &header[24], 4);
    if (Get4(&header[32]) > pages || Get4(&header[36]) > pages) {
        Put4(&header[32], 0);
        Put4(&header[36], 0);
    }
    if (Get4(&header[44]) < 1 || Get4(&header[44]) > 4) Put4(&header[44], 4);
    if (Get4(&header[52]) > pages) Put4(&header[52], 0);
    if (Get4(&header[56]) < 1 || Get4(&header[56]) > 3) Put4(&header[56], 1);
    if (Get4(&header[64]) > 1) Put4(&header[64], 0);
    return header;
}

/// A copy of the damaged file with its header made again, for SQLite to read
/// in its place; removed when done with. The damaged file is only read.
class RepairedCopy {
public:
    ~RepairedCopy() {
        if (!mPath.IsEmpty()) KTFile::Remove(mPath);
    }
    /// Whether the copy is what was opened.
    bool IsUsed() const { return mPageSize != 0; }
    uint32_t GetPageSize() const { return mPageSize; }
    uint64_t GetPageCount() const { return mPageCount; }

    /// Copies `from` (and its log when `logged`) to `scratch` and tries the
    /// page sizes the file can be made of (the one its header says first)
    /// until one opens as a key tree; SQLITE_OK with `connection` open on the
    /// copy, else SQLITE_NOTADB.
    int Open(const UniversalPath& from, const UniversalPath& scratch, const Header& old, uint64_t fileSize,
             bool logged, Connection& connection) {
        if (scratch.IsEmpty()) return SQLITE_CANTOPEN;
        std::error_code failed;
        std::filesystem::copy_file(from.GetPlatformFormat(), scratch.GetPlatformFormat(), failed);
        mPath = scratch;
        if (!failed && logged)
            std::filesystem::copy_file(from.GetPlatformFormat() + "-wal",
                                       scratch.GetPlatformFormat() + "-wal", failed);
        if (failed) return SQLITE_CANTOPEN;
        std::vector<uint32_t> sizes;
        if (IsPageSize(PageSizeOf(old.data()))) sizes.push_back(PageSizeOf(old.data()));
        for (uint32_t size = 512; size <= 65536; size *= 2)
            if (size != PageSizeOf(old.data())) sizes.push_back(size);
        const std::string location = scratch.GetPlatformFormat();
        for (const uint32_t size : sizes) {
            if (fileSize < size) continue;
            for (const uint8_t reserved : {old[20], uint8_t{0}}) {
                const Header header = RebuiltHeader(old, fileSize, size, reserved, logged);
                std::FILE* file = std::fopen(location.c_str(), "r+b");
                if (!file) return SQLITE_CANTOPEN;
                const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
                if (std::fclose(file) != 0 || !written) return SQLITE_IOERR;
                Connection tried;
                if (sqlite3_open_v2(location.c_str(), &tried.db, SQLITE_OPEN_READONLY, nullptr) ==
                        SQLITE_OK &&
                    CheckKeyTree(tried.db) == SQLITE_OK) {
                    std::swap(connection.db, tried.db);
                    mPageSize = size;
                    mPageCount = PageCount(fileSize, size);
                    return SQLITE_OK;
                }
                if (reserved == 0) break;
            }
        }
        return SQLITE_NOTADB;
    }

private:
    UniversalPath mPath;
    uint32_t mPageSize{0};
    uint64_t mPageCount{0};
};

/// Opens the file to read as a key tree; when its header disagrees with the
/// file or SQLite refuses it, a copy with the header made again from what the
/// file holds is read instead, made at `scratch`.
int OpenKeyTree(const UniversalPath& path, const UniversalPath& scratch, Connection& connection,
                RepairedCopy& repaired) {
    const std::string location = path.GetPlatformFormat();
    struct stat info {};
    if (::stat(location.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return SQLITE_CANTOPEN;
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    Header header{};
    if (std::FILE* file = std::fopen(location.c_str(), "rb")) {
        const size_t got = std::fread(header.data(), 1, header.size(), file);
        std::fclose(file);
        if (got != header.size()) return SQLITE_NOTADB;
    } else {
        return SQLITE_CANTOPEN;
    }
    const auto openAsItIs = [&] {
        int result = OpenToRead(path, connection);
        if (result == SQLITE_OK) result = CheckKeyTree(connection.db);
        return result;
    };
    struct stat log {};
    const bool logged = ::stat((location + "-wal").c_str(), &log) == 0 && log.st_size > 0;
    const bool agrees = HeaderAgrees(header, fileSize, logged);
    int result = SQLITE_NOTADB;
    if (agrees) {
        result = openAsItIs();
        if (result == SQLITE_OK || (result & 0xFF) == SQLITE_CANTOPEN || (result & 0xFF) == SQLITE_BUSY)
            return result;
        sqlite3_close(connection.db);
        connection.db = nullptr;
    }
    if (repaired.Open(path, scratch, header, fileSize, logged, connection) == SQLITE_OK) return SQLITE_OK;
    // A file that is not ours at all stays refused: no page size makes a key tree of it.
    return agrees ? result : openAsItIs();
}

/// The first byte string above every string that starts with `prefix`; none
/// when the prefix is all 0xFF.
std::optional<Bytes> PastPrefix(Bytes prefix) {
    while (!prefix.empty()) {
        if (prefix.back() != 0xFF) {
            ++prefix.back();
            return prefix;
        }
        prefix.pop_back();
    }
    return std::nullopt;
}

/// Where a walk that met damage right after `last` may go on: past ever
/// shorter prefixes of the key, then of the parent, so that the nearest places
/// are tried first and each further one leaps over more of the tree.
std::vector<Place> PlacesBeyond(const Place& last) {
    std::vector<Place> places;
    for (size_t length = last.key.size(); length > 0; --length)
        if (auto past = PastPrefix(Bytes(last.key.begin(), last.key.begin() + length)))
            places.push_back({last.parent, *past});
    for (size_t length = last.parent.size(); length > 0; --length)
        if (auto past = PastPrefix(Bytes(last.parent.begin(), last.parent.begin() + length)))
            places.push_back({*past, {}});
    return places;
}

/// Walks the nodes in key order from the first (or from `from` on, that one
/// included); calls `visit` for each. The SQLite result that ended it:
/// SQLITE_DONE at the end.
template <typename Visit>
int WalkForward(sqlite3* db, const Place* from, Place& last, bool& any, Visit visit) {
    Statement walk;
    int result = walk.Prepare(db, from ? "SELECT parent, key, value FROM kt WHERE (parent, key) >= (?1, ?2) "
                                         "ORDER BY parent, key"
                                       : "SELECT parent, key, value FROM kt ORDER BY parent, key");
    if (result != SQLITE_OK) return result;
    if (from) {
        BindBytes(walk.stmt, 1, from->parent);
        BindBytes(walk.stmt, 2, from->key);
    }
    while ((result = sqlite3_step(walk.stmt)) == SQLITE_ROW) {
        last.parent = ColumnBytes(walk.stmt, 0);
        last.key = ColumnBytes(walk.stmt, 1);
        any = true;
        if (!visit(walk.stmt)) return SQLITE_INTERRUPT;
    }
    return result;
}

bool IsDamage(int result) {
    return result != SQLITE_DONE && result != SQLITE_INTERRUPT && (result & 0xFF) != SQLITE_NOMEM;
}

/// Walks every node that reads, in key order, going on beyond damage; counts
/// the places of damage. SQLITE_DONE once the walk has been everywhere it could.
template <typename Visit> int WalkAll(sqlite3* db, uint32_t& damagedPlaces, Visit visit) {
    Place last;
    bool any = false;
    int result = WalkForward(db, nullptr, last, any, visit);
    while (IsDamage(result)) {
        ++damagedPlaces;
        bool resumed = false;
        // Nothing read yet: the walk starts over past each first byte in turn.
        std::vector<Place> places = any ? PlacesBeyond(last) : std::vector<Place>{};
        if (!any)
            for (int first = 1; first <= 0xFF; ++first) places.push_back({Bytes{static_cast<uint8_t>(first)}, {}});
        for (const Place& place : places) {
            Place at = last;
            bool moved = false;
            result = WalkForward(db, &place, at, moved, visit);
            if (moved || result == SQLITE_DONE) {
                // Damage right at the place: a further one is tried.
                if (!moved && IsDamage(result)) continue;
                last = at;
                any = any || moved;
                resumed = true;
                break;
            }
            if (!IsDamage(result)) return result;
        }
        if (!resumed) return SQLITE_DONE;
    }
    return result;
}

/// Walks from the last node back towards the first until the file reports
/// damage: what lies between the damage and the place the forward walk leapt to.
template <typename Visit> int WalkBackward(sqlite3* db, Visit visit) {
    Statement walk;
    int result = walk.Prepare(db, "SELECT parent, key, value FROM kt ORDER BY parent DESC, key DESC");
    if (result != SQLITE_OK) return result;
    while ((result = sqlite3_step(walk.stmt)) == SQLITE_ROW)
        if (!visit(walk.stmt)) return SQLITE_INTERRUPT;
    return result;
}

/// Where a check reads a copy of the file with its header made again.
UniversalPath ScratchPath() {
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    if (failed) return {};
    return KTFile::MakeBuildingPath(UniversalPath::FromPlatform((folder / "check").string()));
}

void LogRepairedHeader(DBLogger* logger, const RepairedCopy& repaired) {
    if (logger)
        logger->Log(163, {unistring::FromNumber(repaired.GetPageSize()),
                          unistring::FromNumber(static_cast<int64_t>(repaired.GetPageCount()))});
}

/// A node of the key tree as a page holds it: parent and key, then the value.
bool IsNode(std::span<const ScannedValue> record) {
    return record.size() == 3 && record[0].kind == ScannedValue::kBlob &&
           record[1].kind == ScannedValue::kBlob;
}

/// A row of the storage layout: its name and its number.
bool IsMeta(std::span<const ScannedValue> record) {
    return record.size() == 2 && record[0].kind == ScannedValue::kText &&
           record[1].kind == ScannedValue::kInteger;
}

void BindScanned(sqlite3_stmt* stmt, int index, const ScannedValue& value) {
    switch (value.kind) {
    case ScannedValue::kNull:
        sqlite3_bind_null(stmt, index);
        break;
    case ScannedValue::kInteger:
        sqlite3_bind_int64(stmt, index, value.integer);
        break;
    case ScannedValue::kReal:
        sqlite3_bind_double(stmt, index, value.real);
        break;
    case ScannedValue::kText:
        // An empty text is still a text, never a NULL.
        sqlite3_bind_text(stmt, index,
                          value.bytes.empty() ? "" : reinterpret_cast<const char*>(value.bytes.data()),
                          static_cast<int>(value.bytes.size()), SQLITE_STATIC);
        break;
    case ScannedValue::kBlob:
        BindBytes(stmt, index, value.bytes);
        break;
    }
}

/// The damaged file, and its log when one lies beside it, read by offset for
/// a scan of their pages. Both are only read.
class PageSource {
public:
    PageSource() = default;
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;
    ~PageSource() {
        if (mFile >= 0) ::close(mFile);
        if (mWalFile >= 0) ::close(mWalFile);
    }

    /// False when the file cannot be opened or is made of no pages.
    bool Open(const UniversalPath& path) {
        const std::string location = path.GetPlatformFormat();
        struct stat info {};
        mFile = ::open(location.c_str(), O_RDONLY | O_CLOEXEC);
        if (mFile < 0 || ::fstat(mFile, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        struct stat logInfo {};
        mWalFile = ::open((location + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (mWalFile >= 0 && (::fstat(mWalFile, &logInfo) != 0 || !S_ISREG(logInfo.st_mode))) logInfo.st_size = 0;
        const auto reader = [](int descriptor) {
            return [descriptor](uint64_t offset, size_t length, uint8_t* into) {
                while (length > 0) {
                    const ssize_t got = ::pread(descriptor, into, length, static_cast<off_t>(offset));
                    if (got <= 0) return false;
                    into += got;
                    offset += static_cast<uint64_t>(got);
                    length -= static_cast<size_t>(got);
                }
                return true;
            };
        };
        mScan.emplace(reader(mFile), static_cast<uint64_t>(info.st_size),
                      mWalFile >= 0 ? DBPageScan::ReadAt(reader(mWalFile)) : DBPageScan::ReadAt(),
                      static_cast<uint64_t>(logInfo.st_size));
        return mScan->HasPages();
    }

    /// Whether any page holds a node of a key tree: a file that holds none is
    /// not ours to read.
    bool HoldsNodes() {
        bool found = false;
        mScan->Scan([&](std::span<const ScannedValue> record) {
            found = IsNode(record);
            return !found;
        });
        return found;
    }

    DBPageScan& GetScan() { return *mScan; }

private:
    int mFile{-1};
    int mWalFile{-1};
    std::optional<DBPageScan> mScan;
};

/// A key as the key tree stores it in a row: its groups without the length before them.
Bytes StoredKey(const KTAbstractKey& key) {
    return Bytes(key.GetContent(), key.GetContent() + key.GetLength());
}

/// Which records there are is told by the records found, not by the runs of
/// deleted ones the file kept: each table's runs are dropped, with what lies
/// below them. The runs are found among the rows themselves, so that those of
/// a table whose own node was lost go too.
int DropDeletedRuns(sqlite3* db, uint32_t& dropped) {
    const Bytes records = StoredKey(KRecords), runs = StoredKey(KDeletedRecords);
    Statement find;
    int result = find.Prepare(db, "SELECT parent FROM kt WHERE key = ?1 AND substr(parent, 1, ?2) = ?3");
    if (result != SQLITE_OK) return result;
    BindBytes(find.stmt, 1, runs);
    sqlite3_bind_int(find.stmt, 2, static_cast<int>(records.size()));
    BindBytes(find.stmt, 3, records);
    std::vector<Bytes> tables;
    while ((result = sqlite3_step(find.stmt)) == SQLITE_ROW) {
        Bytes parent = ColumnBytes(find.stmt, 0);
        // The records' node and one table's key below it, nothing deeper.
        if (parent.size() > records.size() && parent.size() == records.size() + 1 + parent[records.size()])
            tables.push_back(std::move(parent));
    }
    if (result != SQLITE_DONE) return result;
    Statement drop;
    result =
        drop.Prepare(db, "DELETE FROM kt WHERE (parent = ?1 AND key = ?2) OR (parent >= ?3 AND parent < ?4)");
    for (const Bytes& table : tables) {
        if (result != SQLITE_OK) break;
        Bytes below = table;
        below.insert(below.end(), runs.begin(), runs.end());
        // Only a prefix of 0xFF bytes alone has no end to its range.
        const Bytes past = PastPrefix(below).value_or(below);
        BindBytes(drop.stmt, 1, table);
        BindBytes(drop.stmt, 2, runs);
        BindBytes(drop.stmt, 3, below);
        BindBytes(drop.stmt, 4, past);
        result = sqlite3_step(drop.stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(drop.stmt);
        if (result == SQLITE_OK) ++dropped;
    }
    return result;
}

/// Whether SQLite refused the file for what it holds rather than for not
/// getting to it: the refusals a scan of its pages may get past.
bool IsUnreadable(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

void LogPagesRead(DBLogger* logger, const PageScanCounts& counts) {
    if (logger)
        logger->Log(165, {unistring::FromNumber(counts.pagesRead), unistring::FromNumber(counts.pagesLost),
                          unistring::FromNumber(counts.recordsLost)});
}

} // namespace

DBError DBDamagedFile::Verify(HVerifyStats& stats, DBLogger* logger) {
    stats = {};
    // The copy goes only once SQLite is done with it.
    RepairedCopy repaired;
    Connection connection;
    // A file that is not a database of ours has nothing to check.
    int result = OpenKeyTree(mPath, ScratchPath(), connection, repaired);
    if (result != SQLITE_OK) {
        // SQLite cannot read the list of tables; the pages may still hold
        // nodes, which a recovery reads one by one.
        PageSource pages;
        if (!IsUnreadable(result) || !pages.Open(mPath) || !pages.HoldsNodes()) return Failure(result, mPath);
        pages.GetScan().Scan([&](std::span<const ScannedValue> record) {
            if (IsNode(record)) ++stats.nodesRead;
            return true;
        });
        const PageScanCounts& counts = pages.GetScan().GetCounts();
        stats.problems = 1 + counts.pagesLost + counts.recordsLost;
        if (logger) {
            logger->Log(164);
            LogPagesRead(logger, counts);
            logger->Log(161, {unistring::FromNumber(stats.problems), unistring::FromNumber(stats.nodesRead),
                              unistring::FromNumber(stats.walkFailures)});
            logger->Flush();
        }
        return DBError(kProblemsFound);
    }
    if (repaired.IsUsed()) {
        ++stats.problems;
        LogRepairedHeader(logger, repaired);
    }

    Statement check;
    result = check.Prepare(connection.db, "PRAGMA integrity_check");
    if (result == SQLITE_OK) {
        while ((result = sqlite3_step(check.stmt)) == SQLITE_ROW) {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
            if (line && std::strcmp(line, "ok") == 0) continue;
            ++stats.problems;
            if (logger) logger->Log(160, {unistring::FromUTF8(line ? line : "")});
        }
    }
    if (result != SQLITE_DONE) ++stats.problems;
    uint32_t places = 0;
    result = WalkAll(connection.db, places, [&](sqlite3_stmt*) {
        ++stats.nodesRead;
        return true;
    });
    stats.walkFailures = places;
    if (logger) {
        logger->Log(161, {unistring::FromNumber(stats.problems), unistring::FromNumber(stats.nodesRead),
                          unistring::FromNumber(stats.walkFailures)});
        logger->Flush();
    }
    if (result != SQLITE_DONE) return Failure(result, mPath);
    return stats.problems || stats.walkFailures ? DBError(kProblemsFound) : DBError();
}

DBError DBDamagedFile::Recover(const UniversalPath& to, HRecoverStats& stats, DBLogger* logger, Task* task) {
    stats = {};
    // The new file starts as an empty file of ours, under a building name.
    const UniversalPath building = KTFile::MakeBuildingPath(to);
    if (building.IsEmpty()) return Failure(SQLITE_IOERR, to);
    RepairedCopy repaired;
    Connection source;
    PageSource pages;
    int result = OpenKeyTree(mPath, KTFile::MakeBuildingPath(to), source, repaired);
    // Whether SQLite reads the file at all; otherwise its pages are read alone.
    const bool walked = result == SQLITE_OK;
    if (!walked) {
        if (!IsUnreadable(result) || !pages.Open(mPath) || !pages.HoldsNodes()) return Failure(result, mPath);
        ++stats.damagedPlaces;
        if (logger) logger->Log(164);
    }
    if (repaired.IsUsed()) {
        ++stats.damagedPlaces;
        LogRepairedHeader(logger, repaired);
    }
    {
        RefCountedObjPtr<KTFile> made(new KTFile);
        DBError error = made->Create(building);
        if (error.IsError()) return error;
        (void)made->Close();
    }
    Connection target;
    result = sqlite3_open_v2(building.GetPlatformFormat().c_str(), &target.db, SQLITE_OPEN_READWRITE, nullptr);
    Statement insert;
    Statement putMeta;
    if (result == SQLITE_OK)
        result = sqlite3_exec(target.db, "PRAGMA journal_mode=DELETE; BEGIN;", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        result = insert.Prepare(target.db, "INSERT OR IGNORE INTO kt(parent, key, value) VALUES(?1, ?2, ?3)");
    if (result == SQLITE_OK)
        result = putMeta.Prepare(target.db, "INSERT OR REPLACE INTO ktmeta(name, value) VALUES(?1, ?2)");
    bool stopped = false;
    int written = SQLITE_OK;
    uint32_t* counter = &stats.nodesRecovered;
    uint64_t visited = 0;
    // Runs a statement its values are bound to; false to stop.
    auto write = [&](sqlite3_stmt* stmt, uint32_t* count) {
        written = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (written != SQLITE_DONE) return false;
        if (count && sqlite3_changes(target.db) > 0) ++*count;
        if (task && (++visited % 1024) == 0 && !task->Continue()) {
            stopped = true;
            return false;
        }
        return true;
    };
    auto copy = [&](sqlite3_stmt* row) {
        // The values as they are: an empty key is no missing one.
        for (int column = 0; column < 3; ++column)
            sqlite3_bind_value(insert.stmt, column + 1, sqlite3_column_value(row, column));
        return write(insert.stmt, counter);
    };
    // A node a page holds goes in only where no walk put one: what the walk
    // read is the file's latest.
    auto place = [&](std::span<const ScannedValue> record) {
        sqlite3_stmt* stmt = IsNode(record) ? insert.stmt : IsMeta(record) ? putMeta.stmt : nullptr;
        if (!stmt) {
            ++stats.nodesLost;
            return true;
        }
        for (size_t column = 0; column < record.size(); ++column)
            BindScanned(stmt, static_cast<int>(column) + 1, record[column]);
        return write(stmt, stmt == insert.stmt ? &stats.nodesFromPages : nullptr);
    };
    if (result == SQLITE_OK && walked) {
        result = WalkAll(source.db, stats.damagedPlaces, copy);
        // Only a walk that leapt over damage can have missed what lies beyond it.
        if (stats.damagedPlaces > (repaired.IsUsed() ? 1u : 0u) &&
            (result == SQLITE_DONE || IsDamage(result))) {
            counter = &stats.nodesFromEnd;
            const int backward = WalkBackward(source.db, copy);
            if (backward == SQLITE_INTERRUPT) result = backward;
            // Pages below damaged ones are reached by no walk: they are read one by one.
            if (backward != SQLITE_INTERRUPT && pages.Open(mPath)) {
                if (!pages.GetScan().Scan(place)) result = SQLITE_INTERRUPT;
                stats.pagesLost = pages.GetScan().GetCounts().pagesLost;
                stats.nodesLost += pages.GetScan().GetCounts().recordsLost;
                LogPagesRead(logger, pages.GetScan().GetCounts());
            }
        }
        if (result != SQLITE_INTERRUPT) result = SQLITE_DONE;
        if (written != SQLITE_OK && written != SQLITE_DONE) result = written;
        else if (result == SQLITE_DONE) result = SQLITE_OK;
        // The storage layout of the file, when it reads; otherwise the new file's own.
        Statement meta;
        if (result == SQLITE_OK && meta.Prepare(source.db, "SELECT name, value FROM ktmeta") == SQLITE_OK) {
            while (sqlite3_step(meta.stmt) == SQLITE_ROW) {
                sqlite3_bind_value(putMeta.stmt, 1, sqlite3_column_value(meta.stmt, 0));
                sqlite3_bind_value(putMeta.stmt, 2, sqlite3_column_value(meta.stmt, 1));
                result = sqlite3_step(putMeta.stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(target.db);
                sqlite3_reset(putMeta.stmt);
                if (result != SQLITE_OK) break;
            }
        }
    } else if (result == SQLITE_OK) {
        result = pages.GetScan().Scan(place) ? SQLITE_OK : SQLITE_INTERRUPT;
        if (written != SQLITE_OK && written != SQLITE_DONE) result = written;
        stats.pagesLost = pages.GetScan().GetCounts().pagesLost;
        stats.nodesLost += pages.GetScan().GetCounts().recordsLost;
        LogPagesRead(logger, pages.GetScan().GetCounts());
    }
    if (result == SQLITE_OK) result = DropDeletedRuns(target.db, stats.bookkeepingDropped);
    if (result == SQLITE_OK) result = sqlite3_exec(target.db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert.stmt);
    insert.stmt = nullptr;
    sqlite3_finalize(putMeta.stmt);
    putMeta.stmt = nullptr;
    const int closed = sqlite3_close(target.db);
    target.db = nullptr;
    if (result == SQLITE_OK) result = closed;

    DBError error;
    if (stopped)
        error = DBError(DBError::kUserCancel);
    else if (result != SQLITE_OK)
        error = Failure(result, to);
    if (!error.IsError()) {
        // The value indexes are made again by the first find that needs them.
        RefCountedObjPtr<KTFile> made(new KTFile);
        error = made->Open(building, true);
        if (!error.IsError()) {
            KTPosition root = made->GetRootPosition();
            const DBError dropped = root.Delete(KFieldIndexes);
            if (dropped.IsError() && dropped != DBError::kDataMissing) error = dropped;
        }
        const DBError closedMade = made->Close();
        if (!error.IsError()) error = closedMade;
    }
    if (!error.IsError()) error = KTFile::MoveIntoPlace(building, to);
    if (logger) {
        logger->Log(162, {unistring::FromNumber(stats.AllNodesRecovered()),
                          unistring::FromNumber(stats.damagedPlaces)});
        logger->Flush();
    }
    if (error.IsError()) KTFile::Remove(building);
    return error;
}

namespace {

DBError CopyDamaged(const UniversalPath& from, const UniversalPath& to, bool compacted) {
    RefCountedObjPtr<KTFile> file(new KTFile);
    DBError error = file->Open(from, true, true);
    if (!error.IsError()) error = compacted ? file->SaveCompactedCopy(to) : file->SaveCopy(to);
    const DBError closed = file->Close();
    return error.IsError() ? error : closed;
}

} // namespace

DBError DBDamagedFile::Copy(const UniversalPath& to) {
    return CopyDamaged(mPath, to, false);
}

DBError DBDamagedFile::CopyCompressed(const UniversalPath& to) {
    return CopyDamaged(mPath, to, true);
}

} // namespace Quarn
