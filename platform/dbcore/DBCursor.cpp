/*
 * Moves a cursor through a row set by offset or by key. Set, GetNext, GetPrev and GetEnd each work
 * out an offset and hand it to Get, which checks the range and then changes offset and key
 * together, so a failed move changes neither.
 */
#include "dbcore/DBCursor.h"

#include "dbcore/DBFieldSpec.h"

namespace Quarn {

DBCursor::DBCursor(DBRowSet* rowSet, uint64_t offset) : mRowSet(rowSet) {
    Get(offset);
}

RefCountedObjPtr<DBCursor> DBCursor::MakeCursor(DBRowSet* rowSet, const KTAbstractKey& rowKey) {
    RefCountedObjPtr<DBCursor> cursor(new DBCursor(rowSet, 0));
    cursor->Set(rowKey);
    return cursor;
}

DBCursor* DBCursor::Choose(DBCursor* recordCursor, DBCursor* relatedCursor, const DBFieldSpec& fieldSpec) {
    if (relatedCursor && relatedCursor->GetRowSet() &&
        relatedCursor->GetRowSet()->GetTableAliasKey() == fieldSpec.GetTableAliasKey())
        return relatedCursor;
    return recordCursor;
}

void DBCursor::SetRowSet(DBRowSet* rowSet) {
    mRowSet = rowSet;
    // Cleared first because Get(1) changes nothing when the new set is null or empty, and the old
    // set's place would remain.
    mOffset = 0;
    mRowKey = KTSerialKey<9>();
    Get(1);
}

DBError DBCursor::Get(uint64_t offset) {
    if (!mRowSet || offset == 0 || offset > mRowSet->GetRowCount()) return DBError(DBError::kDataMissing);
    mOffset = offset;
    mRowKey = mRowSet->GetRowKey(offset);
    return {};
}

DBError DBCursor::Set(const KTAbstractKey& rowKey) {
    uint64_t offset = mRowSet ? mRowSet->FindRow(rowKey) : 0;
    return offset ? Get(offset) : DBError(DBError::kDataMissing);
}

DBError DBCursor::GetNext() {
    // From no row, offset 0, this goes to row 1.
    return Get(mOffset + 1);
}

DBError DBCursor::GetPrev() {
    return mOffset > 1 ? Get(mOffset - 1) : DBError(DBError::kDataMissing);
}

DBError DBCursor::GetEnd() {
    return mRowSet ? Get(mRowSet->GetRowCount()) : DBError(DBError::kDataMissing);
}

} // namespace Quarn
