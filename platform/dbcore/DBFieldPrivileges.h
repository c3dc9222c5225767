#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBPrivilegesCatalog.h"

namespace Quarn {

class DBField;
class DBFileUser;

/// What a privilege set allows on single fields, beside what it allows on
/// layouts and the records shown through them.
class DBFieldPrivileges : public DBPrivileges {
public:
    using DBPrivileges::DBPrivileges;

    /// The field's own entry, else the base table's entry for its fields
    /// without one; a set with neither leaves the field as its layouts and
    /// records allow (modify access). A stored level that is not one allows
    /// nothing. The full-access set allows everything.
    DBAccessLevel GetFieldAccess(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) const;
    /// Sets the entry of a field; KUnknown as the field sets the table's entry
    /// for its fields without one. kInvalidRequest for a level that is not one.
    DBError SetFieldAccess(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey, DBAccessLevel level);
};

/// The account's access to a field of a base table; modify access without an account.
DBAccessLevel GetFieldAccess(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey);
/// kAccessDenied when the account may not reach the field at all, kDataMissing
/// when the field is gone.
DBError GetFieldAccessError(const DBField& field, DBFileUser& fileUser);

} // namespace Quarn
