#include "dbcore/DBRelatedSet.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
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

// Every write and roll-back of the file and of its temporary store is
// counted, and the counts only grow: what was read while their sum stays the
// same is still good.
uint64_t WriteStamp(const DBFileUser& fileUser) {
    const KTFile* main = fileUser.GetMainFile();
    const KTFile* temp = fileUser.GetTempFile();
    return (main ? main->GetModCount() : 0) + (temp ? temp->GetModCount() : 0);
}

// The stamp a match value read at `readAt` stays good for: only a stored
// value of a data field is the same while nothing is written (a calculation
// may read the clock, a summary the found set), and only when the read
// itself wrote nothing.
std::optional<uint64_t> KeptMatchStamp(DBFileUser& fileUser, const KTAbstractKey& tableKey,
                                       const KTAbstractKey& fieldKey, uint64_t readAt) {
    DBFileUser::FieldFacts facts;
    if (!fileUser.GetFieldFacts(tableKey, fieldKey, facts) || !facts.exists ||
        facts.fieldType != DBField::kFieldTypeData || WriteStamp(fileUser) != readAt)
        return std::nullopt;
    return readAt;
}

// Whether the listing reads only the related records themselves: then the
// same records of an unchanged table are listed alike for any parent record.
// A filter may read the parent or the clock, a sort another table.
bool ListsByOwnValues(const DBRelatedSet::Listing& listing, const KTAbstractKey& relatedAliasKey) {
    if (!listing.filterText.empty()) return false;
    const auto& entries = listing.sortSpec.GetEntryVector();
    return std::all_of(entries.begin(), entries.end(), [&](const DBSortSpec::Entry& entry) {
        return entry.field.GetTableAliasKey() == KTSerialKey<9>(relatedAliasKey);
    });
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
                            std::unique_ptr<DBRelatedSet>& set, const Listing& listing) {
    const DBRowSet* parentRows = recordCursor.GetRowSet();
    DBFile* file = fileUser.GetMainFile();
    if (!parentRows || !file) {
        set.reset();
        return DBError(DBError::kInvalidRequest);
    }
    const KTSerialKey<9> parentAlias = parentRows->GetTableAliasKey();
    // A portal asks again on every drawing and scroll step: while nothing was
    // written, the same parent record holds the same stored match value and
    // the relationship is the one read, so the set held is still the answer.
    if (set && &set->mFileUser == &fileUser && set->mMatchReadAt == WriteStamp(fileUser) &&
        recordCursor.IsValid() && set->mParentAliasKey == parentAlias &&
        set->mParentTableKey == parentRows->GetTableKey() && set->mParentRecordKey == recordCursor.GetRowKey() &&
        set->GetRelatedAliasKey() == KTSerialKey<9>(relatedAliasKey) &&
        set->mAccessFlags == recordCursor.GetAccessFlags() && set->mListing == listing &&
        set->mRecordsStamp == file->GetRecordsStamp(set->mRows->GetTableKey().GetValue()))
        return {};
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    KTSerialKey<9> ownField, farField;
    if (!aliases.GetRelationship(parentAlias, relatedAliasKey, ownField, farField)) {
        set.reset();
        return DBError(DBError::kInvalidRequest);
    }
    if (!recordCursor.IsValid()) {
        set.reset();
        return DBError(DBError::kDataMissing);
    }
    const uint64_t readAt = WriteStamp(fileUser);
    DBData matchValue;
    DBError error = fileUser.GetFieldData(DBFieldSpec(parentAlias, ownField), recordCursor, matchValue);
    if (error.IsError()) {
        set.reset();
        return error;
    }
    // The same records as long as the same match value finds them in a
    // table nothing was written to since.
    if (set && &set->mFileUser == &fileUser && set->mParentAliasKey == parentAlias &&
        set->GetRelatedAliasKey() == KTSerialKey<9>(relatedAliasKey) && set->mFarMatchField == farField &&
        set->mAccessFlags == recordCursor.GetAccessFlags() && set->mListing == listing &&
        ListsByOwnValues(listing, relatedAliasKey) && set->mMatchValue.GetAsText() == matchValue.GetAsText() &&
        set->mRecordsStamp == file->GetRecordsStamp(set->mRows->GetTableKey().GetValue())) {
        set->mParentTableKey = parentRows->GetTableKey();
        set->mParentRecordKey = recordCursor.GetRowKey();
        set->mMatchValue = matchValue;
        set->mMatchReadAt = KeptMatchStamp(fileUser, parentRows->GetTableKey(), ownField, readAt);
        return {};
    }
    set.reset();
    RefCountedObjPtr<DBRowSet> rows;
    if (error = fileUser.FindRelatedRecords(relatedAliasKey, farField, matchValue.GetAsText(), rows); error.IsError())
        return error;
    std::unique_ptr<DBRelatedSet> made(new DBRelatedSet(fileUser, std::move(rows)));
    made->mParentTableKey = parentRows->GetTableKey();
    made->mParentRecordKey = recordCursor.GetRowKey();
    made->mParentAliasKey = parentAlias;
    made->mFarMatchField = farField;
    made->mMatchValue = matchValue;
    made->mAccessFlags = recordCursor.GetAccessFlags();
    made->mRecordsStamp = file->GetRecordsStamp(made->mRows->GetTableKey().GetValue());
    made->mListing = listing;
    made->ApplyListing();
    // Working out the filter may write (a calculation kept with its record),
    // and the stamps say what the listed set was read under.
    made->mRecordsStamp = file->GetRecordsStamp(made->mRows->GetTableKey().GetValue());
    made->mMatchReadAt = KeptMatchStamp(fileUser, made->mParentTableKey, ownField, readAt);
    set = std::move(made);
    return {};
}

bool DBRelatedSet::IsCached(const DBRecordCursor& cursor, const KTAbstractKey& tableKey,
                            const KTAbstractKey& recordKey) {
    const DBRowSet* rows = cursor.GetRowSet();
    if (!rows || !cursor.IsValid()) return false;
    return IsCached(rows->GetTableKey(), cursor.GetRowKey(), tableKey, recordKey);
}

bool DBRelatedSet::IsCached(const KTAbstractKey& parentTableKey, const KTAbstractKey& parentRecordKey,
                            const KTAbstractKey& tableKey, const KTAbstractKey& recordKey) {
    for (const DBRelatedSet* set : LiveSets()) {
        if (!(set->mParentTableKey == parentTableKey) || !(set->mParentRecordKey == parentRecordKey)) continue;
        if (set->mRows->GetTableKey() == tableKey && set->mRows->FindRow(recordKey) != 0) return true;
    }
    return false;
}

void DBRelatedSet::ApplyListing() {
    if (!mListing.filterText.empty()) {
        const KTSerialKey<9> context =
            mListing.filterContextKey.GetValue() == 0 ? mRows->GetTableAliasKey() : mListing.filterContextKey;
        DBCalcFormula formula;
        // A formula that does not compile hides nothing: the user sees every
        // record rather than an empty portal with no sign why. Nor does one
        // worked out from an occurrence of another table, whose records the
        // related ones are not.
        KTSerialKey<9> contextTable;
        if (!mFileUser.GetOccurrenceTable(context, contextTable).IsError() &&
            contextTable == mRows->GetTableKey() &&
            !formula.Set(DBCalcScan("en", &mFileUser.GetTableAliasCatalog()), mListing.filterText, context, 0)
                 .IsError()) {
            std::vector<uint64_t> kept;
            kept.reserve(mRows->GetRowCount());
            mRows->ForEachRow([&](uint64_t serial) {
                DBCalcContext calc;
                calc.fileUser = &mFileUser;
                calc.tableAliasKey = context;
                calc.recordKey = KTSerialKey<9>(serial);
                DBData result;
                if (formula.Evaluate(calc, result).IsError() || (!result.IsEmpty() && result.GetAsNumber() != 0))
                    kept.push_back(serial);
                return true;
            });
            mRows->SetSerials(std::move(kept));
        }
    }
    // An order the engine cannot put the records in leaves the relation's.
    if (!mListing.sortSpec.IsEmpty()) (void)mFileUser.SortRecords(*mRows, mListing.sortSpec);
}

RefCountedObjPtr<DBCursor> DBRelatedSet::MakeCursor(uint64_t offset, int32_t rowHint) const {
    RefCountedObjPtr<DBCursor> cursor(new DBCursor(mRows.get(), offset));
    cursor->SetAccessFlags(mAccessFlags);
    cursor->SetReadAheadHint(rowHint);
    return cursor;
}

bool DBRelatedSet::CanCreateRelated() const {
    if (mMatchValue.GetAsText().empty()) return false;
    if (!mCanCreate) mCanCreate = mFileUser.GetTableAliasCatalog().CreatesRelated(mParentAliasKey, GetRelatedAliasKey());
    return *mCanCreate;
}

DBError DBRelatedSet::CreateRelated(KTSerialKey<9>& recordKey) {
    if (!CanCreateRelated()) return DBError(DBError::kInvalidRequest);
    DBFile* file = mFileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    const uint64_t table = mRows->GetTableKey().GetValue();
    // The set takes in its own new record; a change from elsewhere since it
    // was read still has it read anew.
    const bool current = mRecordsStamp == file->GetRecordsStamp(table);
    DBRecord record(mFileUser, mRows->GetTableKey());
    DBError error = record.SetFieldData(mFarMatchField, mMatchValue);
    if (!error.IsError()) error = record.Commit();
    if (error.IsError()) return error;
    recordKey = record.GetKey();
    // The new record joins the set only when the account may see it; made
    // but not shown, it is left out as a new read of the set would leave it.
    if (!mFileUser.CanViewRecord(mRows->GetTableKey(), recordKey)) return {};
    std::vector<uint64_t> serials;
    serials.reserve(mRows->GetRowCount() + 1);
    mRows->ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    serials.push_back(recordKey.GetValue());
    mRows->SetSerials(std::move(serials));
    if (current) mRecordsStamp = file->GetRecordsStamp(table);
    return {};
}

} // namespace Quarn
