/*
 * Checks a sort order against a file level by level, stopping at the first level the file cannot
 * sort by.
 */
#include "dbcore/DBSortSpec.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBValueListCatalog.h"

namespace Quarn {

DBError DBSortSpec::Validate(DBFileUser& fileUser) const {
    for (const Entry& entry : mEntries) {
        DBFieldCatalog* fields = entry.field.GetFieldCatalog(fileUser);
        if (!fields) return DBError(DBError::kSortSpecNotValid);
        DBField field(*fields, entry.field.GetFieldKey());
        if (!field.Exists() || field.GetDataType() == DBField::kDataContainer)
            return DBError(DBError::kSortSpecNotValid);
        // The null key and kReorderKey stand for orders without a value list, so neither is looked
        // up.
        if (entry.valueListKey != KTSerialKey<9>() && entry.valueListKey != kReorderKey &&
            !DBValueList(fileUser.GetValueListCatalog(), entry.valueListKey).Exists())
            return DBError(DBError::kSortSpecNotValid);
        // Tested last, so a broken field or value list is reported first.
        if (entry.HasSummaryField()) return DBError(DBError::kSummarySortUnavailable);
    }
    return DBError();
}

} // namespace Quarn
