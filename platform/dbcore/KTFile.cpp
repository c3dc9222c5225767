#include "dbcore/KTFile.h"

#include "basekit/Task.h"
#include "dbcore/BlobProxy.h"
#include "dbcore/HCacheMgr.h"
#include "dbcore/KTHost.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "headless/Clock.h"
#include <libpq-fe.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn {

namespace {

// Marks a file as ours in the SQLite header ("OVKT"), beside the format row of ktmeta.
constexpr int32_t kApplicationId = 0x4F564B54;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
    "PRIMARY KEY(parent, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ktmeta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) WITHOUT "
    "ROWID;";

enum Statement : int {
    kSelectNode,
    kUpsertNode,
    kInsertIfMissing,
    kDeleteNode,
    kDeleteBelow,
    kFirstChildFrom,
    kNextChild,
    kPrevChild,
    kSelectBelow,
    kChildrenInOrder,
    kChildrenInRange,
    kBelowChildren,
    kReadAhead,
    kChildrenBetween,
    kGrandchildrenNamed,
    kNamedBetween,
    kNamedOfMany,
    kChildrenOfMany,
    kSetFormat,
    kBegin,
    kCommit,
    kRollback,
    kNestSavepoint,
    kNestRelease,
    kNestRollbackTo,
    kWriteSavepoint,
    kWriteRelease,
    kWriteRollbackTo,
    kSelectFormat,
    kStatementCount
};

struct StatementText {
    Statement id;
    const char* sql;
};

// A node's row is (path of its parent, its own group, its data). The rows of a
// subtree are those whose parent path starts with the subtree's path, which
// is one range of the primary key.
constexpr StatementText kStatements[] = {
    {kSelectNode, "SELECT value FROM kt WHERE parent = ?1 AND key = ?2"},
    {kUpsertNode, "INSERT INTO kt(parent, key, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(parent, key) DO UPDATE SET value = excluded.value"},
    {kInsertIfMissing, "INSERT OR IGNORE INTO kt(parent, key, value) VALUES(?1, ?2, NULL)"},
    {kDeleteNode, "DELETE FROM kt WHERE parent = ?1 AND key = ?2"},
    {kDeleteBelow, "DELETE FROM kt WHERE parent >= ?1 AND parent < ?2"},
    {kFirstChildFrom, "SELECT key, value FROM kt WHERE parent = ?1 AND key >= ?2 ORDER BY key LIMIT 1"},
    {kNextChild, "SELECT key, value FROM kt WHERE parent = ?1 AND key > ?2 ORDER BY key LIMIT ?3"},
    {kPrevChild, "SELECT key, value FROM kt WHERE parent = ?1 AND key < ?2 ORDER BY key DESC LIMIT ?3"},
    {kSelectBelow,
     "SELECT parent, key, value FROM kt WHERE parent >= ?1 AND parent < ?2 ORDER BY parent, key"},
    {kChildrenInOrder, "SELECT key, value FROM kt WHERE parent = ?1 ORDER BY key"},
    {kChildrenInRange, "SELECT key FROM kt WHERE parent = ?1 AND key >= ?2 AND key < ?3 ORDER BY key"},
    // The children themselves have the node's own path as parent.
    {kBelowChildren,
     "SELECT parent, key, value FROM kt WHERE parent > ?1 AND parent < ?2 ORDER BY parent, key"},
    // A big value is left where it is (a length alone is read without the bytes).
    {kReadAhead,
     "SELECT parent, key, CASE WHEN length(value) > ?3 THEN NULL ELSE value END, length(value) > ?3 "
     "FROM kt WHERE parent >= ?1 AND parent < ?2 ORDER BY parent, key LIMIT ?4"},
    {kChildrenBetween,
     "SELECT key, CASE WHEN length(value) > ?4 THEN NULL ELSE value END, length(value) > ?4 "
     "FROM kt WHERE parent = ?1 AND key >= ?2 AND key <= ?3 ORDER BY key"},
    // Nodes below the path's children, one of whose keys is the one named:
    // the table is walked once, but only the rows named come out of it.
    {kGrandchildrenNamed,
     "SELECT parent, value FROM kt WHERE parent > ?1 AND parent < ?2 AND key = ?3 ORDER BY parent"},
    {kNamedBetween,
     "SELECT parent, CASE WHEN length(value) > ?4 THEN NULL ELSE value END, length(value) > ?4 "
     "FROM kt WHERE parent >= ?1 AND parent < ?2 AND key = ?3 ORDER BY parent"},
    // The node named ?1 below each of kNamedOfManyCount parents at once.
    {kNamedOfMany,
     "SELECT parent, value FROM kt WHERE key = ?1 AND parent IN (?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
     "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33) "
     "ORDER BY parent"},
    // The children ?2 to ?33 of the parent ?1 at once.
    {kChildrenOfMany,
     "SELECT key, value FROM kt WHERE parent = ?1 AND key IN (?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
     "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33) "
     "ORDER BY key"},
    {kSetFormat, "UPDATE ktmeta SET value = ?1 WHERE name = 'format'"},
    {kBegin, "BEGIN IMMEDIATE"},
    {kCommit, "COMMIT"},
    {kRollback, "ROLLBACK"},
    {kNestSavepoint, "SAVEPOINT ktnest"},
    {kNestRelease, "RELEASE ktnest"},
    {kNestRollbackTo, "ROLLBACK TO ktnest"},
    {kWriteSavepoint, "SAVEPOINT ktwrite"},
    {kWriteRelease, "RELEASE ktwrite"},
    {kWriteRollbackTo, "ROLLBACK TO ktwrite"},
    {kSelectFormat, "SELECT value FROM ktmeta WHERE name = 'format'"},
};

constexpr bool StatementsInOrder() {
    for (int i = 0; i < kStatementCount; ++i) {
        if (kStatements[i].id != i) return false;
    }
    return sizeof(kStatements) / sizeof(kStatements[0]) == kStatementCount;
}
static_assert(StatementsInOrder());

struct ResultMapping {
    int result;
    int32_t code;
};

constexpr ResultMapping kResultMappings[] = {
    {SQLITE_BUSY, DBError::kFileLocked},    {SQLITE_LOCKED, DBError::kFileLocked},
    {SQLITE_FULL, DBError::kDiskFull},      {SQLITE_CORRUPT, DBError::kFileDamaged},
    {SQLITE_NOTADB, DBError::kFileDamaged},
};

/// Renames without ever replacing a file that is there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Some file systems cannot rename that way; a hard link refuses the same.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

void RemoveWithJournals(const std::string& location) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((location + suffix).c_str());
}

// A new or renamed entry of a folder is durable only once the folder is synced.
void SyncFolderOf(const UniversalPath& path) {
    const std::string folder = path.GetParent().GetPlatformFormat();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// A file name as an address SQLite reads with its options.
std::string FileUri(const std::string& location) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string uri = location.starts_with('/') ? "file://" : "file:";
    for (const char c : location) {
        if (c == '%' || c == '?' || c == '#') {
            uri.push_back('%');
            uri.push_back(kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
            uri.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
        } else {
            uri.push_back(c);
        }
    }
    return uri;
}

bool HasLog(const std::string& location) {
    struct stat info;
    return ::stat((location + "-wal").c_str(), &info) == 0;
}

std::string FolderOf(const std::string& location) {
    const size_t slash = location.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : location.substr(0, slash);
}

// Whether this process may write there, judged as opening the file will judge
// it: with the effective user and its privileges.
bool MayWrite(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// How a read-only connection reads a file. Committed writes may still lie in
// the log beside the file (a crash, a full disk before the checkpoint), so
// while there is a log SQLite reads the file with it. Without a log the file
// holds everything committed; then it is read as it lies (immutable) where
// SQLite would otherwise make a log and shared-memory file beside it: for the
// check, which must leave a file that is not ours as it was, and in a folder
// that cannot be written, where no one can start a log.
std::string ReadOnlyUri(const std::string& location, bool mayMakeFilesBeside) {
    const std::string uri = FileUri(location);
    if (HasLog(location) || mayMakeFilesBeside) return uri + "?mode=ro";
    return uri + "?immutable=1";
}

// The first column of the first row; SQLITE_OK when there was a row.
int QueryInteger(sqlite3* db, const char* sql, int32_t& value) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            value = sqlite3_column_int(statement, 0);
            result = SQLITE_OK;
        } else if (result == SQLITE_DONE) {
            result = SQLITE_NOTFOUND;
        }
    }
    sqlite3_finalize(statement);
    return result;
}

// The columns a table of the key tree must have, in order, and which of them
// make its primary key (1 and up, 0 none).
struct ColumnShape {
    const char* name;
    const char* type;
    bool notNull;
    int primaryKey;
};
struct TableShape {
    const char* name;
    std::array<ColumnShape, 3> columns;
    size_t columnCount;
};
constexpr std::array<TableShape, 2> kTableShapes{{
    {"kt", {{{"parent", "BLOB", true, 1}, {"key", "BLOB", true, 2}, {"value", "BLOB", false, 0}}}, 3},
    {"ktmeta", {{{"name", "TEXT", true, 1}, {"value", "INTEGER", true, 0}, {}}}, 2},
}};

// Whether the file holds exactly the key tree's two tables, shaped as Create
// makes them, and nothing else (no index, view or trigger that a write could
// set off). `result` gets SQLite's answer when reading the schema failed.
bool HasKeyTreeTables(sqlite3* db, int& result) {
    sqlite3_stmt* statement = nullptr;
    result =
        sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master ORDER BY name", -1, &statement, nullptr);
    std::vector<std::pair<std::string, std::string>> objects;
    while (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        objects.emplace_back(type ? type : "", name ? name : "");
        result = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE) return false;
    result = SQLITE_OK;
    if (objects.size() != kTableShapes.size()) return false;
    for (size_t t = 0; t < kTableShapes.size(); ++t) {
        const TableShape& shape = kTableShapes[t];
        if (objects[t].first != "table" || objects[t].second != shape.name) return false;
        const std::string pragma = std::string("PRAGMA table_info(") + shape.name + ")";
        result = sqlite3_prepare_v2(db, pragma.c_str(), -1, &statement, nullptr);
        size_t column = 0;
        bool matches = result == SQLITE_OK;
        while (matches && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            const ColumnShape* expected = column < shape.columnCount ? &shape.columns[column] : nullptr;
            matches = expected && name && type && std::strcmp(name, expected->name) == 0 &&
                      std::strcmp(type, expected->type) == 0 &&
                      (sqlite3_column_int(statement, 3) != 0) == expected->notNull &&
                      sqlite3_column_int(statement, 5) == expected->primaryKey;
            ++column;
        }
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE && result != SQLITE_ROW) return false;
        result = SQLITE_OK;
        if (!matches || column != shape.columnCount) return false;
    }
    return true;
}

int32_t MapResult(int result) {
    for (const auto& mapping : kResultMappings) {
        if (mapping.result == (result & 0xFF)) return mapping.code;
    }
    return DBError::kFileIOError;
}

using Bytes = std::span<const uint8_t>;

Bytes ContentOf(const KTAbstractKey& key) {
    return {key.GetContent(), key.GetLength()};
}

/// A path's parent path and last group.
struct PathSplit {
    Bytes parent;
    Bytes key;
};

PathSplit SplitPath(const KTAbstractKey& path) {
    size_t offset = 0;
    size_t last = 0;
    KTKeyGroup group;
    while (path.NextGroup(offset, group))
        last = group.offset;
    return {{path.GetContent(), last}, {path.GetContent() + last, path.GetLength() - last}};
}

/// The first byte string after every string that starts with the path. A
/// path never starts with 255, so one exists.
std::vector<uint8_t> Successor(Bytes path) {
    std::vector<uint8_t> next(path.begin(), path.end());
    while (!next.empty() && next.back() == 0xFF)
        next.pop_back();
    if (!next.empty()) ++next.back();
    return next;
}

/// One prepared statement in use; it is reset for the next use when done.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : mStatement(statement) {}
    ~Query() {
        if (mStatement) {
            sqlite3_reset(mStatement);
            sqlite3_clear_bindings(mStatement);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Bound bytes must outlive the query; an empty blob is bound as one, never as NULL.
    void Bind(int index, Bytes bytes) {
        static const uint8_t kNothing = 0;
        sqlite3_bind_blob(mStatement, index, bytes.empty() ? &kNothing : bytes.data(),
                          static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    void BindData(int index, const uint8_t* data, uint32_t size) {
        if (size == 0)
            sqlite3_bind_null(mStatement, index);
        else
            sqlite3_bind_blob(mStatement, index, data, static_cast<int>(size), SQLITE_STATIC);
    }
    void BindInt(int index, int64_t value) { sqlite3_bind_int64(mStatement, index, value); }
    int Step() { return mStatement ? sqlite3_step(mStatement) : SQLITE_MISUSE; }
    Bytes Column(int column) {
        const void* data = sqlite3_column_blob(mStatement, column);
        return {static_cast<const uint8_t*>(data),
                static_cast<size_t>(sqlite3_column_bytes(mStatement, column))};
    }
    int64_t ColumnInt(int column) { return sqlite3_column_int64(mStatement, column); }

private:
    sqlite3_stmt* mStatement;
};

/// A node's data copied out of the store.
class VectorBlobProxy final : public BlobProxy {
public:
    void SetData(const uint8_t* data, uint32_t size) override { mBytes.assign(data, data + size); }
    const uint8_t* GetData() const override { return mBytes.data(); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(mBytes.size()); }
    std::vector<uint8_t>& Held() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

struct Row {
    std::vector<uint8_t> parent;
    std::vector<uint8_t> key;
    std::vector<uint8_t> value;
};

/// Where a sibling's key and data lie in the walk's one buffer.
struct Sibling {
    uint32_t key;
    uint32_t keySize;
    uint32_t value;
    uint32_t valueSize;
};

bool Same(Bytes a, Bytes b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// SQLite's order of blobs: their common bytes, then the shorter first.
bool BlobLess(Bytes a, Bytes b) {
    const size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

// The most rows staged before they are written.
constexpr size_t kMaxStagedRows = 4096;

std::string_view AsText(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// How many parents one query of kNamedOfMany looks below.
constexpr size_t kNamedOfManyCount = 32;

// The most children of one node one statement writes.
constexpr size_t kChildrenAStatement = 16;

// How far a walk reads ahead: rows, and bytes of data.
constexpr int64_t kWalkAheadRows = 64;
constexpr size_t kWalkAheadBytes = 256 * 1024;

// What the nodes read may keep: nodes, bytes in all, and the largest node.
constexpr size_t kCachedNodes = 32 * 1024;
constexpr size_t kCachedBytes = 8 * 1024 * 1024;
constexpr size_t kCachedNodeBytes = 64 * 1024;
// The first buffer of the read cache's pool; later ones grow from it.
constexpr size_t kPoolStartBytes = 256 * 1024;
// A subtree read ahead that has more nodes than this is left to be read node by node.
constexpr int64_t kReadAheadNodes = 4096;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// The nodes read since the last write, by full path. Forgetting is one step:
/// entries of an older generation count as absent, and the whole store is
/// emptied only when it grows past its bounds.
class ReadCache {
public:
    enum class Answer { kUnknown, kThere, kMissing };

    ReadCache() : mSlots(kSlots, 0) { mEntries.reserve(kCachedNodes); }
    ReadCache(const ReadCache&) = delete;
    ReadCache& operator=(const ReadCache&) = delete;

    Answer Find(Bytes path, std::string_view& data) const {
        const std::string_view text = AsText(path);
        const size_t hash = Hash(text);
        const Entry* found = At(Probe(text, hash));
        if (found && found->generation == mGeneration) {
            if (!found->present) return Answer::kMissing;
            data = found->data;
            return Answer::kThere;
        }
        return UnderWholeSubtree(path) ? Answer::kMissing : Answer::kUnknown;
    }
    /// False when the node is too big to keep.
    bool Keep(Bytes path, bool present, Bytes data) {
        if (data.size() > kCachedNodeBytes) return false;
        if (mEntries.size() >= kCachedNodes || mBytes + data.size() + path.size() > kCachedBytes) Clear();
        // Keys and data lie in the store's own pool and entries in one array:
        // a node kept costs no allocation of its own and one look-up, and one
        // kept before takes its new data there with no new key.
        const std::string_view text = AsText(path);
        const size_t hash = Hash(text);
        const size_t slot = Probe(text, hash);
        Entry* entry = At(slot);
        if (!entry) {
            // The copies are made before the entry, which then never names
            // bytes that are not the pool's.
            const std::string_view kept = Store(text);
            mEntries.push_back({hash, kept, 0, false, {}});
            mSlots[slot] = static_cast<uint32_t>(mEntries.size());
            entry = &mEntries.back();
        }
        entry->generation = mGeneration;
        entry->present = present;
        entry->data = Store(AsText(data));
        mBytes += data.size() + path.size();
        return true;
    }
    /// The subtree below the path was read ahead; whole: every node below it
    /// is kept, so that one not found there is not there.
    void KeepReadAhead(Bytes path, bool whole) {
        mReadAhead[std::string(AsText(path))] = {mGeneration, whole};
    }
    bool WasReadAhead(Bytes path) const {
        const auto found = mReadAhead.find(AsText(path));
        return found != mReadAhead.end() && found->second.generation == mGeneration;
    }
    bool IsWhole(Bytes path) const {
        const auto found = mReadAhead.find(AsText(path));
        return found != mReadAhead.end() && found->second.generation == mGeneration && found->second.whole;
    }
    void Forget() {
        if (!mEntries.empty() || !mReadAhead.empty()) ++mGeneration;
    }
    /// What a node holds now that this file wrote it, so that a write costs
    /// no read kept of the others. A node too big to keep leaves the old
    /// picture untrusted as a whole: a subtree read whole would miss it.
    void Wrote(Bytes path, bool present, Bytes data) {
        if (!Keep(path, present, data)) Forget();
    }
    /// Rises whenever the store was emptied to keep within its bounds.
    uint64_t GetClears() const { return mClears; }

private:
    struct Entry {
        size_t hash;
        std::string_view path;
        uint64_t generation;
        bool present;
        std::string_view data;
    };
    /// Open addressing over twice as many slots as entries kept, so that a
    /// probe stays short; each slot holds its entry's place plus one, or 0.
    static constexpr size_t kSlots = std::bit_ceil(2 * kCachedNodes);
    static_assert(kCachedNodes < UINT32_MAX);

    static size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
    /// The slot of the path's entry, or the free slot where it would go.
    size_t Probe(std::string_view text, size_t hash) const {
        for (size_t slot = hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
            const uint32_t place = mSlots[slot];
            if (place == 0) return slot;
            const Entry& entry = mEntries[place - 1];
            if (entry.hash == hash && entry.path == text) return slot;
        }
    }
    const Entry* At(size_t slot) const { return mSlots[slot] ? &mEntries[mSlots[slot] - 1] : nullptr; }
    Entry* At(size_t slot) { return mSlots[slot] ? &mEntries[mSlots[slot] - 1] : nullptr; }

    /// A copy of the bytes in the pool, which lives until Clear.
    std::string_view Store(std::string_view bytes) {
        if (bytes.empty()) return {};
        char* at = static_cast<char*>(mPool.allocate(bytes.size(), 1));
        std::memcpy(at, bytes.data(), bytes.size());
        return {at, bytes.size()};
    }

    bool UnderWholeSubtree(Bytes path) const {
        if (mReadAhead.empty()) return false;
        // Each group boundary before the last group ends an ancestor's path.
        size_t offset = 0;
        while (offset < path.size()) {
            if (offset > 0 && IsWhole(path.first(offset))) return true;
            offset += path[offset] == 0 ? 2 : size_t{path[offset]} + 1;
        }
        return false;
    }
    void Clear() {
        mEntries.clear();
        std::fill(mSlots.begin(), mSlots.end(), 0);
        mPool.release();
        mReadAhead.clear();
        mBytes = 0;
        ++mClears;
    }

    std::pmr::monotonic_buffer_resource mPool{kPoolStartBytes};
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mSlots;
    struct ReadAhead {
        uint64_t generation{0};
        bool whole{false};
    };
    std::unordered_map<std::string, ReadAhead, TextHash, std::equal_to<>> mReadAhead;
    size_t mBytes{0};
    uint64_t mGeneration{1};
    uint64_t mClears{0};
};

} // namespace

/// The link of a file in memory to the hosted file it mirrors: every commit
/// of the mirror is written to the host in one transaction of the server's,
/// or the commit is turned into a roll-back.
struct HostedLink {
    HostConnection connection;
    HostAddress host;
    std::string name;
    /// The notification channel of the hosted file.
    std::string channel;
    /// The host's count of commits when the mirror was last brought up to date.
    int64_t revision{0};
    /// The mirror is being filled from the host: nothing goes back.
    bool loading{false};
    /// Another client committed between our last read and our commit.
    bool stale{false};
    /// What the connection's role may change (kHostMayRead...).
    int rights{kHostMayRead};
    /// The number of the last notice kept by the host that was read.
    int64_t lastNotice{0};
    /// Why the last commit could not go to the host.
    DBError pushError;
    struct Change {
        bool present{false};
        bool null{true};
        std::string value;
        /// What the host held when this client last read it: the commit
        /// writes only where the host still holds it.
        bool wasPresent{false};
        bool wasNull{true};
        std::string was;
    };
    /// Nodes written since the last commit, by full path content, with what
    /// the mirror holds for them now and held before.
    std::map<std::string, Change> pending;
};

struct KTFile::Store {
    sqlite3* db{nullptr};
    /// For a hosted file: the host behind the mirror in memory.
    std::unique_ptr<HostedLink> hosted;
    // Whether the connection may write its main file, fixed when it opened
    // it; asked before every change, so asked of SQLite once (-1: not yet).
    int readOnly{-1};
    sqlite3_stmt* statements[kStatementCount]{};
    // A node known to be there while a transaction holds the write lock, so
    // that puts of many children need not look up their parent every time.
    bool hasKnownParent{false};
    KTKey<255> knownParent;

    // The siblings that follow the one a walk last moved to, read in one
    // query: outside a transaction every query pays for a read transaction of
    // its own. Good while the file's modification count stays the same.
    struct WalkAhead {
        bool valid{false};
        bool forward{true};
        bool reachedEnd{false};
        uint64_t modCount{0};
        std::vector<uint8_t> parent;
        // The siblings' keys and data one after the other; both vectors keep
        // their room from walk to walk, so that stepping allocates nothing.
        std::vector<uint8_t> bytes;
        std::vector<Sibling> rows;
        size_t next{0};

        Bytes KeyOf(const Sibling& row) const { return {bytes.data() + row.key, row.keySize}; }
        Bytes ValueOf(const Sibling& row) const { return {bytes.data() + row.value, row.valueSize}; }
    } walk;

    // The last step that found no child at all (a list walked from its start
    // that is empty, as most tables' deleted records are): asked again before
    // the next write, it is answered without a query.
    struct NoChild {
        bool valid{false};
        bool forward{true};
        uint64_t modCount{0};
        std::vector<uint8_t> parent;
        std::vector<uint8_t> from;
        bool Answers(Bytes p, Bytes f, bool fw, uint64_t count) const {
            return valid && modCount == count && forward == fw && Same(parent, p) && Same(from, f);
        }
    } noChild;

    ReadCache reads;

    // Serials counted inside a transaction, written to their nodes once, when
    // it commits: a batch of new records writes its table's last serial once,
    // not once a record. Until then they stand for their nodes' data in every
    // read; each is written before a query could read its row from the table
    // itself, and before a write of several statements.
    struct PendingSerial {
        KTKey<255> path;
        uint8_t bytes[4]{};
        bool dirty{true}; // differs from what the table holds
        uint32_t Value() const {
            return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
        }
        void SetValue(uint32_t value) {
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
            dirty = true;
        }
    };
    std::vector<PendingSerial> serials;
    // The serials as they were before a nested transaction (its depth) first
    // changed them: what its roll-back brings back.
    std::vector<std::pair<int32_t, std::vector<PendingSerial>>> serialsBefore;

    PendingSerial* FindSerial(Bytes path) {
        for (PendingSerial& serial : serials)
            if (Same(ContentOf(serial.path), path)) return &serial;
        return nullptr;
    }

    // Writes of 2 to kChildrenAStatement children of one node, one statement
    // each count, made when first needed.
    sqlite3_stmt* childWrites[kChildrenAStatement + 1]{};

    // New data of nodes known to be there, children of one parent in key
    // order, waiting inside a transaction for the file's next statement:
    // then one statement walks their range and writes them where it stands,
    // where a statement a node would search the tree for each one. Rows
    // keep their room from one run to the next.
    struct StagedRow {
        std::vector<uint8_t> key;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> stagedParent;
    std::vector<StagedRow> staged;
    size_t stagedCount{0};
    // The rows the writing statement is reading now (stagedCount is 0 by then).
    size_t stagedLive{0};
    // A failed write of staged rows: the transaction may no longer commit.
    int stagedFailure{SQLITE_OK};
    sqlite3_stmt* rewriteStaged{nullptr};

    // Where the last look-up found its row: the statement walks the rows in
    // key order and asks for each twice, so the next answer is there or just after.
    mutable size_t stagedHint{0};

    // The rows the writing statement has walked, and how many it may walk:
    // staged rows far apart among rows left alone (a found set sorted by
    // another field, a few records of a large table) would make it walk most
    // of the table for a handful of writes. Past the limit it stops, and the
    // rows are written one by one.
    mutable size_t stagedWalked{0};
    size_t stagedWalkLimit{0};
    mutable bool stagedTooSparse{false};

    const StagedRow* FindStaged(Bytes key) const {
        for (size_t at = stagedHint; at < stagedLive && at < stagedHint + 2; ++at)
            if (Same(staged[at].key, key)) {
                stagedHint = at;
                return &staged[at];
            }
        const auto end = staged.begin() + static_cast<std::ptrdiff_t>(stagedLive);
        const auto found = std::lower_bound(staged.begin(), end, key, [](const StagedRow& row, Bytes wanted) {
            return BlobLess(row.key, wanted);
        });
        if (found == end || !Same(found->key, key)) return nullptr;
        stagedHint = static_cast<size_t>(found - staged.begin());
        return &*found;
    }

    /// The writing statement's look-up: (key, 0) whether the key's row is
    /// staged, (key, 1) its new data (NULL for none).
    static void StagedValue(sqlite3_context* context, int, sqlite3_value** args) {
        const auto* store = static_cast<const Store*>(sqlite3_user_data(context));
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_value_blob(args[0]));
        const Bytes key(bytes, bytes ? static_cast<size_t>(sqlite3_value_bytes(args[0])) : 0);
        if (sqlite3_value_int(args[1]) == 0 && ++store->stagedWalked > store->stagedWalkLimit) {
            store->stagedTooSparse = true;
            sqlite3_result_error(context, "staged rows too far apart", -1);
            return;
        }
        const StagedRow* row = store->FindStaged(key);
        if (sqlite3_value_int(args[1]) == 0) {
            sqlite3_result_int(context, row ? 1 : 0);
        } else if (!row || row->data.empty()) {
            sqlite3_result_null(context);
        } else {
            sqlite3_result_blob(context, row->data.data(), static_cast<int>(row->data.size()), SQLITE_STATIC);
        }
    }

    /// Writes the staged rows; SQLITE_OK, or the failure, which is kept.
    int FlushStaged() {
        if (stagedCount == 0) return SQLITE_OK;
        // Emptied first: the statements below must not come back here.
        stagedLive = stagedCount;
        stagedCount = 0;
        stagedHint = 0;
        if (!rewriteStaged)
            sqlite3_prepare_v3(db,
                               "UPDATE kt SET value = kt_staged(key, 1) WHERE parent = ?1 AND key >= ?2 AND "
                               "key <= ?3 AND kt_staged(key, 0)",
                               -1, SQLITE_PREPARE_PERSISTENT, &rewriteStaged, nullptr);
        int result = SQLITE_ERROR;
        stagedWalked = 0;
        stagedWalkLimit = 4 * stagedLive + 64;
        stagedTooSparse = false;
        {
            Query query(rewriteStaged);
            query.Bind(1, stagedParent);
            query.Bind(2, staged.front().key);
            query.Bind(3, staged[stagedLive - 1].key);
            result = query.Step();
        }
        if (result == SQLITE_DONE) result = SQLITE_OK;
        // Stopped as too sparse, the rows it wrote are written again with
        // the rest: the same data, so whether SQLite kept them does not matter.
        const bool oneByOne = stagedTooSparse;
        stagedTooSparse = false;
        if (oneByOne) result = SQLITE_OK;
        // A row that was not there after all is written as a put would.
        if (result == SQLITE_OK && (oneByOne || static_cast<size_t>(sqlite3_changes(db)) != stagedLive)) {
            for (size_t i = 0; i < stagedLive && result == SQLITE_OK; ++i) {
                Query query(Prepare(kUpsertNode));
                query.Bind(1, stagedParent);
                query.Bind(2, staged[i].key);
                query.BindData(3, staged[i].data.data(), static_cast<uint32_t>(staged[i].data.size()));
                result = query.Step();
                if (result == SQLITE_DONE) result = SQLITE_OK;
            }
        }
        stagedLive = 0;
        if (result != SQLITE_OK) {
            stagedFailure = result;
            reads.Forget();
        }
        return result;
    }

    /// Drops the staged rows with the transaction they were written in.
    void DropStaged() {
        stagedCount = 0;
        stagedFailure = SQLITE_OK;
    }

    // Commits still in the write-ahead log, not yet saved into the file
    // itself: when the oldest of them was made (0: none), and how many pages
    // of log are saved at once, whatever the engine's delay (0: no limit).
    int64_t unsavedSince{0};
    int logLimit{0};

    /// SQLite's call after each commit to the log, with the log's length in pages.
    static int OnLogCommit(void* self, sqlite3* db, const char* name, int pages) {
        auto& store = *static_cast<Store*>(self);
        if (store.unsavedSince == 0) store.unsavedSince = std::max<int64_t>(Testing::Clock::GetMilliseconds(), 1);
        if (store.logLimit > 0 && pages >= store.logLimit) {
            // Passive: a reader of another process keeps the pages it still needs.
            int logged = 0, saved = 0;
            if (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &logged, &saved) == SQLITE_OK &&
                logged == saved)
                store.unsavedSince = 0;
        }
        return SQLITE_OK;
    }

    ~Store() { Close(); }

    int Close() {
        DropStaged();
        sqlite3_finalize(rewriteStaged);
        rewriteStaged = nullptr;
        for (auto*& statement : statements) {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        for (auto*& statement : childWrites) {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        int result = sqlite3_close(db);
        db = nullptr;
        return result;
    }

    sqlite3_stmt* Prepare(Statement id) {
        // Every other statement sees the staged rows as written.
        if (stagedCount > 0) (void)FlushStaged();
        if (!statements[id])
            sqlite3_prepare_v3(db, kStatements[id].sql, -1, SQLITE_PREPARE_PERSISTENT, &statements[id],
                               nullptr);
        return statements[id];
    }

    /// The upsert of `count` children of one parent (?1): child i's key is
    /// ?(2i+2) and its data ?(2i+3).
    sqlite3_stmt* PrepareChildWrite(size_t count) {
        if (stagedCount > 0) (void)FlushStaged();
        if (!childWrites[count]) {
            std::string sql = "INSERT INTO kt(parent, key, value) VALUES";
            for (size_t i = 0; i < count; ++i)
                sql += (i ? ",(?1, ?" : "(?1, ?") + std::to_string(2 * i + 2) + ", ?" + std::to_string(2 * i + 3) + ")";
            sql += " ON CONFLICT(parent, key) DO UPDATE SET value = excluded.value";
            sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &childWrites[count], nullptr);
        }
        return childWrites[count];
    }
};

/// Makes a write of several statements all or nothing, inside or outside a transaction.
class KTFile::WriteScope {
public:
    // The serials held back are written first: a roll-back of the scope must
    // not take them with it.
    explicit WriteScope(KTFile& file) : mFile(file), mError(file.WriteSerials()) {
        if (!mError.IsError()) mError = file.Run(kWriteSavepoint);
    }
    ~WriteScope() {
        if (mError.IsError() || mCommitted) return;
        mFile.Run(kWriteRollbackTo);
        mFile.ResyncHostedChanges();
        mFile.Run(kWriteRelease);
        mFile.ForgetKnownParent();
        mFile.ForgetReads();
        // What was read between the writes and this roll-back is not what
        // the file holds now.
        mFile.NoteWrite();
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    const DBError& GetError() const { return mError; }
    DBError Commit() {
        DBError error = mFile.Run(kWriteRelease);
        if (!error.IsError()) mCommitted = true;
        return error;
    }

private:
    KTFile& mFile;
    DBError mError;
    bool mCommitted{false};
};

KTFile::KTFile() = default;

KTFile::~KTFile() {
    Close();
}

bool KTFile::IsOpen() const {
    return mStore && mStore->db;
}

DBError KTFile::FailWith(int32_t code, int result) const {
    DBError error(code);
    if (!mTemporary && !mPath.IsEmpty()) error.AttachFileName(mPath.GetName());
    if (result) error.AttachFileError(result);
    return error;
}

DBError KTFile::Fail(int result) {
    // Some failures make SQLite roll the whole transaction back on its own.
    if (mTransactionDepth > 0 && IsOpen() && sqlite3_get_autocommit(mStore->db)) {
        mTransactionDepth = 0;
        mStore->DropStaged();
        ForgetSerials();
        ForgetKnownParent();
        ForgetReads();
        NoteWrite();
    }
    // A commit the host did not take was rolled back here too.
    if (IsOpen() && mStore->hosted && (result & 0xFF) == SQLITE_CONSTRAINT &&
        mStore->hosted->pushError.IsError()) {
        DBError error = mStore->hosted->pushError;
        mStore->hosted->pushError = {};
        error.AttachFileName(mPath.GetName());
        return error;
    }
    if (mTransactionDepth > 0 && IsOpen()) ResyncHostedChanges();
    return FailWith(MapResult(result), result);
}

DBError KTFile::Run(int statement) {
    Query query(mStore->Prepare(static_cast<Statement>(statement)));
    int result = query.Step();
    if (result != SQLITE_DONE && result != SQLITE_ROW) return Fail(result);
    return {};
}

DBError KTFile::Execute(const char* sql) {
    if (DBError error = WriteStaged(); error.IsError()) return error;
    int result = sqlite3_exec(mStore->db, sql, nullptr, nullptr, nullptr);
    return result == SQLITE_OK ? DBError() : Fail(result);
}

void KTFile::ForgetKnownParent() {
    if (mStore) mStore->hasKnownParent = false;
}

void KTFile::ForgetReads() {
    if (mStore) mStore->reads.Forget();
}

DBError KTFile::OpenStore(const std::string& location, int flags) {
    // SQLite's own counting of its memory takes a global lock at every
    // allocation; nothing here reads the count. It can only be turned off
    // before SQLite starts, so a later call is refused and changes nothing.
    static const bool sMemoryCountOff = [] {
        (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)sMemoryCountOff;
    auto store = std::make_unique<Store>();
    // A file is worked by one thread at a time (its kept reads and prepared
    // statements are not locked either), so the connection needs no lock of
    // its own around every call.
    int result = sqlite3_open_v2(location.c_str(), &store->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) return FailWith(MapResult(result), result);
    sqlite3_extended_result_codes(store->db, 1);
    // Only the statement that writes staged rows calls it, never a file's own schema.
    result = sqlite3_create_function_v2(store->db, "kt_staged", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                        store.get(), &Store::StagedValue, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) return FailWith(MapResult(result), result);
    mStore = std::move(store);
    return {};
}

DBError KTFile::CheckOurs(const std::string& location, bool, int32_t& found) const {
    found = 0;
    // Only reads, on its own connection that neither locks the file nor opens a
    // journal beside it, so that a file that is not ours is left exactly as it
    // was and nothing is left next to it.
    static constexpr char kHeader[16] = "SQLite format 3";
    char header[16]{};
    std::FILE* file = std::fopen(location.c_str(), "rb");
    if (!file) return FailWith(DBError::kFileIOError, 0);
    size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (read != sizeof header || std::memcmp(header, kHeader, sizeof header) != 0)
        return FailWith(DBError::kFileDamaged);

    const auto check = [&](int& result) {
        const bool withLog = HasLog(location);
        sqlite3* db = nullptr;
        result = sqlite3_open_v2(ReadOnlyUri(location, false).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        bool ours = false;
        if (result == SQLITE_OK) {
            int32_t applicationId = 0;
            result = QueryInteger(db, "PRAGMA application_id", applicationId);
            // The format row is read only once the file is known to have the tables.
            int32_t format = -1;
            if (result == SQLITE_OK && applicationId == kApplicationId && HasKeyTreeTables(db, result))
                result = QueryInteger(db, kStatements[kSelectFormat].sql, format);
            ours = result == SQLITE_OK && format >= 1 && format <= kFormatVersion;
            if (ours) found = format;
        }
        sqlite3_close(db);
        return std::pair{ours, withLog};
    };
    int result = SQLITE_OK;
    auto [ours, withLog] = check(result);
    // A writer that started a log while the file was read alone may have been
    // moving pages into it: read it again, with its log.
    if (!ours && !withLog && HasLog(location)) ours = check(result).first;
    if (ours) return {};
    // A file that could not be read at all is not called damaged.
    const int primary = result & 0xFF;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
        primary == SQLITE_IOERR || primary == SQLITE_READONLY)
        return FailWith(MapResult(result), result);
    return FailWith(DBError::kFileDamaged, result == SQLITE_OK ? 0 : result);
}

DBError KTFile::Create(const UniversalPath& path) {
    if (IsOpen()) return FailWith(DBError::kInvalidRequest);
    mPath = path;
    mTemporary = false;
    if (!path.IsLocal()) return FailWith(DBError::kInvalidRequest);
    std::string location = path.GetPlatformFormat();
    struct stat info;
    if (::stat(location.c_str(), &info) == 0) return FailWith(DBError::kFileExists);

    // The file is built under another name and moved into place when
    // complete, so that a crash while creating never leaves a half-made file.
    std::string building = location + ".XXXXXX";
    int descriptor = ::mkstemp(building.data());
    if (descriptor < 0)
        return FailWith(errno == ENOENT || errno == ENOTDIR ? DBError::kFileNotFound : DBError::kFileIOError);
    // mkstemp makes the file private; a database file gets the permissions any
    // new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    ::close(descriptor);

    DBError error = OpenStore(building, SQLITE_OPEN_READWRITE);
    if (!error.IsError()) {
        std::string setup =
            "PRAGMA synchronous=FULL; BEGIN; PRAGMA application_id=" + std::to_string(kApplicationId) + ";" +
            kSchema + "INSERT INTO ktmeta(name, value) VALUES('format', " + std::to_string(kFormatVersion) +
            "); COMMIT; PRAGMA journal_mode=WAL;";
        error = Execute(setup.c_str());
        int result = mStore->Close();
        mStore.reset();
        if (!error.IsError() && result != SQLITE_OK) error = FailWith(MapResult(result), result);
    }
    if (!error.IsError() && !RenameNoReplace(building, location))
        error = FailWith(errno == EEXIST ? DBError::kFileExists : DBError::kFileIOError);
    if (error.IsError()) {
        RemoveWithJournals(building);
        return error;
    }
    SyncFolderOf(path);
    return Open(path);
}

DBError KTFile::CheckCopyTarget(const UniversalPath& to) const {
    if (!IsOpen() || mTemporary || mTransactionDepth > 0 || !to.IsLocal())
        return FailWith(DBError::kInvalidRequest);
    std::error_code failed;
    if (std::filesystem::equivalent(mPath.GetPlatformFormat(), to.GetPlatformFormat(), failed))
        return FailWith(DBError::kFileExists);
    return {};
}

DBError KTFile::SaveCopy(const UniversalPath& to, const CopyFinish& finish) {
    if (DBError error = CheckCopyTarget(to); error.IsError()) return error;
    const UniversalPath building = MakeBuildingPath(to);
    if (building.IsEmpty()) return FailWith(DBError::kFileIOError, 0);
    sqlite3* copy = nullptr;
    int result = sqlite3_open_v2(building.GetPlatformFormat().c_str(), &copy,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        // The whole file in one step: it is read in one read transaction, so
        // the copy is of one moment of the file.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", mStore->db, "main");
        if (!backup) {
            result = sqlite3_errcode(copy);
        } else {
            result = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            result = result == SQLITE_DONE ? finished : result;
        }
    }
    const int closed = sqlite3_close(copy);
    if (result == SQLITE_OK) result = closed;
    return FinishCopy(result, building, to, finish, false);
}

DBError KTFile::SaveCompactedCopy(const UniversalPath& to, const CopyFinish& finish) {
    if (DBError error = CheckCopyTarget(to); error.IsError()) return error;
    const UniversalPath building = MakeBuildingPath(to);
    if (building.IsEmpty()) return FailWith(DBError::kFileIOError, 0);
    // The destination is a bound value, never part of the statement's text.
    sqlite3_stmt* vacuum = nullptr;
    int result = sqlite3_prepare_v2(mStore->db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (result == SQLITE_OK) {
        const std::string location = building.GetPlatformFormat();
        result = sqlite3_bind_text(vacuum, 1, location.c_str(), static_cast<int>(location.size()), SQLITE_TRANSIENT);
        if (result == SQLITE_OK) result = sqlite3_step(vacuum);
        if (result == SQLITE_DONE) result = SQLITE_OK;
    }
    const int finalized = sqlite3_finalize(vacuum);
    if (result == SQLITE_OK) result = finalized;
    return FinishCopy(result, building, to, finish, static_cast<bool>(finish));
}

DBError KTFile::FinishCopy(int result, const UniversalPath& building, const UniversalPath& to,
                           const CopyFinish& finish, bool compact) {
    // What fails in writing the copy is the copy's: the alert names it. Only
    // damage met reading is the open file's.
    const auto copyFailure = [&](int32_t code, int sqliteResult) {
        if (code == DBError::kFileDamaged) return FailWith(code, sqliteResult);
        DBError error(code);
        error.AttachFileName(to.GetName());
        if (sqliteResult) error.AttachFileError(sqliteResult);
        return error;
    };
    DBError error;
    if (result != SQLITE_OK) error = copyFailure(MapResult(result), result);
    if (!error.IsError() && finish) {
        RefCountedObjPtr<KTFile> copy(new KTFile);
        error = copy->Open(building, true);
        if (!error.IsError()) error = finish(*copy);
        const DBError closed = copy->Close();
        if (!error.IsError()) error = closed;
        // The building name is no name the user knows.
        if (error.IsError() && error.GetFileName() == building.GetName()) error.AttachFileName(to.GetName());
    }
    if (!error.IsError()) {
        // The copy stands on its own: no journal beside it.
        sqlite3* copy = nullptr;
        result = sqlite3_open_v2(building.GetPlatformFormat().c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
        if (result == SQLITE_OK) result = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK && compact) result = sqlite3_exec(copy, "VACUUM;", nullptr, nullptr, nullptr);
        const int closed = sqlite3_close(copy);
        if (result == SQLITE_OK) result = closed;
        if (result != SQLITE_OK) error = copyFailure(MapResult(result), result);
    }
    if (!error.IsError()) {
        std::error_code failed;
        std::filesystem::rename(building.GetPlatformFormat(), to.GetPlatformFormat(), failed);
        if (failed) error = copyFailure(DBError::kFileIOError, 0);
    }
    if (error.IsError()) {
        RemoveWithJournals(building.GetPlatformFormat());
        return error;
    }
    SyncFolderOf(to);
    return error;
}

UniversalPath KTFile::MakeBuildingPath(const UniversalPath& path) {
    const UniversalPath folder = path.GetParent();
    std::string building =
        folder.Append(u"." + path.GetName() + u".building-").GetPlatformFormat() + "XXXXXX";
    const int descriptor = ::mkstemp(building.data());
    if (descriptor < 0) return {};
    // Only the name was wanted: the file is made again by whoever builds it.
    ::close(descriptor);
    ::unlink(building.c_str());
    return UniversalPath::FromPlatform(building);
}

DBError KTFile::MoveIntoPlace(const UniversalPath& from, const UniversalPath& to) {
    DBError error;
    if (!RenameNoReplace(from.GetPlatformFormat(), to.GetPlatformFormat())) {
        error = DBError(errno == EEXIST ? DBError::kFileExists : DBError::kFileIOError);
        error.AttachFileName(to.GetName());
        return error;
    }
    SyncFolderOf(to);
    return error;
}

void KTFile::Remove(const UniversalPath& path) {
    if (path.IsLocal()) RemoveWithJournals(path.GetPlatformFormat());
}

DBError KTFile::Open(const UniversalPath& path, bool acceptOlderFormat, bool onlyRead) {
    if (IsOpen()) return FailWith(DBError::kInvalidRequest);
    mPath = path;
    mTemporary = false;
    mReadOnlyCopy = false;
    if (!path.IsLocal()) return FailWith(DBError::kInvalidRequest);
    std::string location = path.GetPlatformFormat();
    struct stat info;
    if (::stat(location.c_str(), &info) != 0)
        return FailWith(errno == ENOENT || errno == ENOTDIR ? DBError::kFileNotFound : DBError::kFileIOError);
    if (!S_ISREG(info.st_mode)) return FailWith(DBError::kFileDamaged);
    int32_t format = 0;
    DBError error = CheckOurs(location, acceptOlderFormat, format);
    // A file that may not be written, or whose folder may not (the log and
    // shared-memory files live beside it), opens read-only rather than not at all.
    const bool folderWritable = !onlyRead && MayWrite(FolderOf(location));
    const bool readOnly = onlyRead || !MayWrite(location) || !folderWritable;
    const bool upgrade = !error.IsError() && format < kFormatVersion && UpgradesLayout();
    if (upgrade && readOnly) {
        error = UpgradeInMemory(location, format);
    } else {
        if (upgrade) error = UpgradeInPlace(location, format);
        if (!error.IsError() && readOnly)
            error = OpenStore(ReadOnlyUri(location, folderWritable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        else if (!error.IsError())
            error = OpenStore(location, SQLITE_OPEN_READWRITE);
        if (!error.IsError() && !readOnly) error = Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        // Committed pages wait in the log until the engine's cache saves them
        // (HCacheMgr): at idle time, after its delay, or once they fill it.
        if (!error.IsError() && !readOnly) sqlite3_wal_hook(mStore->db, &Store::OnLogCommit, mStore.get());
    }
    // Pages are taken only as they are read, up to the engine's cache size.
    if (!error.IsError()) error = ApplyCacheSize(HCacheMgr::theHCacheMgr()->GetCacheSize());
    if (!error.IsError() && !acceptOlderFormat && GetFormatVersion() < kCurrentFileVersion)
        error = FailWith(DBError::kNeedsConversion);
    if (error.IsError()) {
        if (mStore) mStore->Close();
        mStore.reset();
        mReadOnlyCopy = false;
    } else {
        HCacheMgr::theHCacheMgr()->AddFile(*this);
    }
    return error;
}

DBError KTFile::ApplyCacheSize(uint32_t kilobytes) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    DBError error = Execute(("PRAGMA cache_size=-" + std::to_string(kilobytes) + ";").c_str());
    int32_t pageSize = 0;
    if (!error.IsError() && QueryInteger(mStore->db, "PRAGMA page_size", pageSize) == SQLITE_OK && pageSize > 0)
        mStore->logLimit = int(std::min<int64_t>(int64_t{kilobytes} * 1024 / pageSize, INT32_MAX));
    return error;
}

int64_t KTFile::GetUnsavedSince() const {
    return IsOpen() ? mStore->unsavedSince : 0;
}

DBError KTFile::SaveLog() {
    if (!IsOpen() || mTransactionDepth > 0) return FailWith(DBError::kInvalidRequest);
    if (mStore->unsavedSince == 0) return {};
    int logged = 0, saved = 0;
    const int result = sqlite3_wal_checkpoint_v2(mStore->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &saved);
    // A reader of another process still needs the log: the pages wait for the next time.
    const int primary = result & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return {};
    if (result != SQLITE_OK) return FailWith(MapResult(result), result);
    mStore->unsavedSince = 0;
    return {};
}

DBError KTFile::UpgradeLayout(int32_t) {
    return FailWith(DBError::kNeedsConversion);
}

DBError KTFile::UpgradeStore(int32_t fromFormat) {
    DBError error = BeginTransaction();
    if (error.IsError()) return error;
    error = UpgradeLayout(fromFormat);
    if (!error.IsError()) {
        Query query(mStore->Prepare(kSetFormat));
        query.BindInt(1, int64_t{kFormatVersion});
        const int result = query.Step();
        if (result != SQLITE_DONE) error = Fail(result);
    }
    if (!error.IsError()) error = CommitTransaction();
    if (error.IsError() && mTransactionDepth > 0) (void)AbortTransaction();
    mTransactionDepth = 0;
    ForgetReads();
    NoteWrite();
    return error;
}

namespace {

/// Copies the committed contents of one connection's file into another's.
int CopyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return sqlite3_errcode(to);
    const int result = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return result == SQLITE_DONE ? finished : result;
}

} // namespace

DBError KTFile::BackupInto(const UniversalPath& to) {
    if (!IsOpen() || mTemporary || !to.IsLocal()) return FailWith(DBError::kInvalidRequest);
    const std::string location = to.GetPlatformFormat();
    struct stat info;
    if (::lstat(location.c_str(), &info) == 0) return FailWith(DBError::kFileExists);
    sqlite3* copy = nullptr;
    int result = sqlite3_open_v2(location.c_str(), &copy,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) result = CopyDatabase(mStore->db, copy);
    if (result == SQLITE_OK) result = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(copy);
    if (result == SQLITE_OK) result = closed;
    if (result == SQLITE_OK) return {};
    RemoveWithJournals(location);
    return FailWith(MapResult(result), result);
}

DBError KTFile::UpgradeInPlace(const std::string& location, int32_t fromFormat) {
    const UniversalPath building = MakeBuildingPath(mPath);
    if (building.IsEmpty()) return FailWith(DBError::kFileIOError);
    const std::string copyLocation = building.GetPlatformFormat();
    // The copy holds what is committed, log included; closing the last
    // connection to the file folds its log into it, which changes none of
    // its contents, so that no log of the old file is left to be read into
    // the new one under the same name.
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    int result = sqlite3_open_v2(location.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_open_v2(copyLocation.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) result = CopyDatabase(source, copy);
    if (result == SQLITE_OK) result = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    const int closedCopy = sqlite3_close(copy);
    const int closedSource = sqlite3_close(source);
    if (result == SQLITE_OK) result = closedCopy != SQLITE_OK ? closedCopy : closedSource;
    DBError error = result == SQLITE_OK ? DBError() : FailWith(MapResult(result), result);
    // Another process that has the file open keeps its log: it is not ours to replace.
    if (!error.IsError() && HasLog(location)) error = FailWith(DBError::kFileLocked);
    if (!error.IsError()) {
        struct stat info;
        if (::stat(location.c_str(), &info) == 0) ::chmod(copyLocation.c_str(), info.st_mode & 07777);
        error = OpenStore(copyLocation, SQLITE_OPEN_READWRITE);
        if (!error.IsError()) error = Execute("PRAGMA synchronous=FULL;");
        if (!error.IsError()) error = UpgradeStore(fromFormat);
        if (mStore) {
            const int closed = mStore->Close();
            mStore.reset();
            if (!error.IsError() && closed != SQLITE_OK) error = FailWith(MapResult(closed), closed);
        }
    }
    if (!error.IsError() && ::rename(copyLocation.c_str(), location.c_str()) != 0)
        error = FailWith(DBError::kFileIOError);
    if (error.IsError()) {
        RemoveWithJournals(copyLocation);
        return error;
    }
    ::unlink((location + "-shm").c_str());
    SyncFolderOf(mPath);
    return {};
}

DBError KTFile::UpgradeInMemory(const std::string& location, int32_t fromFormat) {
    // Read as the check reads: nothing is made beside a file that is to stay as it was.
    sqlite3* source = nullptr;
    int result = sqlite3_open_v2(ReadOnlyUri(location, false).c_str(), &source,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DBError error = OpenStore(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!error.IsError() && result == SQLITE_OK) result = CopyDatabase(source, mStore->db);
    sqlite3_close(source);
    if (!error.IsError() && result != SQLITE_OK) error = FailWith(MapResult(result), result);
    if (!error.IsError()) error = UpgradeStore(fromFormat);
    // The copy stands for a file that may only be read: it refuses writes as that file would.
    if (!error.IsError()) error = Execute("PRAGMA query_only=1;");
    if (!error.IsError()) mReadOnlyCopy = true;
    return error;
}

int32_t KTFile::GetStoreFormat() const {
    int32_t format = 0;
    if (!IsOpen() || QueryInteger(mStore->db, kStatements[kSelectFormat].sql, format) != SQLITE_OK) return 0;
    return format;
}

DBError KTFile::CreateTemporary() {
    if (IsOpen()) return FailWith(DBError::kInvalidRequest);
    mPath = {};
    mTemporary = true;
    DBError error = OpenStore(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!error.IsError()) error = Execute(kSchema);
    if (error.IsError()) mStore.reset();
    return error;
}

DBError KTFile::Close() {
    HCacheMgr::theHCacheMgr()->RemoveFile(*this);
    if (!mStore) return {};
    if (mTransactionDepth > 0 && !sqlite3_get_autocommit(mStore->db))
        sqlite3_exec(mStore->db, "ROLLBACK", nullptr, nullptr, nullptr);
    mTransactionDepth = 0;
    mWhenCommitted.clear();
    int result = mStore->Close();
    mStore.reset();
    mReadOnlyCopy = false;
    NoteWrite();
    return result == SQLITE_OK ? DBError() : FailWith(MapResult(result), result);
}

DBError KTFile::BeginTransaction() {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    // A hosted file starts its work from what the other clients committed.
    if (mTransactionDepth == 0 && IsHosted()) {
        if (DBError error = Refresh(); error.IsError()) return error;
    }
    DBError error = Run(mTransactionDepth == 0 ? kBegin : kNestSavepoint);
    if (!error.IsError()) ++mTransactionDepth;
    return error;
}

DBError KTFile::CommitTransaction() {
    if (!IsOpen() || mTransactionDepth == 0) return FailWith(DBError::kInvalidRequest);
    // Rows staged in it go in with it; one that could not be written keeps
    // the transaction from committing.
    if (DBError error = WriteStaged(); error.IsError()) return error;
    if (mTransactionDepth > 1) {
        DBError error = Run(kNestRelease);
        if (error.IsError()) return error;
        // What the serials were before this level is what the level around
        // it brings back, unless that level kept its own.
        auto& before = mStore->serialsBefore;
        if (!before.empty() && before.back().first == mTransactionDepth) {
            if (before.size() > 1 && before[before.size() - 2].first == mTransactionDepth - 1)
                before.pop_back();
            else
                before.back().first = mTransactionDepth - 1;
        }
        // The level's actions now wait with the level around it.
        for (WaitingAction& waiting : mWhenCommitted)
            if (waiting.depth == mTransactionDepth) waiting.depth = mTransactionDepth - 1;
        --mTransactionDepth;
        return error;
    }
    // The serials go in with the records they were counted for, or not at all.
    DBError error = WriteSerials();
    if (error.IsError()) return error;
    error = Run(kCommit);
    if (!error.IsError() || sqlite3_get_autocommit(mStore->db)) {
        mTransactionDepth = 0;
        mStore->DropStaged();
        ForgetSerials();
        ForgetKnownParent();
        // Taken out first: an action may write again and wait in turn.
        std::vector<WaitingAction> waiting = std::exchange(mWhenCommitted, {});
        if (!error.IsError())
            for (WaitingAction& entry : waiting)
                entry.action();
    }
    return error;
}

uint64_t KTFile::WhenCommitted(std::function<void()> action) {
    const uint64_t name = ++mLastActionName;
    if (mTransactionDepth == 0)
        action();
    else
        mWhenCommitted.push_back({mTransactionDepth, name, std::move(action)});
    return name;
}

bool KTFile::IsWaiting(uint64_t action) const {
    return std::ranges::any_of(mWhenCommitted,
                               [action](const WaitingAction& waiting) { return waiting.name == action; });
}

DBError KTFile::AbortTransaction() {
    if (!IsOpen() || mTransactionDepth == 0) return FailWith(DBError::kInvalidRequest);
    DBError error;
    // What was to follow the work rolled back goes with it.
    std::erase_if(mWhenCommitted,
                  [this](const WaitingAction& waiting) { return waiting.depth >= mTransactionDepth; });
    if (mTransactionDepth > 1) {
        error = Run(kNestRollbackTo);
        ResyncHostedChanges();
        if (!error.IsError()) error = Run(kNestRelease);
        auto& before = mStore->serialsBefore;
        if (!before.empty() && before.back().first == mTransactionDepth) {
            mStore->serials = std::move(before.back().second);
            before.pop_back();
        }
        // The table went back to what it held when the level began, which
        // may be older than the serials held back then.
        for (Store::PendingSerial& serial : mStore->serials)
            serial.dirty = true;
        --mTransactionDepth;
    } else {
        // What was staged goes back with the rest unwritten.
        mStore->DropStaged();
        error = Run(kRollback);
        mTransactionDepth = 0;
        ForgetSerials();
    }
    ForgetKnownParent();
    ForgetReads();
    NoteWrite();
    return error;
}

bool KTFile::IsReadOnly() const {
    if (!IsOpen()) return false;
    if (mStore->readOnly < 0) mStore->readOnly = sqlite3_db_readonly(mStore->db, "main") == 1 ? 1 : 0;
    return mReadOnlyCopy || mStore->readOnly == 1;
}

DBError KTFile::SetFormatVersion(uint16_t version) {
    if (!IsOpen() || mTemporary) return FailWith(DBError::kInvalidRequest);
    KTPosition root = GetRootPosition();
    return root.PutSwapped(KTAbstractKey::Concat<4>(KStatus, KVersion), version);
}

uint16_t KTFile::GetFormatVersion() {
    uint16_t version = kCurrentFileVersion;
    KTPosition root = GetRootPosition();
    if (!root.GetSwapped(KTAbstractKey::Concat<4>(KStatus, KVersion), version)) return kCurrentFileVersion;
    return version;
}

KTPosition KTFile::GetRootPosition() {
    KTPosition position;
    position.SetAnchorToRoot(*this);
    return position;
}

bool KTFile::ParentExists(const KTAbstractKey& path) {
    PathSplit split = SplitPath(path);
    if (split.parent.size() == 0) return true;
    if (mStore->hasKnownParent && mStore->knownParent.GetLength() == split.parent.size() &&
        std::memcmp(mStore->knownParent.GetContent(), split.parent.data(), split.parent.size()) == 0)
        return true;
    KTKey<255> parent = KTKey<255>::FromContent(split.parent.data(), split.parent.size());
    // Most often read before: the reads kept answer without a query.
    NullBlobProxy none;
    if (ReadNode(parent, none) == 0) return false;
    if (mTransactionDepth > 0) {
        mStore->knownParent = parent;
        mStore->hasKnownParent = true;
    }
    return true;
}

DBError KTFile::EnsureAncestors(const KTAbstractKey& path) {
    PathSplit split = SplitPath(path);
    size_t offset = 0;
    KTKeyGroup group;
    while (path.NextGroup(offset, group) && group.offset < split.parent.size()) {
        Query query(mStore->Prepare(kInsertIfMissing));
        query.Bind(1, {path.GetContent(), group.offset});
        query.Bind(2, {path.GetContent() + group.offset, group.size});
        int result = query.Step();
        if (result != SQLITE_DONE) {
            ForgetReads();
            return Fail(result);
        }
        // An ancestor already there keeps its data, and what was read of it.
        if (sqlite3_changes(mStore->db) > 0) mStore->reads.Wrote({path.GetContent(), group.offset + group.size}, true, {});
    }
    if (mTransactionDepth > 0) {
        mStore->knownParent = KTKey<255>::FromContent(split.parent.data(), split.parent.size());
        mStore->hasKnownParent = true;
    }
    return {};
}

DBError KTFile::Upsert(std::span<const uint8_t> parent, std::span<const uint8_t> key, const uint8_t* data,
                       uint32_t size) {
    uint8_t path[KTAbstractKey::kMaxLength];
    const bool fits = parent.size() + key.size() <= sizeof path;
    if (fits) {
        std::copy(parent.begin(), parent.end(), path);
        std::copy(key.begin(), key.end(), path + parent.size());
    }
    if (!mStore->serials.empty()) {
        const Bytes written = fits ? Bytes(path, parent.size() + key.size()) : parent;
        if (DBError error = SettleSerialsBelow(written); error.IsError()) return error;
    }
    Query query(mStore->Prepare(kUpsertNode));
    query.Bind(1, parent);
    query.Bind(2, key);
    query.BindData(3, data, size);
    int result = query.Step();
    if (result != SQLITE_DONE) {
        ForgetReads();
        return Fail(result);
    }
    if (!fits) {
        ForgetReads();
        return {};
    }
    mStore->reads.Wrote({path, parent.size() + key.size()}, true, {data, data ? size : 0});
    return {};
}

DBError KTFile::DeleteSubtree(const KTAbstractKey& path, bool& found) {
    if (DBError error = SettleSerialsBelow(ContentOf(path)); error.IsError()) return error;
    PathSplit split = SplitPath(path);
    {
        Query query(mStore->Prepare(kDeleteNode));
        query.Bind(1, split.parent);
        query.Bind(2, split.key);
        int result = query.Step();
        if (result != SQLITE_DONE) {
            ForgetReads();
            return Fail(result);
        }
    }
    found = sqlite3_changes(mStore->db) > 0;
    // Every node's parent is there, so a missing node has nothing below it.
    if (!found) return {};
    std::vector<uint8_t> end = Successor(ContentOf(path));
    Query query(mStore->Prepare(kDeleteBelow));
    query.Bind(1, ContentOf(path));
    query.Bind(2, {end.data(), end.size()});
    int result = query.Step();
    ForgetKnownParent();
    if (result != SQLITE_DONE) {
        ForgetReads();
        return Fail(result);
    }
    // A leaf gone is one node the reads kept to mark as gone; the nodes
    // below a subtree are not worth finding among them.
    if (sqlite3_changes(mStore->db) > 0)
        ForgetReads();
    else
        mStore->reads.Wrote(ContentOf(path), false, {});
    return {};
}

int32_t KTFile::ReadNode(const KTAbstractKey& path, BlobProxy& proxy) {
    if (!IsOpen()) return 0;
    if (path.IsEmpty()) {
        // The root is always there and holds no data.
        if (!proxy.TakesData()) return 2;
        proxy.SetData(nullptr, 0);
        return 1;
    }
    if (const Store::PendingSerial* serial = mStore->serials.empty() ? nullptr : mStore->FindSerial(ContentOf(path))) {
        if (!proxy.TakesData()) return 2;
        proxy.SetData(serial->bytes, sizeof serial->bytes);
        return 1;
    }
    std::string_view kept;
    switch (mStore->reads.Find(ContentOf(path), kept)) {
    case ReadCache::Answer::kMissing:
        return 0;
    case ReadCache::Answer::kThere:
        if (!proxy.TakesData()) return 2;
        proxy.SetData(reinterpret_cast<const uint8_t*>(kept.data()), static_cast<uint32_t>(kept.size()));
        return 1;
    case ReadCache::Answer::kUnknown:
        break;
    }
    PathSplit split = SplitPath(path);
    Query query(mStore->Prepare(kSelectNode));
    query.Bind(1, split.parent);
    query.Bind(2, split.key);
    if (query.Step() != SQLITE_ROW) {
        mStore->reads.Keep(ContentOf(path), false, {});
        return 0;
    }
    Bytes data = query.Column(0);
    mStore->reads.Keep(ContentOf(path), true, data);
    if (!proxy.TakesData()) return 2;
    proxy.SetData(data.data(), static_cast<uint32_t>(data.size()));
    return 1;
}

bool KTFile::IsKept(const KTAbstractKey& path) const {
    std::string_view kept;
    return IsOpen() && (mStore->FindSerial(ContentOf(path)) ||
                        mStore->reads.Find(ContentOf(path), kept) != ReadCache::Answer::kUnknown);
}

DBError KTFile::ReadAhead(const KTAbstractKey& path) {
    if (!IsOpen() || path.IsEmpty()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    ReadCache& reads = mStore->reads;
    // A subtree too big to keep whole is not read again for the reads that follow.
    if (reads.WasReadAhead(ContentOf(path))) return {};
    std::vector<uint8_t> end = Successor(ContentOf(path));
    Query query(mStore->Prepare(kReadAhead));
    query.Bind(1, ContentOf(path));
    query.Bind(2, {end.data(), end.size()});
    query.BindInt(3, int64_t{kCachedNodeBytes});
    query.BindInt(4, kReadAheadNodes + 1);
    std::vector<uint8_t> node;
    int64_t nodes = 0;
    bool whole = true;
    const uint64_t clears = reads.GetClears();
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        Bytes parent = query.Column(0);
        Bytes key = query.Column(1);
        if (++nodes > kReadAheadNodes || query.ColumnInt(3) != 0) {
            whole = false;
            continue;
        }
        node.assign(parent.begin(), parent.end());
        node.insert(node.end(), key.begin(), key.end());
        if (!reads.Keep(node, true, query.Column(2))) whole = false;
    }
    if (result != SQLITE_ROW && result != SQLITE_DONE) return Fail(result);
    // What was kept is kept; the subtree counts as read only when all of it
    // still is.
    reads.KeepReadAhead(ContentOf(path), whole && reads.GetClears() == clears);
    return {};
}

DBError KTFile::KeepChildrenBetween(Bytes at, Bytes first, Bytes last, std::vector<std::vector<uint8_t>>& children) {
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    ReadCache& reads = mStore->reads;
    std::vector<uint8_t> node;
    Query query(mStore->Prepare(kChildrenBetween));
    query.Bind(1, at);
    query.Bind(2, first);
    query.Bind(3, last);
    query.BindInt(4, int64_t{kCachedNodeBytes});
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        Bytes key = query.Column(0);
        node.assign(at.begin(), at.end());
        node.insert(node.end(), key.begin(), key.end());
        if (query.ColumnInt(2) == 0) reads.Keep(node, true, query.Column(1));
        children.push_back(node);
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::ReadAheadNamed(const KTAbstractKey& parent, Bytes first, Bytes last, std::span<const Bytes> names) {
    if (!IsOpen() || parent.IsEmpty()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    ReadCache& reads = mStore->reads;
    const Bytes at = ContentOf(parent);
    std::vector<std::vector<uint8_t>> children;
    if (DBError error = KeepChildrenBetween(at, first, last, children); error.IsError()) return error;
    if (children.empty()) return {};
    std::vector<uint8_t> from(at.begin(), at.end());
    from.insert(from.end(), first.begin(), first.end());
    std::vector<uint8_t> to(at.begin(), at.end());
    to.insert(to.end(), last.begin(), last.end());
    to = Successor({to.data(), to.size()});
    std::vector<uint8_t> node;
    for (const Bytes name : names) {
        // Each child either has the node, read here, or has none: that is kept too.
        size_t child = 0;
        const auto keepUpTo = [&](Bytes below) {
            for (; child < children.size() &&
                   std::lexicographical_compare(children[child].begin(), children[child].end(), below.begin(),
                                                below.end());
                 ++child) {
                node = children[child];
                node.insert(node.end(), name.begin(), name.end());
                reads.Keep(node, false, {});
            }
        };
        Query query(mStore->Prepare(kNamedBetween));
        query.Bind(1, {from.data(), from.size()});
        query.Bind(2, {to.data(), to.size()});
        query.Bind(3, name);
        query.BindInt(4, int64_t{kCachedNodeBytes});
        int result;
        while ((result = query.Step()) == SQLITE_ROW) {
            const Bytes rowParent = query.Column(0);
            // Only a child's own node of the name: a deeper one is no value of it.
            if (rowParent.size() <= at.size()) continue;
            const uint8_t length = rowParent[at.size()];
            if (rowParent.size() != at.size() + (length == 0 ? 2 : size_t{length} + 1)) continue;
            keepUpTo(rowParent);
            if (child < children.size() && Same({children[child].data(), children[child].size()}, rowParent)) ++child;
            node.assign(rowParent.begin(), rowParent.end());
            node.insert(node.end(), name.begin(), name.end());
            // One too big to keep stays to be read when asked for.
            if (query.ColumnInt(2) == 0) reads.Keep(node, true, query.Column(1));
        }
        if (result != SQLITE_DONE) return Fail(result);
        static const uint8_t kAboveAll = 0xFF;
        keepUpTo({&kAboveAll, 1});
    }
    return {};
}

DBError KTFile::VisitNamedOfChildren(const KTAbstractKey& path, std::span<const Bytes> children, Bytes name,
                                    const std::function<void(size_t child, Bytes data)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    const Bytes at = ContentOf(path);
    std::vector<std::vector<uint8_t>> parents(kNamedOfManyCount);
    for (size_t first = 0; first < children.size(); first += kNamedOfManyCount) {
        const size_t count = std::min(kNamedOfManyCount, children.size() - first);
        Query query(mStore->Prepare(kNamedOfMany));
        query.Bind(1, name);
        // A short last group names its last parent again for the places left.
        for (size_t i = 0; i < kNamedOfManyCount; ++i) {
            const Bytes child = children[first + std::min(i, count - 1)];
            parents[i].assign(at.begin(), at.end());
            parents[i].insert(parents[i].end(), child.begin(), child.end());
            query.Bind(int(i) + 2, {parents[i].data(), parents[i].size()});
        }
        int result;
        while ((result = query.Step()) == SQLITE_ROW) {
            const Bytes parent = query.Column(0);
            for (size_t i = 0; i < count; ++i)
                if (Same({parents[i].data(), parents[i].size()}, parent)) {
                    visit(first + i, query.Column(1));
                    break;
                }
        }
        if (result != SQLITE_DONE) return Fail(result);
    }
    return {};
}

DBError KTFile::VisitChildrenOf(const KTAbstractKey& path, std::span<const Bytes> children,
                               const std::function<void(size_t child, Bytes data)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    for (size_t first = 0; first < children.size(); first += kNamedOfManyCount) {
        const size_t count = std::min(kNamedOfManyCount, children.size() - first);
        Query query(mStore->Prepare(kChildrenOfMany));
        query.Bind(1, ContentOf(path));
        // A short last group names its last child again for the places left.
        for (size_t i = 0; i < kNamedOfManyCount; ++i)
            query.Bind(int(i) + 2, children[first + std::min(i, count - 1)]);
        int result;
        while ((result = query.Step()) == SQLITE_ROW) {
            const Bytes key = query.Column(0);
            for (size_t i = 0; i < count; ++i)
                if (Same(children[first + i], key)) {
                    visit(first + i, query.Column(1));
                    break;
                }
        }
        if (result != SQLITE_DONE) return Fail(result);
    }
    return {};
}

DBError KTFile::VisitBelowChildrenBetween(const KTAbstractKey& path, Bytes first, Bytes last,
                                          const std::function<bool(Bytes, Bytes, Bytes)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    const Bytes at = ContentOf(path);
    std::vector<uint8_t> from(at.begin(), at.end());
    from.insert(from.end(), first.begin(), first.end());
    std::vector<uint8_t> to(at.begin(), at.end());
    to.insert(to.end(), last.begin(), last.end());
    to = Successor({to.data(), to.size()});
    Query query(mStore->Prepare(kSelectBelow));
    query.Bind(1, {from.data(), from.size()});
    query.Bind(2, {to.data(), to.size()});
    const size_t skip = at.size();
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        const Bytes parent = query.Column(0);
        if (parent.size() <= skip) continue;
        if (!visit(parent.subspan(skip), query.Column(1), query.Column(2))) return {};
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::VisitGrandchildrenNamed(const KTAbstractKey& path, Bytes name,
                                       const std::function<bool(Bytes child, Bytes data)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    std::vector<uint8_t> end = Successor(ContentOf(path));
    Query query(mStore->Prepare(kGrandchildrenNamed));
    query.Bind(1, ContentOf(path));
    query.Bind(2, {end.data(), end.size()});
    query.Bind(3, name);
    const size_t skip = path.GetLength();
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        Bytes parent = query.Column(0);
        if (parent.size() <= skip) continue;
        // Only the children's own nodes: a deeper one of the same name is not.
        const Bytes child = parent.subspan(skip);
        if (child.size() != (child[0] == 0 ? 2 : size_t{child[0]} + 1)) continue;
        if (!visit(child, query.Column(1))) return {};
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::VisitChildren(const KTAbstractKey& parent, const std::function<bool(Bytes, Bytes)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    Query query(mStore->Prepare(kChildrenInOrder));
    query.Bind(1, ContentOf(parent));
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        if (!visit(query.Column(0), query.Column(1))) return {};
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::VisitChildrenInRange(const KTAbstractKey& parent, Bytes from, Bytes to,
                                    const std::function<bool(Bytes)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    Query query(mStore->Prepare(kChildrenInRange));
    query.Bind(1, ContentOf(parent));
    query.Bind(2, from);
    query.Bind(3, to);
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        if (!visit(query.Column(0))) return {};
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::VisitBelowChildren(const KTAbstractKey& path,
                                   const std::function<bool(Bytes, Bytes, Bytes)>& visit) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!mStore->serials.empty())
        if (DBError error = WriteSerials(); error.IsError()) return error;
    std::vector<uint8_t> end = Successor(ContentOf(path));
    Query query(mStore->Prepare(kBelowChildren));
    query.Bind(1, ContentOf(path));
    query.Bind(2, {end.data(), end.size()});
    const size_t skip = path.GetLength();
    int result;
    while ((result = query.Step()) == SQLITE_ROW) {
        Bytes parent = query.Column(0);
        if (parent.size() <= skip) continue;
        if (!visit(parent.subspan(skip), query.Column(1), query.Column(2))) return {};
    }
    return result == SQLITE_DONE ? DBError() : Fail(result);
}

DBError KTFile::RewriteNode(const KTAbstractKey& path, const uint8_t* data, uint32_t size) {
    if (mTransactionDepth == 0 || !IsOpen() || path.IsEmpty()) return WriteNode(path, data, size, false);
    Store& store = *mStore;
    if (const int failure = store.stagedFailure; failure != SQLITE_OK)
        return FailWith(MapResult(failure), failure);
    if (!store.serials.empty())
        if (DBError error = SettleSerialsBelow(ContentOf(path)); error.IsError()) return error;
    const PathSplit split = SplitPath(path);
    // A run is of one parent's children in key order; any other row begins a new one.
    const bool continues = store.stagedCount > 0 && Same(store.stagedParent, split.parent) &&
                           BlobLess(store.staged[store.stagedCount - 1].key, split.key);
    if (!continues || store.stagedCount >= kMaxStagedRows)
        if (DBError error = WriteStaged(); error.IsError()) return error;
    if (store.stagedCount == 0) store.stagedParent.assign(split.parent.begin(), split.parent.end());
    if (store.staged.size() <= store.stagedCount) store.staged.emplace_back();
    Store::StagedRow& row = store.staged[store.stagedCount];
    row.key.assign(split.key.begin(), split.key.end());
    if (data && size > 0)
        row.data.assign(data, data + size);
    else
        row.data.clear();
    ++store.stagedCount;
    store.reads.Wrote(ContentOf(path), true, {data, data ? size : 0});
    NoteWriteAt(path);
    return {};
}

DBError KTFile::WriteStaged() {
    if (!IsOpen()) return {};
    if (const int result = mStore->FlushStaged(); result != SQLITE_OK) return Fail(result);
    const int failure = mStore->stagedFailure;
    return failure == SQLITE_OK ? DBError() : FailWith(MapResult(failure), failure);
}

DBError KTFile::WriteNode(const KTAbstractKey& path, const uint8_t* data, uint32_t size, bool append) {
    if (!IsOpen() || path.IsEmpty()) return FailWith(DBError::kInvalidRequest);
    PathSplit split = SplitPath(path);
    bool parentThere = ParentExists(path);
    if (parentThere && !append) {
        DBError error = Upsert(split.parent, split.key, data, size);
        if (!error.IsError()) NoteWriteAt(path);
        return error;
    }
    WriteScope scope(*this);
    if (scope.GetError().IsError()) return scope.GetError();
    DBError error = parentThere ? DBError() : EnsureAncestors(path);
    if (error.IsError()) return error;
    if (append) {
        VectorBlobProxy present;
        ReadNode(path, present);
        present.Held().insert(present.Held().end(), data, data + size);
        error = Upsert(split.parent, split.key, present.GetData(), present.GetSize());
    } else {
        error = Upsert(split.parent, split.key, data, size);
    }
    if (!error.IsError()) error = scope.Commit();
    if (!error.IsError()) NoteWriteAt(path);
    return error;
}

DBError KTFile::WriteChildren(const KTAbstractKey& path, std::span<const KTChildData> children) {
    if (!IsOpen() || path.IsEmpty()) return FailWith(DBError::kInvalidRequest);
    const Bytes parent = ContentOf(path);
    const auto childPath = [&path](const KTChildData& child, KTKey<255>& full) {
        full = KTKey<255>::FromContent(path.GetContent(), path.GetLength());
        return child.key && child.key->GetLength() > 0 && full.Append(*child.key);
    };
    KTKey<255> full;
    if (children.empty()) return {};
    if (!childPath(children.front(), full)) return FailWith(DBError::kInvalidRequest);
    if (children.size() == 1)
        return WriteNode(full, static_cast<const uint8_t*>(children.front().data), children.front().length, false);
    // Only children of a node that is there go in together; otherwise each
    // is put as a node of its own, which makes what is missing.
    if (!ParentExists(full)) {
        WriteScope scope(*this);
        if (scope.GetError().IsError()) return scope.GetError();
        for (const KTChildData& child : children) {
            if (!childPath(child, full)) return FailWith(DBError::kInvalidRequest);
            if (DBError error = WriteNode(full, static_cast<const uint8_t*>(child.data), child.length, false);
                error.IsError())
                return error;
        }
        return scope.Commit();
    }
    for (const KTChildData& child : children)
        if (!childPath(child, full)) return FailWith(DBError::kInvalidRequest);
    if (DBError error = SettleSerialsBelow(parent); error.IsError()) return error;
    // One statement is all or nothing by itself; more are made so together.
    std::optional<WriteScope> scope;
    if (children.size() > kChildrenAStatement) {
        scope.emplace(*this);
        if (scope->GetError().IsError()) return scope->GetError();
    }
    for (size_t first = 0; first < children.size(); first += kChildrenAStatement) {
        const size_t count = std::min(kChildrenAStatement, children.size() - first);
        Query query(count == 1 ? mStore->Prepare(kUpsertNode) : mStore->PrepareChildWrite(count));
        query.Bind(1, parent);
        for (size_t i = 0; i < count; ++i) {
            const KTChildData& child = children[first + i];
            query.Bind(int(2 * i + 2), ContentOf(*child.key));
            query.BindData(int(2 * i + 3), static_cast<const uint8_t*>(child.data), child.length);
        }
        const int result = query.Step();
        if (result != SQLITE_DONE) {
            ForgetReads();
            return Fail(result);
        }
    }
    if (scope) {
        if (DBError error = scope->Commit(); error.IsError()) return error;
    }
    for (const KTChildData& child : children) {
        (void)childPath(child, full);
        mStore->reads.Wrote(ContentOf(full), true,
                            {static_cast<const uint8_t*>(child.data), child.data ? child.length : 0});
        NoteWriteAt(full);
    }
    return {};
}

DBError KTFile::EnsureNode(const KTAbstractKey& path) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (path.IsEmpty()) return {};
    // A node that is there (most often read before) needs no write at all.
    NullBlobProxy none;
    if (ReadNode(path, none) != 0) return {};
    WriteScope scope(*this);
    if (scope.GetError().IsError()) return scope.GetError();
    DBError error = EnsureAncestors(path);
    if (error.IsError()) return error;
    PathSplit split = SplitPath(path);
    Query query(mStore->Prepare(kInsertIfMissing));
    query.Bind(1, split.parent);
    query.Bind(2, split.key);
    int result = query.Step();
    if (result != SQLITE_DONE) {
        ForgetReads();
        return Fail(result);
    }
    bool made = sqlite3_changes(mStore->db) > 0;
    if (made) mStore->reads.Wrote(ContentOf(path), true, {});
    error = scope.Commit();
    if (!error.IsError() && made) NoteWriteAt(path);
    return error;
}

DBError KTFile::DeleteNode(const KTAbstractKey& path) {
    if (!IsOpen() || path.IsEmpty()) return FailWith(DBError::kInvalidRequest);
    WriteScope scope(*this);
    if (scope.GetError().IsError()) return scope.GetError();
    bool found = false;
    DBError error = DeleteSubtree(path, found);
    if (error.IsError()) return error;
    if (!found) return FailWith(DBError::kDataMissing);
    error = scope.Commit();
    if (!error.IsError()) NoteWriteAt(path);
    return error;
}

int32_t KTFile::StepChild(Bytes parent, Bytes from, bool forward, BlobProxy& proxy, Bytes& child) {
    if (!IsOpen()) return 0;
    if (!mStore->serials.empty() && WriteSerials().IsError()) return 0;
    auto& ahead = mStore->walk;
    bool continues = ahead.valid && ahead.modCount == mModCount && ahead.forward == forward &&
                     ahead.next > 0 && Same(ahead.parent, parent) &&
                     Same(ahead.KeyOf(ahead.rows[ahead.next - 1]), from);
    if (continues && ahead.next == ahead.rows.size() && ahead.reachedEnd) return 0;
    if (!continues || ahead.next == ahead.rows.size()) {
        if (mStore->serials.empty() && mStore->noChild.Answers(parent, from, forward, mModCount)) return 0;
        // `from` may lie in the buffer about to be refilled too.
        uint8_t fromCopy[KTAbstractKey::kMaxLength];
        const size_t fromSize = std::min(from.size(), sizeof fromCopy);
        std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(fromSize), fromCopy);
        ahead.valid = false;
        ahead.rows.clear();
        ahead.bytes.clear();
        // No group sorts below the empty string, and none reaches 0xFF.
        static const uint8_t kAboveAll = 0xFF;
        Bytes bound = from;
        if (from.empty() && !forward) bound = {&kAboveAll, 1};
        // The bound may lie in the buffer about to be refilled.
        uint8_t boundCopy[KTAbstractKey::kMaxLength];
        std::copy(bound.begin(), bound.end(), boundCopy);
        Query query(mStore->Prepare(forward ? kNextChild : kPrevChild));
        query.Bind(1, parent);
        query.Bind(2, {boundCopy, bound.size()});
        query.BindInt(3, kWalkAheadRows);
        size_t bytes = 0;
        int result = SQLITE_DONE;
        while (bytes < kWalkAheadBytes && (result = query.Step()) == SQLITE_ROW) {
            Bytes key = query.Column(0);
            Bytes value = query.Column(1);
            const auto at = static_cast<uint32_t>(ahead.bytes.size());
            ahead.bytes.insert(ahead.bytes.end(), key.begin(), key.end());
            ahead.bytes.insert(ahead.bytes.end(), value.begin(), value.end());
            ahead.rows.push_back({at, static_cast<uint32_t>(key.size()),
                                  at + static_cast<uint32_t>(key.size()),
                                  static_cast<uint32_t>(value.size())});
            bytes += value.size();
        }
        if (ahead.rows.empty()) {
            if (result == SQLITE_DONE && mStore->serials.empty()) {
                auto& none = mStore->noChild;
                none.valid = true;
                none.forward = forward;
                none.modCount = mModCount;
                none.parent.assign(parent.begin(), parent.end());
                none.from.assign(fromCopy, fromCopy + fromSize);
            }
            return 0;
        }
        ahead.valid = true;
        ahead.forward = forward;
        ahead.reachedEnd = result == SQLITE_DONE && ahead.rows.size() < static_cast<size_t>(kWalkAheadRows);
        ahead.modCount = mModCount;
        ahead.parent.assign(parent.begin(), parent.end());
        ahead.next = 0;
    }
    const Sibling& row = ahead.rows[ahead.next++];
    child = ahead.KeyOf(row);
    if (!proxy.TakesData()) return 2;
    const Bytes value = ahead.ValueOf(row);
    proxy.SetData(value.data(), static_cast<uint32_t>(value.size()));
    return 1;
}

DBError KTFile::CopyChildren(KTFile& source, const KTAbstractKey& sourceParent, const KTAbstractKey& parent,
                             const KTAbstractKey& first, const KTAbstractKey& last, int32_t mode,
                             Task* task) {
    if (!IsOpen() || !source.IsOpen()) return FailWith(DBError::kInvalidRequest);
    if (!source.mStore->serials.empty())
        if (DBError error = source.WriteSerials(); error.IsError()) return error;

    // Everything is read before anything is written, so that a copy into the
    // source's own subtree reads a fixed picture.
    std::vector<std::vector<Row>> children;
    Bytes from = ContentOf(first);
    Statement step = kFirstChildFrom;
    std::vector<uint8_t> previous;
    for (;;) {
        Row node;
        {
            Query query(source.mStore->Prepare(step));
            query.Bind(1, ContentOf(sourceParent));
            query.Bind(2, from);
            if (step == kNextChild) query.BindInt(3, 1);
            int result = query.Step();
            if (result == SQLITE_DONE) break;
            if (result != SQLITE_ROW) return source.Fail(result);
            Bytes key = query.Column(0);
            Bytes value = query.Column(1);
            node.key.assign(key.data(), key.data() + key.size());
            node.value.assign(value.data(), value.data() + value.size());
        }
        if (!last.IsEmpty() && last < KTKey<255>::FromContent(node.key.data(), node.key.size())) break;
        std::vector<Row> rows;
        node.parent.assign(sourceParent.GetContent(), sourceParent.GetContent() + sourceParent.GetLength());
        KTKey<255> below(sourceParent);
        if (!below.Append(KTKey<255>::FromContent(node.key.data(), node.key.size())))
            return source.FailWith(DBError::kFileDamaged);
        std::vector<uint8_t> end = Successor(ContentOf(below));
        previous = node.key;
        rows.push_back(std::move(node));
        Query query(source.mStore->Prepare(kSelectBelow));
        query.Bind(1, ContentOf(below));
        query.Bind(2, {end.data(), end.size()});
        int result;
        while ((result = query.Step()) == SQLITE_ROW) {
            Bytes rowParent = query.Column(0);
            Bytes key = query.Column(1);
            Bytes value = query.Column(2);
            rows.push_back({{rowParent.data(), rowParent.data() + rowParent.size()},
                            {key.data(), key.data() + key.size()},
                            {value.data(), value.data() + value.size()}});
        }
        if (result != SQLITE_DONE) return source.Fail(result);
        children.push_back(std::move(rows));
        from = {previous.data(), previous.size()};
        step = kNextChild;
    }
    if (children.empty() && !first.IsEmpty() && first == last) return FailWith(DBError::kDataMissing);

    WriteScope scope(*this);
    if (scope.GetError().IsError()) return scope.GetError();
    DBError error = EnsureNode(parent);
    size_t skip = sourceParent.GetLength();
    for (const auto& rows : children) {
        if (error.IsError()) return error;
        if (task && !task->Continue()) return DBError(Error::kUserCancel);
        if (mode == KTPosition::kCopyReplace) {
            KTKey<255> target(parent);
            target.Append(KTKey<255>::FromContent(rows.front().key.data(), rows.front().key.size()));
            bool found = false;
            error = DeleteSubtree(target, found);
        }
        for (const Row& row : rows) {
            if (error.IsError()) break;
            std::vector<uint8_t> newParent(parent.GetContent(), parent.GetContent() + parent.GetLength());
            newParent.insert(newParent.end(), row.parent.begin() + static_cast<ptrdiff_t>(skip),
                             row.parent.end());
            if (newParent.size() + row.key.size() > KTAbstractKey::kMaxLength)
                return FailWith(DBError::kInvalidRequest);
            error = Upsert({newParent.data(), newParent.size()}, {row.key.data(), row.key.size()},
                           row.value.data(), static_cast<uint32_t>(row.value.size()));
        }
    }
    if (error.IsError()) return error;
    error = scope.Commit();
    ForgetKnownParent();
    if (!error.IsError()) NoteWriteAt(parent);
    return error;
}

DBError KTFile::GenerateSerial(const KTAbstractKey& anchor, uint32_t step, uint64_t& value) {
    if (!IsOpen()) return FailWith(DBError::kInvalidRequest);
    KTKey<255> path(anchor);
    if (!path.Append(KSerNum)) return FailWith(DBError::kInvalidRequest);
    if (mTransactionDepth > 0) {
        // Counted here, written when the transaction commits.
        Store::PendingSerial* serial = mStore->FindSerial(ContentOf(path));
        uint64_t next = step;
        if (serial) {
            next += serial->Value();
        } else {
            uint8_t bytes[4]{};
            BufferBlobProxy proxy(bytes, sizeof bytes);
            if (ReadNode(path, proxy) == 1 && proxy.GetFullSize() != sizeof bytes)
                return FailWith(DBError::kFileDamaged);
            next += uint64_t{bytes[0]} << 24 | uint64_t{bytes[1]} << 16 | uint64_t{bytes[2]} << 8 | bytes[3];
        }
        if (step == 0 || next > 0xFFFFFFFFu) return FailWith(DBError::kInvalidRequest);
        KeepSerialsForRollback();
        serial = mStore->FindSerial(ContentOf(path));
        if (!serial) serial = &mStore->serials.emplace_back(Store::PendingSerial{path});
        serial->SetValue(static_cast<uint32_t>(next));
        NoteWriteAt(path);
        value = next;
        return {};
    }
    // One write, all or nothing of its own: nothing to roll back around it.
    uint8_t bytes[4]{};
    BufferBlobProxy proxy(bytes, sizeof bytes);
    if (ReadNode(path, proxy) == 1 && proxy.GetFullSize() != sizeof bytes)
        return FailWith(DBError::kFileDamaged);
    uint64_t next =
        (uint64_t{bytes[0]} << 24 | uint64_t{bytes[1]} << 16 | uint64_t{bytes[2]} << 8 | bytes[3]) + step;
    if (step == 0 || next > 0xFFFFFFFFu) return FailWith(DBError::kInvalidRequest);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(next >> (24 - 8 * i));
    DBError error = WriteNode(path, bytes, sizeof bytes, false);
    if (!error.IsError()) value = next;
    return error;
}

void KTFile::TakeBackSerial(const KTAbstractKey& anchor, uint32_t step, uint64_t value) {
    if (!IsOpen() || mTransactionDepth == 0 || value < step) return;
    KTKey<255> path(anchor);
    if (!path.Append(KSerNum)) return;
    Store::PendingSerial* serial = mStore->FindSerial(ContentOf(path));
    if (serial && serial->Value() == value) serial->SetValue(static_cast<uint32_t>(value - step));
}

void KTFile::KeepSerialsForRollback() {
    // The outermost transaction's roll-back forgets them all: only nested
    // levels keep what they found.
    if (mTransactionDepth < 2) return;
    auto& before = mStore->serialsBefore;
    if (before.empty() || before.back().first < mTransactionDepth)
        before.emplace_back(mTransactionDepth, mStore->serials);
}

DBError KTFile::WriteSerials() {
    if (!IsOpen()) return {};
    for (Store::PendingSerial& serial : mStore->serials) {
        if (!serial.dirty) continue;
        if (!ParentExists(serial.path))
            if (DBError error = EnsureAncestors(serial.path); error.IsError()) return error;
        const PathSplit split = SplitPath(serial.path);
        Query query(mStore->Prepare(kUpsertNode));
        query.Bind(1, split.parent);
        query.Bind(2, split.key);
        query.BindData(3, serial.bytes, sizeof serial.bytes);
        if (const int result = query.Step(); result != SQLITE_DONE) {
            ForgetReads();
            return Fail(result);
        }
        mStore->reads.Wrote(ContentOf(serial.path), true, {serial.bytes, sizeof serial.bytes});
        serial.dirty = false;
    }
    return {};
}

DBError KTFile::SettleSerialsBelow(Bytes path) {
    auto& serials = mStore->serials;
    const auto below = [path](const Store::PendingSerial& serial) {
        return serial.path.GetLength() >= path.size() &&
               std::memcmp(serial.path.GetContent(), path.data(), path.size()) == 0;
    };
    if (std::ranges::none_of(serials, below)) return {};
    // Written first, they are what a roll-back of the write coming finds.
    if (DBError error = WriteSerials(); error.IsError()) return error;
    KeepSerialsForRollback();
    std::erase_if(serials, below);
    return {};
}

void KTFile::ForgetSerials() {
    if (!mStore) return;
    mStore->serials.clear();
    mStore->serialsBefore.clear();
}


// ---- Hosted files -----------------------------------------------------------

namespace {

// Rows of a hosted file go to the host this many to a statement.
constexpr size_t kHostedRowsAStatement = 500;

constexpr const char* kHostedSchema[] = {
    "CREATE TABLE kt(key bytea PRIMARY KEY, value bytea)",
    "CREATE TABLE ovhosted(name text PRIMARY KEY, value bigint NOT NULL)",
    // Notices between clients. Whether the owner's role sent one is settled
    // by the server as it is sent, so that it holds after the sender has
    // gone (a request sent by psql -c, say); a client cannot say so itself.
    "CREATE TABLE ovnotices(id bigserial PRIMARY KEY, payload text NOT NULL, "
    "from_host boolean NOT NULL DEFAULT false, sent timestamptz NOT NULL DEFAULT now())",
    "CREATE FUNCTION ovnotice_sent() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
    "NEW.from_host := session_user = (SELECT pg_get_userbyid(datdba) FROM pg_database "
    "WHERE datname = current_database()); NEW.sent := now(); "
    "PERFORM pg_notify(current_database(), '#' || NEW.id); RETURN NEW; END $$",
    "CREATE TRIGGER ovnotice_sent BEFORE INSERT ON ovnotices FOR EACH ROW EXECUTE FUNCTION ovnotice_sent()",
    "GRANT SELECT, INSERT ON ovnotices TO PUBLIC", "GRANT USAGE ON SEQUENCE ovnotices_id_seq TO PUBLIC"};

// What each role may change is the server's to enforce, not the clients':
// a client of the same role could write the tables with any other program.
// The owner of the database (and a superuser) may change everything; a role
// named in ovaccess with 1 may change records (the keys below KRecords, whose
// full path starts [1][122]) and raise the count of commits; every other role
// that may connect only reads. The checks run in triggers, which a role that
// does not own the tables cannot turn off.
constexpr const char* kHostedRights[] = {
    "CREATE TABLE ovaccess(role name PRIMARY KEY, rights int NOT NULL CHECK (rights BETWEEN 0 AND 2))",
    "CREATE FUNCTION ov_rights() RETURNS int LANGUAGE sql STABLE SECURITY DEFINER "
    "SET search_path = pg_catalog, public, pg_temp AS $$ "
    "SELECT CASE WHEN session_user = (SELECT pg_get_userbyid(datdba) FROM pg_database "
    "WHERE datname = current_database()) OR (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) "
    "THEN 2 ELSE coalesce((SELECT max(rights) FROM public.ovaccess WHERE role = session_user), 0) END $$",
    "CREATE FUNCTION ov_check_kt() RETURNS trigger LANGUAGE plpgsql "
    "SET search_path = pg_catalog, public, pg_temp AS $$ "
    "DECLARE rights int := ov_rights(); records bytea := '\\x017a'; "
    "BEGIN "
    "IF rights >= 2 THEN RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; END IF; "
    "IF rights = 1 AND (TG_OP = 'INSERT' OR substring(OLD.key FROM 1 FOR 2) = records) "
    "AND (TG_OP = 'DELETE' OR substring(NEW.key FROM 1 FOR 2) = records) THEN "
    "RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; END IF; "
    "RAISE EXCEPTION 'role % may not change this part of the file', session_user "
    "USING ERRCODE = 'insufficient_privilege'; "
    "END $$",
    "CREATE FUNCTION ov_check_hosted() RETURNS trigger LANGUAGE plpgsql "
    "SET search_path = pg_catalog, public, pg_temp AS $$ "
    "BEGIN "
    "IF ov_rights() >= 2 THEN RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; END IF; "
    "IF ov_rights() = 1 AND TG_OP = 'UPDATE' AND OLD.name = 'revision' AND NEW.name = 'revision' "
    "AND NEW.value = OLD.value + 1 THEN RETURN NEW; END IF; "
    "RAISE EXCEPTION 'role % may not change the file''s marks', session_user "
    "USING ERRCODE = 'insufficient_privilege'; "
    "END $$",
    "CREATE TRIGGER ov_check BEFORE INSERT OR UPDATE OR DELETE ON kt FOR EACH ROW EXECUTE FUNCTION "
    "ov_check_kt()",
    "CREATE TRIGGER ov_check BEFORE INSERT OR UPDATE OR DELETE ON ovhosted FOR EACH ROW "
    "EXECUTE FUNCTION ov_check_hosted()",
    "REVOKE ALL ON kt, ovhosted, ovaccess FROM PUBLIC",
    "GRANT SELECT ON kt, ovhosted, ovaccess TO PUBLIC",
    "GRANT INSERT, UPDATE, DELETE ON kt TO PUBLIC",
    "GRANT UPDATE ON ovhosted TO PUBLIC"};

// Every write of the mirror is noted for the host by these triggers.
constexpr const char* kHostedTriggers =
    "CREATE TEMP TRIGGER kt_hosted_insert AFTER INSERT ON main.kt BEGIN "
    "SELECT kt_changed(NEW.parent, NEW.key, NEW.value, 1, NULL, 0); END;"
    "CREATE TEMP TRIGGER kt_hosted_update AFTER UPDATE ON main.kt BEGIN "
    "SELECT kt_changed(OLD.parent, OLD.key, NULL, 0, OLD.value, 1) "
    "WHERE OLD.parent IS NOT NEW.parent OR OLD.key IS NOT NEW.key; "
    "SELECT kt_changed(NEW.parent, NEW.key, NEW.value, 1, OLD.value, 1); END;"
    "CREATE TEMP TRIGGER kt_hosted_delete AFTER DELETE ON main.kt BEGIN "
    "SELECT kt_changed(OLD.parent, OLD.key, NULL, 0, OLD.value, 1); END;";

std::string BlobText(sqlite3_value* value) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_value_bytes(value))) : std::string();
}

void NoteHostedChange(sqlite3_context* context, int, sqlite3_value** args) {
    auto* link = static_cast<HostedLink*>(sqlite3_user_data(context));
    sqlite3_result_null(context);
    if (link->loading) return;
    const auto [entry, first] = link->pending.try_emplace(BlobText(args[0]) + BlobText(args[1]));
    HostedLink::Change& change = entry->second;
    // The first write of a node since the last commit saw what the host held.
    if (first) {
        change.wasPresent = sqlite3_value_int(args[5]) != 0;
        change.wasNull = sqlite3_value_type(args[4]) == SQLITE_NULL;
        change.was = change.wasNull ? std::string() : BlobText(args[4]);
    }
    change.present = sqlite3_value_int(args[3]) != 0;
    change.null = sqlite3_value_type(args[2]) == SQLITE_NULL;
    change.value = change.null ? std::string() : BlobText(args[2]);
}

DBError ReadHostRevision(HostConnection& connection, int64_t& revision) {
    DBError error = connection.Exec("SELECT value FROM ovhosted WHERE name = 'revision'");
    if (error.IsError()) return error;
    if (connection.GetRows() != 1) return DBError(DBError::kFileDamaged);
    const std::string_view text = connection.GetValue(0, 0);
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), revision);
    return failure == std::errc() ? DBError() : DBError(DBError::kFileDamaged);
}

/// What the connection's role may change in the hosted file, and whether it
/// owns the file there (the owner, or a superuser, says who may connect). A
/// file hosted before the host kept rights answers by the role's table
/// privileges.
DBError ReadHostRights(HostConnection& connection, int& rights) {
    constexpr const char* kOwner =
        "(SELECT d.datdba = r.oid OR r.rolsuper FROM pg_database d, pg_roles r "
        "WHERE d.datname = current_database() AND r.rolname = session_user)";
    DBError error = connection.Exec((std::string("SELECT ov_rights(), ") + kOwner).c_str());
    if (!error.IsError() && connection.GetRows() == 1) {
        const std::string_view text = connection.GetValue(0, 0);
        rights = text == "2" ? kHostMayChangeAll : text == "1" ? kHostMayChangeRecords : kHostMayRead;
        connection.NoteOwnsDatabase(connection.GetValue(0, 1) == "t");
        return {};
    }
    // Undefined function.
    if (connection.GetState() != "42883") return error.IsError() ? error : DBError(DBError::kFileDamaged);
    error = connection.Exec((std::string("SELECT has_table_privilege('kt', 'INSERT') AND "
                                         "has_table_privilege('kt', 'UPDATE') AND has_table_privilege('kt', 'DELETE') "
                                         "AND has_table_privilege('ovhosted', 'UPDATE'), ") +
                             kOwner)
                                .c_str());
    if (error.IsError()) return error;
    rights = connection.GetValue(0, 0) == "t" ? kHostMayChangeAll : kHostMayRead;
    connection.NoteOwnsDatabase(connection.GetValue(0, 1) == "t");
    return {};
}

/// Writes rows (full path content, value or none) in statements of many rows.
DBError UpsertHostedRows(HostConnection& connection, std::span<const std::pair<std::string, const std::string*>> rows) {
    for (size_t start = 0; start < rows.size(); start += kHostedRowsAStatement) {
        const size_t count = std::min(kHostedRowsAStatement, rows.size() - start);
        std::string sql = "INSERT INTO kt(key, value) VALUES ";
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (size_t i = 0; i < count; ++i) {
            const auto& [key, value] = rows[start + i];
            sql += (i ? ",($" : "($") + std::to_string(2 * i + 1) + ", $" + std::to_string(2 * i + 2) + ")";
            values.push_back(key.data());
            lengths.push_back(static_cast<int>(key.size()));
            values.push_back(value ? value->data() : nullptr);
            lengths.push_back(value ? static_cast<int>(value->size()) : 0);
        }
        sql += " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value";
        if (DBError error = connection.Exec(sql.c_str(), values, lengths, true); error.IsError()) return error;
    }
    return {};
}

/// Runs one statement over rows of bytea columns given as VALUES tuples
/// (`head` VALUES ... `tail`); kHostChangedMeanwhile unless it touched every row.
DBError WriteCheckedRows(HostConnection& connection, const char* head, const char* tail,
                         std::span<const std::vector<const std::string*>> rows) {
    for (size_t start = 0; start < rows.size(); start += kHostedRowsAStatement) {
        const size_t count = std::min(kHostedRowsAStatement, rows.size() - start);
        std::string sql = head;
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (size_t i = 0; i < count; ++i) {
            sql += i ? ",(" : "(";
            const std::vector<const std::string*>& row = rows[start + i];
            for (size_t column = 0; column < row.size(); ++column) {
                sql += (column ? ", $" : "$") + std::to_string(values.size() + 1) + "::bytea";
                values.push_back(row[column] ? row[column]->data() : nullptr);
                lengths.push_back(row[column] ? static_cast<int>(row[column]->size()) : 0);
            }
            sql += ")";
        }
        sql += tail;
        if (DBError error = connection.Exec(sql.c_str(), values, lengths, true); error.IsError())
            return error;
        if (connection.GetAffectedRows() != static_cast<int64_t>(count))
            return DBError(kHostChangedMeanwhile);
    }
    return {};
}

/// Writes what a commit of the mirror changed to the host: all of it in one
/// transaction of the server's, or nothing and a roll-back of the commit.
/// Each node is written only where the host still holds what this client
/// read of it: a node another client changed meanwhile refuses the commit
/// (kHostChangedMeanwhile), so that the other client's change is never
/// overwritten unseen.
int PushHostedChanges(void* data) {
    auto* link = static_cast<HostedLink*>(data);
    if (link->loading || link->pending.empty()) return 0;
    HostConnection& connection = link->connection;
    std::vector<std::vector<const std::string*>> updates, inserts, deletes;
    for (const auto& [key, change] : link->pending) {
        const std::string* value = change.null ? nullptr : &change.value;
        const std::string* was = change.wasNull ? nullptr : &change.was;
        if (change.present && change.wasPresent)
            updates.push_back({&key, was, value});
        else if (change.present)
            inserts.push_back({&key, value});
        else if (change.wasPresent)
            deletes.push_back({&key, was});
    }
    DBError error = connection.Exec("BEGIN");
    if (!error.IsError())
        error = WriteCheckedRows(
            connection, "DELETE FROM kt USING (VALUES ",
            ") AS v(key, was) WHERE kt.key = v.key AND kt.value IS NOT DISTINCT FROM v.was", deletes);
    if (!error.IsError())
        error = WriteCheckedRows(
            connection, "UPDATE kt SET value = v.value FROM (VALUES ",
            ") AS v(key, was, value) WHERE kt.key = v.key AND kt.value IS NOT DISTINCT FROM v.was", updates);
    if (!error.IsError())
        error = WriteCheckedRows(connection, "INSERT INTO kt(key, value) VALUES ",
                                 " ON CONFLICT (key) DO NOTHING", inserts);
    int64_t revision = 0;
    if (!error.IsError())
        error = connection.Exec("UPDATE ovhosted SET value = value + 1 WHERE name = 'revision' RETURNING value");
    if (!error.IsError()) {
        const std::string_view text = connection.GetValue(0, 0);
        std::from_chars(text.data(), text.data() + text.size(), revision);
        // The other clients read the host again on their next look.
        const std::string payload = "0\t\t" + std::to_string(revision) + "\t";
        const char* values[] = {link->channel.c_str(), payload.c_str()};
        error = connection.Exec("SELECT pg_notify($1, $2)", values);
    }
    if (!error.IsError()) error = connection.Exec("COMMIT");
    if (error.IsError()) {
        (void)connection.Exec("ROLLBACK");
        link->pushError = error;
        // What the host holds now is read before the next transaction.
        if (error.GetError() == kHostChangedMeanwhile) link->stale = true;
        return 1;
    }
    if (revision != link->revision + 1) link->stale = true;
    link->revision = revision;
    link->pending.clear();
    link->pushError = {};
    return 0;
}

void DropHostedChanges(void* data) {
    static_cast<HostedLink*>(data)->pending.clear();
}

} // namespace

bool KTFile::IsHosted() const {
    return IsOpen() && mStore->hosted;
}

int KTFile::GetHostRights() const {
    return IsHosted() ? mStore->hosted->rights : kHostMayChangeAll;
}

HostConnection* KTFile::GetHostConnection() {
    return IsHosted() ? &mStore->hosted->connection : nullptr;
}

std::string KTFile::GetHostChannel() const {
    return IsHosted() ? mStore->hosted->channel : std::string();
}

DBError KTFile::OpenHosted(const UniversalPath& path, const HostLogon& logon, const std::string& sessionName) {
    if (IsOpen()) return FailWith(DBError::kInvalidRequest);
    mPath = path;
    mTemporary = false;
    auto link = std::make_unique<HostedLink>();
    if (!SplitHostedPath(path, link->host, link->name)) return FailWith(DBError::kInvalidRequest);
    link->channel = link->name;
    DBError error = link->connection.Connect(link->host, link->name, logon, sessionName);
    if (error.IsError()) {
        error.AttachFileName(path.GetName());
        return error;
    }
    // A database without the marker, or of another layout, is none of ours.
    error = link->connection.Exec("SELECT value FROM ovhosted WHERE name = 'format'");
    // A role the host lets connect but not read is told so, not that the file is damaged.
    if (error.GetError() == DBError::kAccessDenied) return FailWith(DBError::kAccessDenied);
    if (error.IsError() || link->connection.GetRows() != 1 ||
        link->connection.GetValue(0, 0) != std::to_string(kFormatVersion))
        return FailWith(DBError::kFileDamaged);
    if (error = ReadHostRights(link->connection, link->rights); error.IsError())
        return FailWith(error.GetError());
    const std::string listen = "LISTEN " + link->connection.QuoteIdentifier(link->channel);
    if (error = link->connection.Exec(listen.c_str()); error.IsError()) return FailWith(error.GetError());

    error = OpenStore(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Marked as ours like a file on disk, so that a backup of it opens as one.
    if (!error.IsError()) error = Execute(("PRAGMA application_id=" + std::to_string(kApplicationId) + ";").c_str());
    if (!error.IsError()) error = Execute(kSchema);
    if (!error.IsError())
        error = Execute(("INSERT INTO ktmeta(name, value) VALUES('format', " + std::to_string(kFormatVersion) + ")")
                            .c_str());
    if (!error.IsError()) {
        const int result = sqlite3_create_function_v2(mStore->db, "kt_changed", 6, SQLITE_UTF8, link.get(),
                                                      &NoteHostedChange, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) error = Fail(result);
    }
    if (!error.IsError()) error = Execute(kHostedTriggers);
    if (!error.IsError()) {
        sqlite3_commit_hook(mStore->db, &PushHostedChanges, link.get());
        sqlite3_rollback_hook(mStore->db, &DropHostedChanges, link.get());
        mStore->hosted = std::move(link);
        error = LoadHosted();
    }
    // A role that may only read has the file read-only: nothing typed is
    // taken in only to be refused at the commit.
    if (!error.IsError() && mStore->hosted->rights == kHostMayRead) mStore->readOnly = 1;
    if (!error.IsError() && GetFormatVersion() < kCurrentFileVersion) error = FailWith(DBError::kNeedsConversion);
    if (error.IsError()) {
        if (mStore) mStore->Close();
        mStore.reset();
    }
    return error;
}

DBError KTFile::LoadHosted() {
    HostedLink& link = *mStore->hosted;
    HostConnection& connection = link.connection;
    // The rows and the count of commits of one moment of the host.
    DBError error = connection.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    int64_t revision = 0;
    if (!error.IsError()) error = ReadHostRevision(connection, revision);
    if (!error.IsError()) error = connection.Exec("SELECT key, value FROM kt", {}, {}, false, true);
    if (error.IsError()) {
        (void)connection.Exec("ROLLBACK");
        return FailWith(error.GetError());
    }
    link.loading = true;
    error = Execute("BEGIN; DELETE FROM kt;");
    for (int row = 0; row < connection.GetRows() && !error.IsError(); ++row) {
        const std::string_view full = connection.GetValue(row, 0);
        if (full.empty() || full.size() > KTAbstractKey::kMaxLength) {
            error = FailWith(DBError::kFileDamaged);
            break;
        }
        const auto path = KTKey<255>::FromContent(reinterpret_cast<const uint8_t*>(full.data()),
                                                  static_cast<uint8_t>(full.size()));
        const PathSplit split = SplitPath(path);
        const std::string_view value = connection.GetValue(row, 1);
        Query insert(mStore->Prepare(kUpsertNode));
        insert.Bind(1, split.parent);
        insert.Bind(2, split.key);
        if (connection.IsNull(row, 1))
            insert.BindData(3, nullptr, 0);
        else
            insert.BindData(3, reinterpret_cast<const uint8_t*>(value.data()), static_cast<uint32_t>(value.size()));
        const int result = insert.Step();
        if (result != SQLITE_DONE) error = Fail(result);
    }
    error.Set(Execute(error.IsError() ? "ROLLBACK" : "COMMIT"));
    link.loading = false;
    (void)connection.Exec("COMMIT");
    if (!error.IsError()) {
        link.revision = revision;
        link.stale = false;
    }
    link.pending.clear();
    ForgetKnownParent();
    ForgetReads();
    NoteWrite();
    return error;
}

DBError KTFile::Refresh() {
    if (!IsHosted() || mTransactionDepth > 0) return {};
    HostedLink& link = *mStore->hosted;
    int64_t revision = 0;
    if (DBError error = ReadHostRevision(link.connection, revision); error.IsError()) return FailWith(error.GetError());
    if (revision == link.revision && !link.stale) return {};
    return LoadHosted();
}

void KTFile::ResyncHostedChanges() {
    if (!IsHosted()) return;
    for (auto& [full, change] : mStore->hosted->pending) {
        const auto path = KTKey<255>::FromContent(reinterpret_cast<const uint8_t*>(full.data()),
                                                  static_cast<uint8_t>(full.size()));
        const PathSplit split = SplitPath(path);
        Query query(mStore->Prepare(kSelectNode));
        query.Bind(1, split.parent);
        query.Bind(2, split.key);
        const int result = query.Step();
        change.present = result == SQLITE_ROW;
        change.null = !change.present || sqlite3_column_type(mStore->statements[kSelectNode], 0) == SQLITE_NULL;
        const Bytes value = change.null ? Bytes() : query.Column(0);
        change.value.assign(reinterpret_cast<const char*>(value.data()), value.size());
    }
}

DBError KTFile::ReadHostNotices(std::vector<HostNotice>& notices) {
    notices.clear();
    if (!IsHosted()) return {};
    HostedLink& link = *mStore->hosted;
    PGconn* connection = link.connection.Get();
    if (!PQconsumeInput(connection)) return FailWith(DBError::kFileIOError);
    std::vector<std::pair<int, std::string>> received;
    while (PGnotify* notify = PQnotifies(connection)) {
        if (notify->be_pid != PQbackendPID(connection) && notify->relname && link.channel == notify->relname)
            received.emplace_back(notify->be_pid, notify->extra ? notify->extra : "");
        PQfreemem(notify);
    }
    for (const auto& [pid, payload] : received) {
        HostNotice notice;
        if (payload.starts_with('#')) {
            // A notice kept by the host, with what the host found of its sender.
            int64_t id = 0;
            const auto [end, failure] =
                std::from_chars(payload.data() + 1, payload.data() + payload.size(), id);
            // Each is read once: a repeat of an old number is no new notice.
            if (failure != std::errc() || end != payload.data() + payload.size() || id <= link.lastNotice)
                continue;
            const std::string number = std::to_string(id);
            const char* values[] = {number.c_str()};
            if (link.connection.Exec("SELECT payload, from_host FROM ovnotices WHERE id = $1::bigint", values)
                    .IsError() ||
                link.connection.GetRows() != 1 || !notice.FromPayload(link.connection.GetValue(0, 0)))
                continue;
            notice.fromHost = link.connection.GetValue(0, 1) == "t";
            link.lastNotice = id;
            notices.push_back(std::move(notice));
            continue;
        }
        if (!notice.FromPayload(payload)) continue;
        if (notice.kind == HostNotice::kCommitted) {
            link.stale = true;
            continue;
        }
        // A notice sent straight to the channel: only the owner's connections
        // speak for the host, asked while the sender is still connected.
        const std::string backend = std::to_string(pid);
        const char* values[] = {backend.c_str()};
        if (!link.connection
                 .Exec("SELECT a.usename = pg_get_userbyid(d.datdba) FROM pg_stat_activity a, pg_database d "
                       "WHERE a.pid = $1::int AND d.datname = current_database()",
                       values)
                 .IsError())
            notice.fromHost = link.connection.GetRows() == 1 && link.connection.GetValue(0, 0) == "t";
        notices.push_back(std::move(notice));
    }
    return {};
}

bool KTFile::HasHostChanges() const {
    return IsHosted() && mStore->hosted->stale;
}

DBError KTFile::SendHostNotice(const HostNotice& notice) {
    if (!IsHosted()) return FailWith(DBError::kInvalidRequest);
    HostedLink& link = *mStore->hosted;
    const std::string payload = notice.ToPayload();
    // Kept by the host, which notes whether the owner's role sent it.
    const char* kept[] = {payload.c_str()};
    DBError error = link.connection.Exec("INSERT INTO ovnotices(payload) VALUES ($1)", kept);
    // A file hosted before the host kept notices: straight to the channel.
    if (error.IsError() && link.connection.GetState() == "42P01") {
        const char* values[] = {link.channel.c_str(), payload.c_str()};
        error = link.connection.Exec("SELECT pg_notify($1, $2)", values);
    }
    return error;
}

DBError KTFile::GetHostGuests(std::vector<std::string>& guests) {
    guests.clear();
    if (!IsHosted()) return FailWith(DBError::kInvalidRequest);
    HostConnection& connection = mStore->hosted->connection;
    DBError error = connection.Exec(
        "SELECT application_name FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid() AND backend_type = 'client backend' ORDER BY backend_start");
    if (error.IsError()) return error;
    for (int row = 0; row < connection.GetRows(); ++row) {
        std::string name(connection.GetValue(row, 0).substr(0, 63));
        std::replace_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
        guests.push_back(std::move(name));
    }
    return {};
}

DBError KTFile::HostInto(const HostAddress& host, const std::string& name, const HostLogon& logon,
                         const std::string& sessionName,
                         std::span<const std::pair<std::string, int>> roleRights) {
    if (!IsOpen() || mTransactionDepth > 0 || !IsAcceptableHostedName(name)) return FailWith(DBError::kInvalidRequest);
    if (DBError error = WriteStaged(); error.IsError()) return error;
    HostConnection server;
    if (DBError error = server.Connect(host, "postgres", logon, sessionName); error.IsError()) return error;
    const std::string database = server.QuoteIdentifier(name);
    if (database.empty()) return FailWith(DBError::kInvalidRequest);
    if (DBError error = server.Exec(("CREATE DATABASE " + database).c_str()); error.IsError()) return error;
    const auto fill = [&]() -> DBError {
        // The mark lets a listing find the hosted files without visiting each database.
        std::string comment = "COMMENT ON DATABASE " + database + " IS '";
        comment += kHostedFileMark;
        comment += "'";
        if (DBError error = server.Exec(comment.c_str()); error.IsError()) return error;
        HostConnection connection;
        if (DBError error = connection.Connect(host, name, logon, sessionName); error.IsError()) return error;
        DBError error = connection.Exec("BEGIN");
        for (const char* statement : kHostedSchema)
            if (!error.IsError()) error = connection.Exec(statement);
        for (const char* statement : kHostedRights)
            if (!error.IsError()) error = connection.Exec(statement);
        for (const auto& [role, rights] : roleRights) {
            if (error.IsError()) break;
            const std::string value = std::to_string(rights);
            const char* values[] = {role.c_str(), value.c_str()};
            error = connection.Exec("INSERT INTO ovaccess(role, rights) VALUES ($1, $2::int) "
                                    "ON CONFLICT (role) DO UPDATE SET rights = EXCLUDED.rights",
                                    values);
        }
        const std::string format = std::to_string(GetStoreFormat());
        const char* formatValue[] = {format.c_str()};
        if (!error.IsError())
            error = connection.Exec(
                "INSERT INTO ovhosted(name, value) VALUES('format', $1::bigint), ('revision', 1)", formatValue);
        // The committed rows, one read of the file.
        std::vector<std::pair<std::string, std::string>> rows;
        std::vector<bool> nulls;
        {
            sqlite3_stmt* statement = nullptr;
            int result = sqlite3_prepare_v2(mStore->db, "SELECT parent, key, value FROM kt", -1, &statement, nullptr);
            while ((result == SQLITE_OK || result == SQLITE_ROW) && (result = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto column = [&](int index) {
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
                    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, index)))
                                 : std::string();
                };
                rows.emplace_back(column(0) + column(1), column(2));
                nulls.push_back(sqlite3_column_type(statement, 2) == SQLITE_NULL);
            }
            sqlite3_finalize(statement);
            if (result != SQLITE_DONE && !error.IsError()) error = FailWith(MapResult(result), result);
        }
        std::vector<std::pair<std::string, const std::string*>> upserts;
        upserts.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            upserts.emplace_back(rows[i].first, nulls[i] ? nullptr : &rows[i].second);
        if (!error.IsError()) error = UpsertHostedRows(connection, upserts);
        if (!error.IsError()) error = connection.Exec("COMMIT");
        return error;
    };
    DBError error = fill();
    if (error.IsError()) {
        // A half-made hosted file is not left on the host.
        DBError dropped = server.Exec(("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)").c_str());
        (void)dropped;
    }
    return error;
}

} // namespace Quarn
