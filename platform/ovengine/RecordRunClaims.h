#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/KTKey.h"

#include <vector>

namespace Quarn {

/// The records a run over a found set (a replace, a relookup) changes, each
/// claimed before it is changed: in a hosted file that is the record's lock
/// on the host, so that a record another client is editing is left alone,
/// and its edit is not overwritten under it. The claims are held until the
/// changed records are written to the host (Release) or the run ends.
class RecordRunClaims {
public:
    RecordRunClaims(DBFileUser& fileUser, const KTSerialKey<9>& tableKey) : mFileUser(fileUser), mTableKey(tableKey) {}
    ~RecordRunClaims() { Release(); }
    RecordRunClaims(const RecordRunClaims&) = delete;
    RecordRunClaims& operator=(const RecordRunClaims&) = delete;

    /// Claims the record: held comes back true when another client holds it
    /// (the run passes it over); an error when the host could not be asked.
    DBError Claim(const KTSerialKey<9>& recordKey, bool& held) {
        held = false;
        DBError error = DBLockMgr::sLockMgr.LockRecord(mFileUser, mTableKey, recordKey);
        if (error.GetError() == DBLockMgr::kRecordInUse) {
            held = true;
            return {};
        }
        if (!error.IsError()) mClaimed.push_back(recordKey);
        return error;
    }
    /// Lets go of every claim so far.
    void Release() {
        for (const KTSerialKey<9>& recordKey : mClaimed) DBLockMgr::sLockMgr.UnlockRecord(mFileUser, mTableKey, recordKey);
        mClaimed.clear();
    }

private:
    DBFileUser& mFileUser;
    KTSerialKey<9> mTableKey;
    std::vector<KTSerialKey<9>> mClaimed;
};

} // namespace Quarn
