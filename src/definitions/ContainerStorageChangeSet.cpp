/*
 * Records the present storage of container fields in a map by table and field key.
 */
#include "definitions/ContainerStorageChangeSet.h"

#include "dbcore/DBFieldCatalog.h"

using Quarn::DBField;

void ContainerStorageChangeSet::AddField(const DBField& field) {
    // Starts as embedded with directory -1, and stays so unless the field is stored externally.
    Entry entry;
    if (field.HasAnyOfOptions(DBField::kOptionStoredExternally)) {
        entry.storageKind = field.IsSecureContainer() ? kExternalSecure : kExternalOpen;
        entry.baseDirectoryId = static_cast<int32_t>(field.GetBaseDirectoryID());
    }
    mEntries[{field.GetFieldCatalog().GetBaseTableKey().GetValue(), field.GetKey().GetValue()}] = entry;
}
