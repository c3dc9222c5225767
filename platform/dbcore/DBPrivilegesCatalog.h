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

    /// Access bits a set grants. The full-access set grants every bit.
    static constexpr uint32_t kPrintPrivilege = 4;
    static constexpr uint32_t kExportPrivilege = 512;
    static constexpr uint32_t kManageLayoutsPrivilege = 4096;
    static constexpr uint32_t kEditPrivilege = 8192;
    static constexpr uint32_t kQuickFindPrivilege = 0x4000;
    /// The program's normal menus (a set without it sees only the minimal ones).
    static constexpr uint32_t kNormalMenusPrivilege = 0x10000;

    DBPrivileges(DBPrivilegesCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    /// Stored below the set's node as a big-endian 32-bit value under KProfile;
    /// a set without it grants nothing.
    uint32_t GetAccessBits() const;
    /// The set must be open; the bits go in with its Commit.
    DBError SetAccessBits(uint32_t bits) { return WriteSwapped(KProfile, bits); }
};

/// A privilege-set walk always starts before the first set; the position
/// given is not used.
template <>
inline DBKeyIterator<DBPrivilegesCatalog, DBPrivileges>::DBKeyIterator(DBPrivilegesCatalog& catalog, int32_t)
    : DBCatalog::DBMemberIterator(catalog, std::make_unique<DBPrivileges>(catalog, KUnknown), 0, KList) {}

} // namespace Quarn
