#include "dbcore/DBTableAliasCatalog.h"

#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

namespace Quarn {

DBError DBTableAliasCatalog::CreateTableAlias(const unistring& name, const KTAbstractKey& baseTableKey,
                                              KTSerialKey<9>& key) {
    if (!DBTableCatalog(GetFile()).MemberExists(baseTableKey)) return DBError(DBError::kDataMissing);
    KTTransaction transaction(GetFile());
    DBTableAlias alias(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = alias.Create(name);
    if (!error.IsError()) error = alias.SetBaseTableKey(baseTableKey);
    if (!error.IsError()) error = alias.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        alias.SetKey(KUnknown);
        return error;
    }
    key = alias.GetKey();
    NoteChange(key);
    return {};
}

KTSerialKey<9> DBTableAliasCatalog::GetBaseTableKey(const KTAbstractKey& tableAliasKey) {
    return DBTableAlias(*this, tableAliasKey).GetBaseTableKey();
}

KTSerialKey<9> DBTableAlias::GetBaseTableKey() const {
    KTSerialKey<9> key;
    if (!ReadKeyItem(KBaseTable, key)) return KTSerialKey<9>();
    return key;
}

DBError DBTableAlias::SetBaseTableKey(const KTAbstractKey& tableKey) {
    return WriteKeyItem(KBaseTable, tableKey);
}

} // namespace Quarn
