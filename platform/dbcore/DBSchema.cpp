/*
 * Brackets a schema edit in a KTFile transaction; mOpen decides which calls are allowed and
 * whether the destructor must abort.
 */
#include "dbcore/DBSchema.h"

#include "dbcore/KTFile.h"

namespace Quarn {

DBSchema::~DBSchema() {
    if (mOpen) Abort();
}

DBError DBSchema::Begin() {
    if (mOpen) return DBError(DBError::kInvalidRequest);
    mDepth = mFile->GetTransactionDepth();
    DBError error = mFile->BeginTransaction();
    if (!error.IsError()) mOpen = true;
    return error;
}

DBError DBSchema::Commit() {
    if (!mOpen) return DBError(DBError::kInvalidRequest);
    mOpen = false;
    DBError error = mFile->CommitTransaction();
    // A failed commit may leave the transaction standing. Only a depth above the one noted in
    // Begin is aborted, which spares an outer transaction.
    if (error.IsError() && mFile->GetTransactionDepth() > mDepth) mFile->AbortTransaction();
    return error;
}

DBError DBSchema::Abort() {
    if (!mOpen) return DBError(DBError::kInvalidRequest);
    mOpen = false;
    return mFile->AbortTransaction();
}

} // namespace Quarn
