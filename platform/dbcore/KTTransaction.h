#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTFile.h"

namespace Quarn {

/// One transaction of a file for the length of a scope: what is not
/// committed when the scope ends is rolled back. Transactions nest.
class KTTransaction {
public:
    explicit KTTransaction(KTFile& file)
        : mFile(file), mDepth(file.GetTransactionDepth()), mError(file.BeginTransaction()) {}
    ~KTTransaction() {
        if (!mError.IsError() && !mEnded) mFile.AbortTransaction();
    }
    KTTransaction(const KTTransaction&) = delete;
    KTTransaction& operator=(const KTTransaction&) = delete;

    /// The error of beginning it; nothing may be written after one.
    const DBError& GetError() const { return mError; }

    DBError Commit() {
        if (mError.IsError() || mEnded) return DBError(DBError::kInvalidRequest);
        mEnded = true;
        DBError error = mFile.CommitTransaction();
        // A commit that failed with the transaction still open gives it up.
        if (error.IsError() && mFile.GetTransactionDepth() > mDepth) mFile.AbortTransaction();
        return error;
    }

private:
    KTFile& mFile;
    int32_t mDepth;
    DBError mError;
    bool mEnded{false};
};

} // namespace Quarn
