#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The table occurrences of a file, below KTableAliasCatalog: named uses of
/// a table, which layouts, finds and field specifications refer to. Each
/// keeps the key of its base table under KBaseTable.
class DBTableAliasCatalog : public DBCatalog {
public:
    explicit DBTableAliasCatalog(KTFile& file) : DBCatalog(file, KTableAliasCatalog) {}

    /// kDataMissing when the file has no such table.
    DBError CreateTableAlias(const unistring& name, const KTAbstractKey& baseTableKey, KTSerialKey<9>& key);
    /// KUnknown for an occurrence that is not there.
    KTSerialKey<9> GetBaseTableKey(const KTAbstractKey& tableAliasKey);
};

class DBTableAlias : public DBCatalogMember {
public:
    DBTableAlias(DBTableAliasCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    KTSerialKey<9> GetBaseTableKey() const;
    DBError SetBaseTableKey(const KTAbstractKey& tableKey);
    /// The file of the base table: always this one (KLocalToFile), as tables
    /// of other files are not reached from here.
    const KTAbstractKey& GetBaseTableFileKey() const { return KLocalToFile; }
};

} // namespace Quarn
