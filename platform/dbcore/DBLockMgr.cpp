/*
 * Keeps two kinds of locks. The schema lock is held per file id in mHeld, between the file users
 * of this process, and for a hosted file its first take must also be won from the server. Record
 * and definition locks exist only on the server, and mRecordTakes counts how often each file user
 * took them. The mutex guards these maps and the notices, and is let go before the server is asked
 * for a lock, so whatever was read earlier has to be looked up again afterwards.
 */
#include "dbcore/DBLockMgr.h"

#include "basekit/InteractiveErrorHandler.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBSession.h"
#include "dbcore/HostLocks.h"
#include "dbcore/KTHost.h"

#include <filesystem>
#include <system_error>

namespace Quarn {

DBLockMgr& DBLockMgr::sLockMgr = *new DBLockMgr;

std::string DBLockMgr::FileIdOf(const DBFileUser& fileUser) {
    const std::string path = fileUser.GetPath().GetPlatformFormat();
    // Two opens of one file by different spellings of its path are one file.
    std::error_code failed;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, failed);
    // A path that cannot be resolved serves as the id in the spelling it was given.
    return failed ? path : canonical.string();
}

namespace {

// The connection of a hosted file's own: its other clients' schema locks are the server's.
HostConnection* HostConnectionOf(const DBFileUser& fileUser) {
    // Null stands for a file without a server, and also for one that is no longer open; callers
    // then leave the server out.
    DBFile* file = fileUser.GetMainFile();
    return file && file->IsOpen() ? file->GetHostConnection() : nullptr;
}

// The bytes begin with 's', those of a record with 'r' and those of a definition with 'd', so the
// input to HostLockKey is never the same for two kinds of lock.
int64_t SchemaLockKey() {
    static constexpr uint8_t kSchema[] = {'s', 'c', 'h', 'e', 'm', 'a'};
    return HostLockKey(kSchema);
}

// A record's lock number: its table's and its own key, whole, after a mark of their own.
int64_t RecordLockKey(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey) {
    std::vector<uint8_t> path{'r'};
    path.insert(path.end(), tableKey.GetBytes(), tableKey.GetBytes() + tableKey.GetLength() + 1);
    path.insert(path.end(), recordKey.GetBytes(), recordKey.GetBytes() + recordKey.GetLength() + 1);
    return HostLockKey(path);
}

// A definition's lock number (a layout's, say): its key path, after a mark of its own.
int64_t DefinitionLockKey(const KTAbstractKey& keyPath) {
    std::vector<uint8_t> path{'d'};
    path.insert(path.end(), keyPath.GetBytes(), keyPath.GetBytes() + keyPath.GetLength() + 1);
    return HostLockKey(path);
}

} // namespace

DBError DBLockMgr::LockSchema(DBFileUser& fileUser, const KTAbstractKey& keyPath) {
    if (!fileUser.IsOpen()) return DBError(DBError::kInvalidRequest);
    const std::string fileId = FileIdOf(fileUser);
    std::unique_lock guard(mMutex);
    // The lookup makes an entry without a holder when there is none, so a free lock is recognised
    // by its null holder.
    Held* held = &mHeld[fileId];
    // A nested take only raises the count; the server already holds the lock for this file user.
    if (held->holder == &fileUser) {
        ++held->takes;
        return {};
    }
    if (!held->holder) {
        if (HostConnection* host = HostConnectionOf(fileUser)) {
            // The first take of this process asks the server for the file's other clients.
            guard.unlock();
            bool taken = false;
            std::string holderName;
            if (DBError error = TryHostLock(*host, SchemaLockKey(), taken, holderName); error.IsError()) return error;
            if (!taken) {
                DBError conflict(DBLockMgr::kSchemaLocked);
                conflict.AttachDetail(
                    new DBLockError(unistring::FromUTF8(holderName), DBLock(fileId, keyPath, !keyPath.IsEmpty())));
                return conflict;
            }
            guard.lock();
            // The entry may have been erased while the mutex was free, which would leave the old
            // pointer dangling.
            held = &mHeld[fileId];
            // Another file user of this process got the lock in the meantime: the server's take is
            // given back, and the conflict is reported below.
            if (held->holder && held->holder != &fileUser) ReleaseHostLock(*host, SchemaLockKey());
        }
    }
    if (!held->holder || held->holder == &fileUser) {
        // The key path of the first take stays for as long as the lock is held, and conflict
        // errors carry that one.
        if (!held->holder) held->keyPath = keyPath;
        held->holder = &fileUser;
        ++held->takes;
        return {};
    }
    // The lock and the holder's name are copied under the mutex, since the holder may let go and
    // its entry vanish as soon as the mutex is free.
    const DBLock lock(fileId, held->keyPath, !held->keyPath.IsEmpty());
    const unistring holderName = held->holder->GetSession().GetSessionName();
    guard.unlock();
    DBError conflict(DBLockMgr::kSchemaLocked);
    conflict.AttachDetail(new DBLockError(holderName, lock));
    return conflict;
}

// The entry is found by its holder, so the path need not be resolved again. After two takes the
// first call lowers the count to 1 and keeps the lock; the second reaches 0, erases the entry and
// only then tells the server, outside the mutex.
void DBLockMgr::UnlockSchema(DBFileUser& fileUser) {
    bool released = false;
    {
        std::lock_guard guard(mMutex);
        for (auto it = mHeld.begin(); it != mHeld.end(); ++it) {
            if (it->second.holder != &fileUser) continue;
            if (--it->second.takes <= 0) {
                mHeld.erase(it);
                released = true;
            }
            break;
        }
    }
    if (HostConnection* host = released ? HostConnectionOf(fileUser) : nullptr) ReleaseHostLock(*host, SchemaLockKey());
}

// Drops locks whatever their counts, with one release to the server for each, because nested takes
// never reached it. It has to run while the main file is still open, or HostConnectionOf finds no
// connection to release them on.
void DBLockMgr::ReleaseAll(const DBFileUser& fileUser) {
    size_t released = 0;
    std::vector<int64_t> records;
    {
        std::lock_guard guard(mMutex);
        released = std::erase_if(mHeld, [&](const auto& entry) { return entry.second.holder == &fileUser; });
        // The maps are keyed by address, so anything left here could pass to a later file user
        // made at the same address.
        mNotices.erase(&fileUser);
        std::erase_if(mRecordTakes, [&](const auto& entry) {
            if (entry.first.first != &fileUser) return false;
            records.push_back(entry.first.second);
            return true;
        });
    }
    HostConnection* host = released || !records.empty() ? HostConnectionOf(fileUser) : nullptr;
    if (!host) return;
    if (released) ReleaseHostLock(*host, SchemaLockKey());
    for (int64_t key : records) ReleaseHostLock(*host, key);
}

DBError DBLockMgr::LockOnHost(DBFileUser& fileUser, int64_t key, int32_t conflictCode, const DBLock& lock) {
    if (!fileUser.IsOpen()) return DBError(DBError::kInvalidRequest);
    HostConnection* host = HostConnectionOf(fileUser);
    // Without a server the take succeeds and is not counted; the matching unlock finds no entry
    // and does nothing.
    if (!host) return {};
    {
        std::lock_guard guard(mMutex);
        // Only the first take goes to the server, later ones raise the count.
        if (auto it = mRecordTakes.find({&fileUser, key}); it != mRecordTakes.end()) {
            ++it->second;
            return {};
        }
    }
    // The server is asked outside the lock: it may take a while to answer.
    bool taken = false;
    std::string holderName;
    if (DBError error = TryHostLock(*host, key, taken, holderName); error.IsError()) return error;
    if (!taken) {
        DBError conflict(conflictCode);
        conflict.AttachDetail(new DBLockError(unistring::FromUTF8(holderName), lock));
        return conflict;
    }
    std::unique_lock guard(mMutex);
    auto [it, first] = mRecordTakes.try_emplace({&fileUser, key}, 0);
    ++it->second;
    guard.unlock();
    // Taken meanwhile by the same file user: the server keeps one take of it.
    if (!first) ReleaseHostLock(*host, key);
    return {};
}

void DBLockMgr::UnlockOnHost(DBFileUser& fileUser, int64_t key) {
    {
        std::lock_guard guard(mMutex);
        auto it = mRecordTakes.find({&fileUser, key});
        if (it == mRecordTakes.end()) return;
        // The server's lock is kept until the last take is gone.
        if (--it->second > 0) return;
        mRecordTakes.erase(it);
    }
    if (HostConnection* host = HostConnectionOf(fileUser)) ReleaseHostLock(*host, key);
}

// The lock number covers table and record, so equal record keys in two tables do not collide. The
// lock in the error carries the record's key alone.
DBError DBLockMgr::LockRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey,
                              const KTAbstractKey& recordKey) {
    return LockOnHost(fileUser, RecordLockKey(tableKey, recordKey), kRecordInUse,
                      DBLock(FileIdOf(fileUser), recordKey, false));
}

void DBLockMgr::UnlockRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey,
                             const KTAbstractKey& recordKey) {
    UnlockOnHost(fileUser, RecordLockKey(tableKey, recordKey));
}

DBError DBLockMgr::LockDefinition(DBFileUser& fileUser, const KTAbstractKey& keyPath) {
    return LockOnHost(fileUser, DefinitionLockKey(keyPath), DBError::kDefinitionInUse,
                      DBLock(FileIdOf(fileUser), keyPath, false));
}

void DBLockMgr::UnlockDefinition(DBFileUser& fileUser, const KTAbstractKey& keyPath) {
    UnlockOnHost(fileUser, DefinitionLockKey(keyPath));
}

DBFileUser* DBLockMgr::GetHolder(const std::string& fileId) const {
    std::lock_guard guard(mMutex);
    const auto it = mHeld.find(fileId);
    return it == mHeld.end() ? nullptr : it->second.holder;
}

// Process gets the error itself and answers by changing its code, which is read right after it
// returns. When the caller already holds the lock, through a DBSchemaClaim for instance, the take
// here nests: the count goes from 1 to 2 and back to 1, and the claim outlives the commit.
DBError DBLockMgr::CommitUnderLock(DBFileUser& fileUser, InteractiveErrorHandler* handler,
                                   const std::function<DBError()>& commit, const KTAbstractKey& keyPath) {
    for (;;) {
        DBError error = LockSchema(fileUser, keyPath);
        if (!error.IsError()) break;
        // Errors other than a conflict, such as kInvalidRequest for a file that is not open, are
        // returned without asking the handler.
        if (error.GetError() != DBLockMgr::kSchemaLocked || !handler) return error;
        handler->Process(error);
        if (error.GetError() != DBLockMgr::kTryAgain) return error;
    }
    const DBError result = commit();
    UnlockSchema(fileUser);
    return result;
}

bool DBLockMgr::IsTableLock(const DBLockError& error) const {
    const DBLock* lock = error.GetLock();
    return lock && lock->IsTableLock();
}

// The holder is looked up by file id at the time of the call, so the package goes to whoever holds
// the lock now, even if that is not the one the error named. The flags are not used.
DBError DBLockMgr::NotifyOfConflict(const DBLock& lock, uint32_t, const DBNotifyPkg& package) {
    std::lock_guard guard(mMutex);
    const auto it = mHeld.find(lock.GetFileId());
    if (it == mHeld.end()) return DBError(DBError::kDataMissing);
    mNotices[it->second.holder].push_back(package);
    return {};
}

std::vector<DBNotifyPkg> DBLockMgr::TakeNotices(const DBFileUser& fileUser) {
    std::lock_guard guard(mMutex);
    const auto it = mNotices.find(&fileUser);
    if (it == mNotices.end()) return {};
    std::vector<DBNotifyPkg> notices = std::move(it->second);
    mNotices.erase(it);
    return notices;
}

} // namespace Quarn
