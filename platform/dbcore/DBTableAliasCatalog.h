#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The table occurrences of a file, below KTableAliasCatalog: named uses of
/// a table, which layouts, finds and field specifications refer to. Each
/// keeps the key of its base table under KBaseTable, and under
/// KRelationships/<other occurrence key> each relationship it takes part in:
/// its own match field and the other's (two stored keys). A relationship is
/// kept at both of its occurrences.
class DBTableAliasCatalog : public DBCatalog {
public:
    explicit DBTableAliasCatalog(KTFile& file) : DBCatalog(file, KTableAliasCatalog) {}

    /// Relates two different occurrences by a field of each (rows whose match
    /// fields hold equal values belong together): kDataMissing when either
    /// occurrence is not there, kInvalidRequest for an occurrence with itself.
    DBError CreateRelationship(const KTAbstractKey& leftAlias, const KTAbstractKey& leftField,
                               const KTAbstractKey& rightAlias, const KTAbstractKey& rightField);
    /// The match fields of the relationship between two occurrences: each
    /// one's own. False when they are not related directly.
    bool GetRelationship(const KTAbstractKey& alias, const KTAbstractKey& other, KTSerialKey<9>& ownField,
                         KTSerialKey<9>& otherField) const;
    /// Whether records of `other` may be made from a record of `alias`
    /// through their relationship (holding its match value). Kept at alias's
    /// side as an options byte after the two match fields; kDataMissing when
    /// the two are not related.
    static constexpr uint8_t kCreatesRelatedOption = 0x1;
    DBError SetCreatesRelated(const KTAbstractKey& alias, const KTAbstractKey& other, bool on);
    bool CreatesRelated(const KTAbstractKey& alias, const KTAbstractKey& other) const;
    /// The occurrences one relationship away, in key order.
    std::vector<KTSerialKey<9>> GetRelatedAliases(const KTAbstractKey& tableAliasKey) const;
    /// The occurrences a shortest way of relationships passes from one
    /// occurrence to another: each after `from`, ending with `to`; empty when
    /// they are not joined (or are one).
    std::vector<KTSerialKey<9>> FindPath(const KTAbstractKey& from, const KTAbstractKey& to) const;
    /// Whether the occurrences are joined through one or more relationships;
    /// an occurrence is not related to itself by this test.
    bool IsRelated(const KTAbstractKey& from, const KTAbstractKey& to) const;
    std::unique_ptr<DBCatalogMember> MakeMember(const KTAbstractKey& key) override;
    std::unique_ptr<DBMemberIterator> MakeTableIterator(int32_t ordering) { return MakeIterator(ordering); }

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
    bool IsRelated(const KTAbstractKey& other) const {
        return static_cast<const DBTableAliasCatalog&>(GetParentCatalog()).IsRelated(GetKey(), other);
    }
    /// The file of the base table: always this one (KLocalToFile), as tables
    /// of other files are not reached from here.
    const KTAbstractKey& GetBaseTableFileKey() const { return KLocalToFile; }
};

} // namespace Quarn
