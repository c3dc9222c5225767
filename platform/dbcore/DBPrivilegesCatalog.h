#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The privilege sets of a file, below KPrivilegesCatalog.
class DBPrivilegesCatalog : public DBCatalog {
public:
    explicit DBPrivilegesCatalog(KTFile& file) : DBCatalog(file, KPrivilegesCatalog) {}
};

class DBPrivileges : public DBCatalogMember {
public:
    /// The full-access set: the first set of a file, which every new file gets
    /// ("[Full Access]", see DBSession::CreateFileUser).
    static constexpr KTSerialKey<9> KFullAccess{uint64_t{1}};

    DBPrivileges(DBPrivilegesCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}
};

/// A privilege-set walk always starts before the first set; the position
/// given is not used.
template <>
inline DBKeyIterator<DBPrivilegesCatalog, DBPrivileges>::DBKeyIterator(DBPrivilegesCatalog& catalog, int32_t)
    : DBCatalog::DBMemberIterator(catalog, std::make_unique<DBPrivileges>(catalog, KUnknown), 0, KList) {}

} // namespace Quarn
