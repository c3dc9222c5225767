#include "dbcore/DBRelatedSet.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"

#include <algorithm>
#include <vector>

namespace Quarn {

namespace {

// The sets alive now, for IsCached. The user-interface thread alone makes
// and drops them.
std::vector<const DBRelatedSet*>& LiveSets() {
    static std::vector<const DBRelatedSet*> sets;
    return sets;
}

} // namespace

DBRelatedSet::DBRelatedSet(DBFileUser& fileUser, RefCountedObjPtr<DBRowSet> rows)
    : mFileUser(fileUser), mRows(std::move(rows)) {
    LiveSets().push_back(this);
}

DBRelatedSet::~DBRelatedSet() {
    auto& sets = LiveSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

DBError DBRelatedSet::Setup(DBFileUser& fileUser, const DBCursor& recordCursor, const KTAbstractKey& relatedAliasKey,
                            std::unique_ptr<DBRelatedSet>& set) {
    set.reset();
    const DBRowSet* parentRows = recordCursor.GetRowSet();
    if (!parentRows) return DBError(DBError::kInvalidRequest);
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    const KTSerialKey<9> parentAlias = parentRows->GetTableAliasKey();
    KTSerialKey<9> ownField, farField;
    if (!aliases.GetRelationship(parentAlias, relatedAliasKey, ownField, farField))
        return DBError(DBError::kInvalidRequest);
    if (!recordCursor.IsValid()) return DBError(DBError::kDataMissing);
    DBData matchValue;
    DBError error = fileUser.GetFieldData(DBFieldSpec(parentAlias, ownField), recordCursor, matchValue);
    if (error.IsError()) return error;
    RefCountedObjPtr<DBRowSet> rows;
    if (error = fileUser.FindRelatedRecords(relatedAliasKey, farField, matchValue.GetAsText(), rows); error.IsError())
        return error;
    std::unique_ptr<DBRelatedSet> made(new DBRelatedSet(fileUser, std::move(rows)));
    made->mParentTableKey = parentRows->GetTableKey();
    made->mParentRecordKey = recordCursor.GetRowKey();
    made->mFarMatchField = farField;
    made->mMatchValue = matchValue;
    made->mCanCreate = aliases.CreatesRelated(parentAlias, relatedAliasKey);
    made->mAccessFlags = recordCursor.GetAccessFlags();
    set = std::move(made);
    return {};
}

bool DBRelatedSet::IsCached(const DBRecordCursor& cursor, const KTAbstractKey& tableKey,
                            const KTAbstractKey& recordKey) {
    const DBRowSet* rows = cursor.GetRowSet();
    if (!rows || !cursor.IsValid()) return false;
    for (const DBRelatedSet* set : LiveSets()) {
        if (!(set->mParentTableKey == rows->GetTableKey()) || !(set->mParentRecordKey == cursor.GetRowKey()))
            continue;
        if (set->mRows->GetTableKey() == tableKey && set->mRows->FindRow(recordKey) != 0) return true;
    }
    return false;
}

RefCountedObjPtr<DBCursor> DBRelatedSet::MakeCursor(uint64_t offset, int32_t rowHint) const {
    RefCountedObjPtr<DBCursor> cursor(new DBCursor(mRows.get(), offset));
    cursor->SetAccessFlags(mAccessFlags);
    cursor->SetReadAheadHint(rowHint);
    return cursor;
}

DBError DBRelatedSet::CreateRelated(KTSerialKey<9>& recordKey) {
    if (!CanCreateRelated()) return DBError(DBError::kInvalidRequest);
    DBRecord record(mFileUser, mRows->GetTableKey());
    DBError error = record.SetFieldData(mFarMatchField, mMatchValue);
    if (!error.IsError()) error = record.Commit();
    if (error.IsError()) return error;
    recordKey = record.GetKey();
    std::vector<uint64_t> serials;
    serials.reserve(mRows->GetRowCount() + 1);
    mRows->ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    serials.push_back(recordKey.GetValue());
    mRows->SetSerials(std::move(serials));
    return {};
}

} // namespace Quarn
