/*
 * Resolves a field spec's keys against the file user's catalogs anew on each call: the occurrence
 * key leads to a base table, whose field catalog then gives the name or data type.
 */
#include "dbcore/DBFieldSpec.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"

namespace Quarn {

DBFieldCatalog* DBFieldSpec::GetFieldCatalog(DBFileUser& fileUser) const {
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    // A missing occurrence ends here as null, which GetName turns into empty text and GetDataType
    // into 0.
    if (!aliases.MemberExists(mTableAliasKey)) return nullptr;
    return fileUser.GetFieldCatalog(aliases.GetBaseTableKey(mTableAliasKey));
}

unistring DBFieldSpec::GetName(DBFileUser& fileUser, int32_t form) const {
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    DBFieldCatalog* fields = GetFieldCatalog(fileUser);
    if (!fields || !fields->MemberExists(mFieldKey)) return {};
    unistring name = fields->GetMemberName(mFieldKey);
    unistring occurrence = aliases.GetMemberName(mTableAliasKey);
    // Each part is tested by itself, so "::" stays outside the quotes: Orders with an invalid
    // field name gives Orders::${...}.
    const auto quoted = [](const unistring& text) {
        return DBCalcScan::ValidFieldName(text) ? text : DBCalcScan::QuoteName(text);
    };
    switch (form) {
    case kNameFormula:
        return quoted(name);
    case kNameFormulaQualified:
        return quoted(occurrence) + u"::" + quoted(name);
    case kNameQualified:
        return occurrence + u"::" + name;
    // kNameList, kNameField and any unlisted number end here.
    default:
        return name;
    }
}

int32_t DBFieldSpec::GetDataType(DBFileUser& fileUser) const {
    DBFieldCatalog* fields = GetFieldCatalog(fileUser);
    // For a missing field the answer comes from DBField, not from this 0.
    return fields ? DBField(*fields, mFieldKey).GetDataType() : 0;
}

} // namespace Quarn
