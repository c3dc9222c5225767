#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The tables of a file, below KTableCatalog. A table's fields are the
/// catalog below its member node (DBFieldCatalog); its records lie below
/// KRecords / table key (DBRecord).
class DBTableCatalog : public DBCatalog {
public:
    explicit DBTableCatalog(KTFile& file) : DBCatalog(file, KTableCatalog) {}

    DBError CreateTable(const unistring& name, KTSerialKey<9>& key) { return CreateMember(name, key); }

protected:
    /// A table's records go with it.
    DBError OnDeleteMember(const KTAbstractKey& key) override;
};

class DBTable : public DBCatalogMember {
public:
    DBTable(DBTableCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}
};

} // namespace Quarn
