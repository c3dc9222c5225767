#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

class DBFileUser;
class DBLockError;
class InteractiveErrorHandler;

/// What one user sends the holders of a lock: who sends it, and the words.
class DBNotifyPkg {
public:
    DBNotifyPkg(const unistring& sender, const unistring& message) : mSender(sender), mMessage(message) {}
    const unistring& GetSender() const { return mSender; }
    const unistring& GetMessage() const { return mMessage; }

private:
    unistring mSender;
    unistring mMessage;
};

/// A lock as a lock error carries it: the file it is of (the file's path made
/// canonical, the same for every file user of the file), the definition it
/// covers (a table's key first, or nothing for the file's definitions as a
/// whole), and whether it covers a whole table (it names one).
class DBLock {
public:
    DBLock() = default;
    DBLock(const std::string& fileId, const KTAbstractKey& keyPath, bool tableLock)
        : mFileId(fileId), mKeyPath(keyPath), mTableLock(tableLock) {}
    const std::string& GetFileId() const { return mFileId; }
    const KTKey<255>& GetKeyPath() const { return mKeyPath; }
    bool IsTableLock() const { return mTableLock; }
    /// Files here are local: a lock has no connection to a host.
    const void* GetConnection() const { return nullptr; }

private:
    std::string mFileId;
    KTKey<255> mKeyPath;
    bool mTableLock{false};
};

/// The process's locks on file schemas. A file user that opens a file's
/// definitions for change takes the file's schema lock; while it holds it,
/// the schema commits of every other file user of the same file meet the
/// lock (kSchemaLocked, with a DBLockError naming the holder) until the holder
/// lets go: when it commits or gives up its change, or when it closes.
/// Takes by the same holder nest and are let go as often.
class DBLockMgr {
public:
    /// The one of the process; it is never destroyed, so that a file user
    /// closing late in the process's end still finds it.
    static DBLockMgr& sLockMgr;

    /// Another file user of the same file holds its schema lock; the error
    /// carries a DBLockError with the lock and the holder's name.
    static constexpr int32_t kSchemaLocked = 8003;
    /// Asked of the engine by whoever settled a lock error: try again.
    static constexpr int32_t kTryAgain = 16;

    /// Takes the schema lock of the file user's file, or kSchemaLocked while
    /// another file user holds it (the holder stays as it was).
    DBError LockSchema(DBFileUser& fileUser, const KTAbstractKey& keyPath = KTKey<255>());
    /// Lets go of one take; nothing when the file user holds no lock.
    void UnlockSchema(DBFileUser& fileUser);
    /// Lets go of every take of the file user (it closes).
    void ReleaseAll(const DBFileUser& fileUser);
    /// The file user that holds the file's schema lock; none when it is free.
    DBFileUser* GetHolder(const std::string& fileId) const;

    /// Commits a schema change of the file user under its file's schema lock.
    /// While another file user holds the lock, the handler is given the
    /// kSchemaLocked error: kTryAgain from it asks again, any other code
    /// (kUserCancel: the user gave up) is the result, with nothing committed.
    /// Without a handler the conflict is the result at once. The commit runs
    /// with the lock taken and lets go of that take after it.
    DBError CommitUnderLock(DBFileUser& fileUser, InteractiveErrorHandler* handler,
                            const std::function<DBError()>& commit, const KTAbstractKey& keyPath = KTKey<255>());

    /// Another client of the hosted file edits the record; the error carries
    /// a DBLockError naming that client.
    static constexpr int32_t kRecordInUse = 301;
    /// Takes the lock of a record the file user starts to edit. In a hosted
    /// file it is the server's, between the file's clients, and kept until the
    /// file user lets go of it (or closes, or its connection ends); takes of
    /// one file user nest. A file of this computer keeps no such lock: the
    /// windows of its one session see each other's edits themselves.
    DBError LockRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey);
    /// Lets go of one take; nothing when the file user holds no such lock.
    void UnlockRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey);
    /// Takes the lock of a definition (a layout's key path) the file user
    /// opens for change, between the clients of a hosted file as a record's:
    /// DBError::kDefinitionInUse, naming the client that holds it, while
    /// another one does. Nothing for a file of this computer.
    DBError LockDefinition(DBFileUser& fileUser, const KTAbstractKey& keyPath);
    void UnlockDefinition(DBFileUser& fileUser, const KTAbstractKey& keyPath);

    bool IsTableLock(const DBLockError& error) const;
    /// Hands the package to the lock's holder, to be read with TakeNotices;
    /// kDataMissing when the lock has no holder any more.
    DBError NotifyOfConflict(const DBLock& lock, uint32_t flags, const DBNotifyPkg& package);
    /// The packages sent to the file user as holder of a lock, oldest first;
    /// they are gone from here afterwards.
    std::vector<DBNotifyPkg> TakeNotices(const DBFileUser& fileUser);

    /// The file id locks of the file user's file are kept under.
    static std::string FileIdOf(const DBFileUser& fileUser);

    /// Sent with a package: the lock covers a whole table, or less.
    static constexpr uint32_t kTableLockNotice = 32;
    static constexpr uint32_t kRecordLockNotice = 16;

private:
    DBError LockOnHost(DBFileUser& fileUser, int64_t key, int32_t conflictCode, const DBLock& lock);
    void UnlockOnHost(DBFileUser& fileUser, int64_t key);

    struct Held {
        DBFileUser* holder{nullptr};
        int32_t takes{0};
        KTKey<255> keyPath;
    };

    mutable std::mutex mMutex;
    std::map<std::string, Held> mHeld;
    /// Takes of record and definition locks held on a host, by file user and lock number.
    std::map<std::pair<const DBFileUser*, int64_t>, int32_t> mRecordTakes;
    std::map<const DBFileUser*, std::vector<DBNotifyPkg>> mNotices;
};

/// Holds the file user's schema lock while a definition is open for change
/// (a dialog over it is up), when no other file user holds it; lets go when it
/// goes. A lock held by another is met again by the commit.
class DBSchemaClaim {
public:
    explicit DBSchemaClaim(DBFileUser& fileUser, const KTAbstractKey& keyPath = KTKey<255>())
        : mFileUser(fileUser), mTaken(!DBLockMgr::sLockMgr.LockSchema(fileUser, keyPath).IsError()) {}
    ~DBSchemaClaim() {
        if (mTaken) DBLockMgr::sLockMgr.UnlockSchema(mFileUser);
    }
    DBSchemaClaim(const DBSchemaClaim&) = delete;
    DBSchemaClaim& operator=(const DBSchemaClaim&) = delete;
    bool IsTaken() const { return mTaken; }

private:
    DBFileUser& mFileUser;
    bool mTaken;
};

} // namespace Quarn
