#include "dbcore/DBFieldPrivileges.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBUserAccountCatalog.h"

#include <vector>

namespace Quarn {

namespace {

// A set's field entries lie below its node at KFieldCatalog: the base table's
// key, then the field's for a field's own entry, KDefaults for the one of the
// table's other fields (the table's node itself holds no value: it is the
// parent of the fields' entries). One byte, the level.
KTKey<255> FieldEntryKey(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    KTKey<255> key(KFieldCatalog);
    key.Append(tableKey);
    key.Append(fieldKey == KUnknown ? static_cast<const KTAbstractKey&>(KDefaults) : fieldKey);
    return key;
}

} // namespace

DBAccessLevel DBFieldPrivileges::GetFieldAccess(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) const {
    if (GetKey() == KFullAccess) return kModifyAccess;
    std::vector<uint8_t> bytes;
    if (!ReadItem(FieldEntryKey(tableKey, fieldKey), bytes) && !ReadItem(FieldEntryKey(tableKey, KUnknown), bytes))
        return kModifyAccess;
    if (bytes.size() != 1 || bytes[0] < kNoAccess || bytes[0] > kModifyAccess) return kNoAccess;
    return DBAccessLevel(bytes[0]);
}

DBError DBFieldPrivileges::SetFieldAccess(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                                          DBAccessLevel level) {
    if (level < kNoAccess || level > kModifyAccess) return DBError(DBError::kInvalidRequest);
    const uint8_t bytes[1] = {uint8_t(level)};
    return WriteItem(FieldEntryKey(tableKey, fieldKey), bytes);
}

DBAccessLevel GetFieldAccess(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    if (fileUser.GetUserAccountKey() == KUnknown || !fileUser.IsOpen()) return kModifyAccess;
    const KTSerialKey<9> setKey =
        DBUserAccount(fileUser.GetUserAccountCatalog(), fileUser.GetUserAccountKey()).GetPrivilegesKey();
    return DBFieldPrivileges(fileUser.GetPrivilegesCatalog(), setKey).GetFieldAccess(tableKey, fieldKey);
}

DBError GetFieldAccessError(const DBField& field, DBFileUser& fileUser) {
    if (!field.Exists()) return DBError(DBError::kDataMissing);
    return GetFieldAccess(fileUser, field.GetFieldCatalog().GetBaseTableKey(), field.GetKey()) == kNoAccess
               ? DBError(DBError::kAccessDenied)
               : DBError();
}

} // namespace Quarn
