#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include "basekit/unistring.h"

namespace Quarn {

/// What a privilege set allows on one thing of a file (a layout, or the
/// records shown through it). Stored as one byte.
enum DBAccessLevel : int32_t {
    kNoAccess = 1,
    kViewOnlyAccess = 2,
    kModifyAccess = 3,
};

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

    /// What the set allows on a layout and on the records shown through it.
    struct LayoutAccess {
        DBAccessLevel layout{kModifyAccess};
        DBAccessLevel records{kModifyAccess};
        bool operator==(const LayoutAccess&) const = default;
    };
    /// The set's entry for the layout, else its entry for the layouts without
    /// one of their own; a set without either allows nothing, as a stored
    /// level that is not one allows nothing. The full-access set allows everything.
    LayoutAccess GetLayoutAccess(const KTAbstractKey& layoutKey) const;
    /// Sets the entry of a layout; KUnknown sets the one of the layouts
    /// without an entry. kInvalidRequest for a level that is not one.
    DBError SetLayoutAccess(const KTAbstractKey& layoutKey, LayoutAccess access);

    /// Which records of a table the set's accounts see: those for which the
    /// calculation, evaluated on the record from the context occurrence (one
    /// of the table's), is true. No formula: every record.
    struct RecordViewRule {
        KTSerialKey<9> contextAliasKey;
        unistring formula;
        bool Limits() const { return !formula.empty(); }
        bool operator==(const RecordViewRule&) const = default;
    };
    /// The set's rule for the table; none for the full-access set or a table
    /// without one.
    RecordViewRule GetRecordViewRule(const KTAbstractKey& tableKey) const;
    /// Sets the rule of a table, or with an empty formula lets the set see
    /// all its records again. kInvalidRequest for the full-access set, which
    /// sees everything, or a context occurrence of another table; the check's
    /// error for a formula that does not compile, with nothing stored.
    DBError SetRecordViewRule(const KTAbstractKey& tableKey, const RecordViewRule& rule);
};

/// A privilege-set walk always starts before the first set; the position
/// given is not used.
template <>
inline DBKeyIterator<DBPrivilegesCatalog, DBPrivileges>::DBKeyIterator(DBPrivilegesCatalog& catalog, int32_t)
    : DBCatalog::DBMemberIterator(catalog, std::make_unique<DBPrivileges>(catalog, KUnknown), 0, KList) {}

} // namespace Quarn
