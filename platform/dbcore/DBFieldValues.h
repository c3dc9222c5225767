#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <span>

namespace Quarn {

class DBFileUser;

/// Removes what the records named keep of the field, every repetition, in
/// one transaction (or the caller's): a calculation made of a stored field
/// must not read the old values as its results.
DBError ClearFieldValues(DBFileUser& fileUser, const KTAbstractKey& tableKey,
                         std::span<const KTSerialKey<9>> recordKeys, const KTAbstractKey& fieldKey);

} // namespace Quarn
