#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The tables of a file, below KTableCatalog.
class DBTableCatalog : public DBCatalog {
public:
    explicit DBTableCatalog(KTFile& file) : DBCatalog(file, KTableCatalog) {}
};

class DBTable : public DBCatalogMember {
public:
    DBTable(DBTableCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}
};

} // namespace Quarn
