#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Quarn {

class BlobProxy;
class HostConnection;
class KTPosition;
struct HostAddress;
struct HostLogon;
struct HostNotice;
class Task;

/// One child's own key (one group) and data, for writes of many children at once.
struct KTChildData {
    const KTAbstractKey* key;
    const void* data;
    uint32_t length;
};

/// The key tree of one database file: one SQLite database with one ordered
/// table of nodes. A write outside a transaction is committed at once;
/// transactions nest. Committed writes survive a crash at any moment (WAL
/// journal, full sync), and an interrupted write never leaves a file that
/// will not open.
///
/// Nodes once read are kept in memory (every query outside a transaction pays
/// for a read transaction of its own, which costs more than the read); a
/// write keeps what it wrote in their place, a roll-back forgets them all.
/// The file is open once in the process, so its own writes are the only ones
/// the kept nodes have to follow.
class KTFile : public RefCountedObj {
public:
    /// File type numbers as positions report them.
    enum : int32_t { kTypeNone = 0, kTypeRemote = 3, kTypeLocal = 5 };
    /// The storage layout this build writes and reads (the ktmeta row "format").
    /// 1: a record's values each a node below the record's; 2: a record's
    /// values packed into its own node (DBPackedRecord).
    static constexpr int32_t kFormatVersion = 2;
    /// The database format version of the files' contents: two bytes stored
    /// big-endian under KStatus + KVersion. Files below this version are of an
    /// older format and must be converted; a tree without the node is current.
    static constexpr uint16_t kCurrentFileVersion = 1208;

    KTFile();
    ~KTFile() override;
    KTFile(const KTFile&) = delete;
    KTFile& operator=(const KTFile&) = delete;

    /// A free name in the folder of `path`, hidden and unlike any the user
    /// gives: where a file is built before it is moved to `path` when complete.
    static UniversalPath MakeBuildingPath(const UniversalPath& path);
    /// Moves a closed file into place under a new name in the same folder and
    /// makes the new name durable; refuses (kFileExists) when a file is there.
    static DBError MoveIntoPlace(const UniversalPath& from, const UniversalPath& to);
    /// Removes a closed file and the journal files beside it.
    static void Remove(const UniversalPath& path);

    /// Makes a new, empty file; refuses a path where a file already is.
    DBError Create(const UniversalPath& path);
    /// Opens a file made by Create. A file of an older storage layout is
    /// brought to the current one first when the file knows its layout
    /// (UpgradesLayout): a copy is upgraded beside it and moved into its place
    /// only when complete, so a failed upgrade leaves the file as it was; a
    /// file that may not be written is upgraded into a copy in memory that
    /// opens read-only. A file whose contents are of an older format
    /// version is refused with kNeedsConversion (unless the caller reads it to
    /// convert it: acceptOlderFormat), anything not ours with kFileDamaged; both
    /// are left exactly as they were. Writes committed but still in the log
    /// beside the file count, as SQLite reads them.
    /// With `readOnly` the file is only read, as one that may not be written
    /// is: nothing is written into it or beside it.
    DBError Open(const UniversalPath& path, bool acceptOlderFormat = false, bool readOnly = false);
    /// Writes the file's committed contents, through SQLite's online backup,
    /// into a new file at `to`, which must not exist (kFileExists); the new
    /// file stands on its own, with no journal beside it.
    DBError BackupInto(const UniversalPath& to);
    /// Writes a copy of the file's committed contents to `to` through SQLite's
    /// online backup. The copy is built beside `to` under another name and
    /// moved into place only when complete, replacing a file that is there,
    /// so that a failure leaves no half-made copy. kFileExists for the file
    /// itself; kInvalidRequest for a file in memory or while a transaction is
    /// open.
    /// Work done on a copy while it is still under its building name, opened
    /// as a key tree of its own; an error abandons the copy.
    using CopyFinish = std::function<DBError(KTFile& copy)>;
    DBError SaveCopy(const UniversalPath& to, const CopyFinish& finish = {});
    /// The same through SQLite's VACUUM INTO: the copy holds the committed
    /// contents without the free pages, so it is never larger than the file.
    /// After `finish` the copy is compacted once more, so that what `finish`
    /// removed takes no room either.
    DBError SaveCompactedCopy(const UniversalPath& to, const CopyFinish& finish = {});
    /// An empty tree in memory that is never saved.
    DBError CreateTemporary();
    /// Ends the file's work; an open transaction is rolled back.
    DBError Close();

    bool IsOpen() const;

    /// Bounds the pages the file keeps in memory, and the pages its
    /// write-ahead log holds before they are saved into the file, to the
    /// kilobytes given (the engine's cache size, HCacheMgr).
    DBError ApplyCacheSize(uint32_t kilobytes);
    /// When the oldest commit still waiting in the log was made, on the
    /// program's clock; 0 when the file itself holds every commit.
    int64_t GetUnsavedSince() const;
    /// Saves the pages of the log into the file and empties the log. Nothing
    /// while another process still reads from the log (it waits for the next
    /// time); kInvalidRequest inside a transaction.
    DBError SaveLog();
    /// True for a file the process may only read: its permissions, or those of
    /// its folder (where the log beside it is written), forbid writing. Such a
    /// file opens read-only.
    bool IsReadOnly() const;
    /// The storage layout of the open file (the ktmeta row "format"); 0 when
    /// it cannot be read.
    int32_t GetStoreFormat() const;
    bool IsTemporary() const { return mTemporary; }
    int32_t GetType() const { return IsOpen() ? (IsHosted() ? kTypeRemote : kTypeLocal) : kTypeNone; }
    /// Whether the open file is a hosted one (OpenHosted).
    bool IsHosted() const;
    /// What the role the hosted file was opened with may change there
    /// (kHostMayRead...); kHostMayChangeAll for any other file.
    int GetHostRights() const;

    /// Opens the hosted file an "ovnet:" path names: its tree is read into
    /// memory, and every commit there (a transaction's, or a write's outside
    /// one) is written to the host in one transaction of the server's, or is
    /// rolled back with the error. Writes of other clients are read by
    /// Refresh, which each outermost transaction calls first.
    /// kHostNeedsLogon, kHostRefusedLogon, kHostCondition as the connection
    /// gives them; kFileDamaged for a database that is no hosted file.
    DBError OpenHosted(const UniversalPath& path, const HostLogon& logon, const std::string& sessionName);
    /// Writes the file's committed contents into a new database `name` on the
    /// host, marked as a hosted file; nothing is left on the host when it
    /// fails. kFileExists when the host has a database of that name. The
    /// roles named in `roleRights` get those rights there (kHostMayRead...);
    /// every other role but the owner only reads.
    DBError HostInto(const HostAddress& host, const std::string& name, const HostLogon& logon,
                     const std::string& sessionName,
                     std::span<const std::pair<std::string, int>> roleRights = {});
    /// Reads what other clients committed to the hosted file since it was
    /// last read (outside a transaction only; nothing to do for other files).
    DBError Refresh();
    /// The connection of a hosted file (nullptr for any other); for the
    /// server's locks and notifications, on the thread that works the file.
    HostConnection* GetHostConnection();
    /// The notification channel of a hosted file ("" for any other).
    std::string GetHostChannel() const;
    /// The notices other clients sent since the last look (without waiting).
    /// A commit of another client is taken here: the next Refresh reads the
    /// host again. Payloads that are no notice are dropped.
    DBError ReadHostNotices(std::vector<HostNotice>& notices);
    /// Whether a notice told of a commit of another client that Refresh has not read yet.
    bool HasHostChanges() const;
    /// Sends a notice to the other clients of the hosted file.
    DBError SendHostNotice(const HostNotice& notice);
    /// The application names (session names) of the other clients connected
    /// to the hosted file now.
    DBError GetHostGuests(std::vector<std::string>& guests);
    const UniversalPath& GetPath() const { return mPath; }
    /// Rises with every write, committed or rolled back.
    uint64_t GetModCount() const { return mModCount; }
    /// Rises with every write outside the data roots, and with every
    /// roll-back: what was read of the file's definitions is good while it
    /// stays the same, however many records are written meanwhile.
    uint64_t GetDefinitionModCount() const { return mDefinitionModCount; }
    /// Marks a top-level key ([1][value]) whose subtree holds data rather
    /// than definitions: writes below it leave GetDefinitionModCount alone.
    void MarkDataRoot(uint8_t value) { mDataRoots[value] = true; }
    /// While one lives, writes of the file leave GetDefinitionModCount alone:
    /// a counter kept among the definitions (a field's next serial number)
    /// that no cached definition reads. A roll-back still counts.
    class CounterWrites {
    public:
        explicit CounterWrites(KTFile& file) : mFile(file) { ++mFile.mCounterWrites; }
        ~CounterWrites() { --mFile.mCounterWrites; }
        CounterWrites(const CounterWrites&) = delete;
        CounterWrites& operator=(const CounterWrites&) = delete;

    private:
        KTFile& mFile;
    };

    // Encryption at rest: files of this engine are not enciphered, so a file has no
    // salt, no shared key identifier and no hint, and the key callbacks are never asked.
    std::span<const uint8_t> GetEncryptionSalt() const { return {}; }
    std::span<const uint8_t> GetSharedIdentifier() const { return {}; }
    unistring GetEncryptionHint() const { return {}; }
    bool IsOpenAllowEncryptedData() const { return false; }

    /// Stores the contents' format version under KStatus + KVersion; a version
    /// below kCurrentFileVersion marks a file that Open refuses with
    /// kNeedsConversion until it is converted.
    DBError SetFormatVersion(uint16_t version);
    /// The stored format version; kCurrentFileVersion when none is stored.
    uint16_t GetFormatVersion();

    DBError BeginTransaction();
    DBError CommitTransaction();
    DBError AbortTransaction();
    /// Runs the action once what has been written so far is in the file for
    /// good: at once outside a transaction, else after the outermost commit.
    /// It is dropped when the transaction level it was asked at is rolled
    /// back. The answer names it for IsWaiting.
    uint64_t WhenCommitted(std::function<void()> action);
    /// Whether the action WhenCommitted named is still waiting for its commit.
    bool IsWaiting(uint64_t action) const;
    int32_t GetTransactionDepth() const { return mTransactionDepth; }

    /// A position anchored at the root of this file.
    KTPosition GetRootPosition();

protected:
    /// Whether this kind of file knows how its contents lie in an older
    /// storage layout and so can upgrade them. A bare key tree does not: it
    /// opens an older file as it is and never marks it upgraded.
    virtual bool UpgradesLayout() const { return false; }
    /// Brings the contents from the layout fromFormat to the current one,
    /// inside the transaction the caller opened on the copy being upgraded.
    virtual DBError UpgradeLayout(int32_t fromFormat);

private:
    friend class KTPosition;
    // An index reads a range of its entries in one query.
    friend class DBFieldIndex;
    struct Store;
    class WriteScope;

    using Bytes = std::span<const uint8_t>;

    // Node work for positions; paths are full paths from the root.
    int32_t ReadNode(const KTAbstractKey& path, BlobProxy& proxy);
    DBError WriteNode(const KTAbstractKey& path, const uint8_t* data, uint32_t size, bool append);
    /// As WriteNode, for a node known to be there: inside a transaction its
    /// row may wait, with the rows of its siblings written after it, until
    /// the file's next statement, which writes them all in one pass.
    DBError RewriteNode(const KTAbstractKey& path, const uint8_t* data, uint32_t size);
    /// Writes the rows waiting; the failure of an earlier write of them too.
    DBError WriteStaged();
    /// Writes children of the node at the path (which must be there) in as
    /// few statements as can be; all or none of them.
    DBError WriteChildren(const KTAbstractKey& path, std::span<const KTChildData> children);
    DBError EnsureNode(const KTAbstractKey& path);
    DBError DeleteNode(const KTAbstractKey& path);
    /// The child after (before) `from` below the parent; `child` points at
    /// its key's content until the next step of this file.
    int32_t StepChild(Bytes parent, Bytes from, bool forward, BlobProxy& proxy, Bytes& child);
    /// Reads the subtree below the path in one query and keeps it.
    DBError ReadAhead(const KTAbstractKey& path);
    /// Reads the children of the parent whose own key groups lie from first
    /// to last (both included), and of what lies below them only the nodes
    /// right below each whose own keys are among the names (one query a
    /// name): both those there and those not are known after it.
    DBError ReadAheadNamed(const KTAbstractKey& parent, Bytes first, Bytes last, std::span<const Bytes> names);
    DBError KeepChildrenBetween(Bytes parent, Bytes first, Bytes last, std::vector<std::vector<uint8_t>>& children);
    /// Calls visit with the data of the node `name` right below each of the
    /// children of the path (key contents) that has one: a query for many
    /// children at once. Nothing is kept for the reads that follow.
    DBError VisitNamedOfChildren(const KTAbstractKey& path, std::span<const Bytes> children, Bytes name,
                                 const std::function<void(size_t child, Bytes data)>& visit);
    /// Calls visit with the data of each of the children of the path (key
    /// contents) that is there: a query for many children at once. Nothing
    /// is kept for the reads that follow.
    DBError VisitChildrenOf(const KTAbstractKey& path, std::span<const Bytes> children,
                            const std::function<void(size_t child, Bytes data)>& visit);
    /// As VisitBelowChildren, for the children from first to last (key
    /// groups, both included) only.
    DBError VisitBelowChildrenBetween(const KTAbstractKey& path, Bytes first, Bytes last,
                                      const std::function<bool(Bytes between, Bytes key, Bytes data)>& visit);
    /// Whether what the node holds, or that it is not there, is known without a query.
    bool IsKept(const KTAbstractKey& path) const;
    DBError VisitChildren(const KTAbstractKey& parent,
                          const std::function<bool(Bytes key, Bytes data)>& visit);
    /// The children whose own key group (length byte and content) lies from
    /// `from` (included) to `to` (not included), in key order.
    DBError VisitChildrenInRange(const KTAbstractKey& parent, Bytes from, Bytes to,
                                 const std::function<bool(Bytes key)>& visit);
    /// The nodes whose own key is `name` right below each child of the path,
    /// in key order, with the child's key content.
    DBError VisitGrandchildrenNamed(const KTAbstractKey& path, Bytes name,
                                    const std::function<bool(Bytes child, Bytes data)>& visit);
    DBError VisitBelowChildren(const KTAbstractKey& path,
                               const std::function<bool(Bytes between, Bytes key, Bytes data)>& visit);
    DBError CopyChildren(KTFile& source, const KTAbstractKey& sourceParent, const KTAbstractKey& parent,
                         const KTAbstractKey& first, const KTAbstractKey& last, int32_t mode, Task* task);
    DBError GenerateSerial(const KTAbstractKey& anchor, uint32_t step, uint64_t& value);
    /// Counts the anchor's serial back down by step when `value` is the last
    /// one GenerateSerial gave in the transaction open now (its node's write
    /// failed, and the serial must not stand for a node that is not there).
    void TakeBackSerial(const KTAbstractKey& anchor, uint32_t step, uint64_t value);
    /// Keeps the serials counted so far for a roll-back of the nested level open now.
    void KeepSerialsForRollback();
    /// Writes the serials counted in the transaction that the table does not hold yet.
    DBError WriteSerials();
    /// A write is about to reach the node at the path and what lies below
    /// it: the serials there are written and stop standing for their nodes.
    DBError SettleSerialsBelow(Bytes path);
    void ForgetSerials();
    /// After a roll-back to a savepoint: what a hosted file has to write is
    /// read again from what the mirror holds now.
    void ResyncHostedChanges();
    /// Fills the mirror with the hosted file's rows.
    DBError LoadHosted();

    bool ParentExists(const KTAbstractKey& path);
    DBError EnsureAncestors(const KTAbstractKey& path);
    DBError Upsert(std::span<const uint8_t> parent, std::span<const uint8_t> key, const uint8_t* data,
                   uint32_t size);
    DBError DeleteSubtree(const KTAbstractKey& path, bool& found);
    DBError OpenStore(const std::string& location, int flags);
    DBError CheckOurs(const std::string& location, bool acceptOlderFormat, int32_t& format) const;
    /// Upgrades the file at location (of layout fromFormat) through a copy
    /// built beside it and moved into its place when complete.
    DBError UpgradeInPlace(const std::string& location, int32_t fromFormat);
    /// Opens a copy in memory of the file that may only be read, upgraded.
    DBError UpgradeInMemory(const std::string& location, int32_t fromFormat);
    /// Runs UpgradeLayout over the store open now and marks it of the current layout.
    DBError UpgradeStore(int32_t fromFormat);
    DBError Run(int statement);
    DBError Execute(const char* sql);
    /// The error of a SQLite result, with the file's name attached.
    DBError Fail(int result);
    DBError FailWith(int32_t code, int result = 0) const;
    /// Checks a copy's destination: kInvalidRequest while a copy cannot be of
    /// one committed moment, kFileExists for the file itself.
    DBError CheckCopyTarget(const UniversalPath& to) const;
    /// Ends a copy written at `building`: runs `finish` on it, makes it stand
    /// on its own (no journal beside it; compacted again when asked) and moves
    /// it to `to`. On any failure the building copy is removed.
    DBError FinishCopy(int result, const UniversalPath& building, const UniversalPath& to, const CopyFinish& finish,
                       bool compact);
    /// A write that may have touched anything: a roll-back, a close.
    void NoteWrite() {
        ++mModCount;
        ++mDefinitionModCount;
    }
    /// A write below the path.
    void NoteWriteAt(const KTAbstractKey& path) {
        ++mModCount;
        if (mCounterWrites == 0 && !IsBelowDataRoot(path)) ++mDefinitionModCount;
    }
    bool IsBelowDataRoot(const KTAbstractKey& path) const {
        return path.GetLength() >= 2 && path.GetContent()[0] == 1 && mDataRoots[path.GetContent()[1]];
    }
    void ForgetKnownParent();
    /// The file's contents may have changed: nodes read before are not to be trusted.
    void ForgetReads();

    std::unique_ptr<Store> mStore;
    UniversalPath mPath;
    bool mTemporary{false};
    /// An upgraded copy in memory of a file that may only be read.
    bool mReadOnlyCopy{false};
    int32_t mTransactionDepth{0};
    uint64_t mModCount{0};
    uint64_t mDefinitionModCount{0};
    int32_t mCounterWrites{0};
    /// The actions waiting for the outermost commit, with the transaction
    /// level each belongs to now and its name.
    struct WaitingAction {
        int32_t depth;
        uint64_t name;
        std::function<void()> action;
    };
    std::vector<WaitingAction> mWhenCommitted;
    uint64_t mLastActionName{0};
    bool mDataRoots[256]{};
};

} // namespace Quarn
