// Looking up again the values a match field brings, in every record of a
// window's found set.
#include "basekit/Task.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFindCriterion.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/RecordRunClaims.h"

namespace Quarn {

namespace {

/// The task the program's task handler shows while the records are written.
constexpr int32_t kRelookupTask = 155;

/// One looked-up field of the found set's table that the match field feeds.
struct LookupTarget {
    KTSerialKey<9> field;
    int32_t dataType{0};
    DBField::LookupDef lookup;
    /// The related occurrence's match field.
    KTSerialKey<9> relatedMatchField;
    unistring constant;
};

/// The looked-up fields of the found set's table fed by the match field
/// through a relationship from the set's occurrence.
std::vector<LookupTarget> FindLookupTargets(DBFileUser& fileUser, const DBRowSet& rows, const DBFieldSpec& match) {
    std::vector<LookupTarget> targets;
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(rows.GetTableKey());
    if (!fields || match.GetTableAliasKey() != rows.GetTableAliasKey()) return targets;
    const DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    for (const KTSerialKey<9>& key : fields->GetOrdered(DBCatalog::kOrderByCreation)) {
        DBField field(*fields, key);
        LookupTarget target;
        if (!field.HasAnyOfOptions(DBField::kOptionLookup) || !field.GetLookupDef(target.lookup)) continue;
        // Only lookups that start from the window's occurrence go through its match fields.
        if (target.lookup.context != rows.GetTableAliasKey()) continue;
        KTSerialKey<9> ownField;
        if (!aliases.GetRelationship(target.lookup.context, target.lookup.source.GetTableAliasKey(), ownField,
                                     target.relatedMatchField) ||
            !(ownField == match.GetFieldKey()))
            continue;
        target.field = key;
        target.dataType = field.GetDataType();
        target.constant = field.GetLookupConstant();
        targets.push_back(target);
    }
    return targets;
}

/// The source occurrence's record whose match value is the nearest below the
/// value (or above it, for kLookupNextHigher); none when no value lies on
/// that side. Empty match values take no part; among equal ones the first
/// created counts.
DBError FindNearestRecord(DBFileUser& fileUser, const LookupTarget& target, const DBData& matchValue,
                          KTSerialKey<9>& nearest) {
    nearest = KTSerialKey<9>();
    if (matchValue.IsEmpty() || matchValue.GetAsText().empty()) return {};
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = fileUser.FindAll(target.lookup.source.GetTableAliasKey(), all); error.IsError())
        return error.GetError() == DBError::kNoRecordsMatch ? DBError() : error;
    DBFieldCatalog* fields = all ? fileUser.GetFieldCatalog(all->GetTableKey()) : nullptr;
    if (!fields || !fields->MemberExists(target.relatedMatchField)) return DBError(DBError::kDataMissing);
    const DBField relatedMatch(*fields, target.relatedMatchField);
    const int32_t dataType = relatedMatch.GetDataType();
    const DBFindCriterion order = DBFindCriterion::OrderOf(dataType, relatedMatch.GetIndexLanguage().c_str());
    // The match value read as the related field reads its own.
    DBData wanted = matchValue;
    if (wanted.GetDataType() != dataType && wanted.SetAsText(matchValue.GetAsText(), dataType).IsError()) return {};
    std::vector<DBData> column;
    if (DBError error = fileUser.ReadFieldColumn(*all, target.relatedMatchField, 1, column); error.IsError())
        return error;
    const bool lower = target.lookup.type == DBField::kLookupNextLower;
    const DBData* best = nullptr;
    for (size_t row = 0; row < column.size(); ++row) {
        const DBData& value = column[row];
        if (value.IsEmpty() || value.GetAsText().empty()) continue;
        const int side = order.Compare(value, wanted);
        if (lower ? side >= 0 : side <= 0) continue;
        // Nearer than the best so far: above it when looking below, and below it when looking above.
        if (best && (lower ? order.Compare(value, *best) <= 0 : order.Compare(value, *best) >= 0)) continue;
        best = &value;
        nearest = all->GetRowKey(row + 1);
    }
    return {};
}

/// Sets, in the record being written, the value each lookup takes for the
/// match value: its first related record's, or what its lookup says without
/// one. The fields given a value are added to `changed`.
DBError SetLookedUpValues(DBFileUser& fileUser, const std::vector<LookupTarget>& targets, const DBData& matchValue,
                          DBRecord& record, std::vector<KTSerialKey<9>>* changed) {
    for (const LookupTarget& target : targets) {
        RefCountedObjPtr<DBRowSet> related;
        const DBError found = fileUser.FindRelatedRecords(target.lookup.source.GetTableAliasKey(),
                                                          target.relatedMatchField, matchValue.GetAsText(), related);
        // A lookup whose table or fields are gone leaves the value as it is.
        if (found.GetError() == DBError::kDataMissing) continue;
        if (found.IsError() && found.GetError() != DBError::kNoRecordsMatch) return found;
        DBData value;
        KTSerialKey<9> sourceKey;
        if (related && !related->IsEmpty()) {
            sourceKey = related->GetRowKey(1);
        } else if (target.lookup.type == DBField::kLookupNextLower ||
                   target.lookup.type == DBField::kLookupNextHigher) {
            if (DBError error = FindNearestRecord(fileUser, target, matchValue, sourceKey);
                error.GetError() == DBError::kDataMissing)
                continue;
            else if (error.IsError())
                return error;
        }
        if (sourceKey.GetValue() != 0) {
            const KTSerialKey<9> sourceTable =
                fileUser.GetTableAliasCatalog().GetBaseTableKey(target.lookup.source.GetTableAliasKey());
            const DBRecord source(fileUser, sourceTable, sourceKey);
            if (DBError error =
                    source.GetFieldData(target.lookup.source.GetFieldKey(), value,
                                        std::max<uint16_t>(target.lookup.source.GetRepetition(), 1));
                error.GetError() == DBError::kDataMissing)
                continue;
            else if (error.IsError())
                return error;
            if (value.IsEmpty() && (target.lookup.flags & DBField::kLookupSkipEmpty)) continue;
        } else if (target.lookup.type == DBField::kLookupConstant) {
            if (DBError error = value.SetAsText(target.constant, target.dataType); error.IsError()) return error;
        } else {
            continue; // no match: the value stays
        }
        if (value.IsEmpty()) value.Clear(target.dataType);
        if (!value.IsEmpty() && value.GetDataType() != target.dataType)
            if (DBError error = value.SetAsText(value.GetAsText(), target.dataType); error.IsError()) return error;
        if (DBError error = record.SetFieldData(target.field, value); error.IsError()) return error;
        if (changed) changed->push_back(target.field);
    }
    return {};
}

} // namespace

bool DataEntryView::IsLookupMatchField(const DBFieldSpec& field) const {
    const DBRowSet* rows = GetRowSet();
    return rows && !FindLookupTargets(*mFileUser, *rows, field).empty();
}

DBError DataEntryView::LookUpFromMatchField(const DBFieldSpec& match, const DBData& matchValue, DBRecord& record,
                                            std::vector<KTSerialKey<9>>& changed) const {
    const DBRowSet* rows = GetRowSet();
    if (!rows || !(record.GetTableKey() == rows->GetTableKey())) return {};
    const std::vector<LookupTarget> targets = FindLookupTargets(*mFileUser, *rows, match);
    if (targets.empty()) return {};
    return SetLookedUpValues(*mFileUser, targets, matchValue, record, &changed);
}

bool DataEntryView::ConfirmRelookup(const DBField&) {
    return false;
}

DBError DataEntryView::RelookupRecords() {
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    DBRowSet* rows = GetRowSet();
    const ActiveObjectBase* active = GetActiveObject();
    if (!rows || rows->IsEmpty() || !active || !active->IsActive() || !active->IsFieldObject() ||
        active->GetPortalRow().GetValue())
        return DBError(DBError::kInvalidRequest);
    const DBFieldSpec match = active->GetFieldSpec();
    const std::vector<LookupTarget> targets = FindLookupTargets(*mFileUser, *rows, match);
    // A field no lookup goes through brings nothing to look up.
    if (targets.empty()) return DBError(DBError::kInvalidRequest);
    DBFieldCatalog* fields = match.GetFieldCatalog(*mFileUser);
    if (!fields) return DBError(DBError::kDataMissing);
    const DBField matchField(*fields, match.GetFieldKey());
    // What was typed into the match field counts: it is written first.
    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    if (!ConfirmRelookup(matchField)) return DBError(DBError::kUserCancel);

    const uint64_t count = rows->GetRowCount();
    const uint16_t matchRepetition = std::max<uint16_t>(match.GetRepetition(), 1);
    uint64_t held = 0;
    uint64_t written = 0;
    DBError result;
    {
        Task task(kRelookupTask);
        task.SetRange(0, static_cast<int64_t>(count));
        for (uint64_t offset = 1; offset <= count && !result.IsError(); ++offset) {
            if (!task.Continue()) {
                result = DBError(DBError::kUserCancel);
                break;
            }
            task.SetCurrent(static_cast<int64_t>(offset));
            const KTSerialKey<9> recordKey = rows->GetRowKey(offset);
            DBRecord record(*mFileUser, rows->GetTableKey(), recordKey);
            if (!record.Exists()) continue;
            // Another window's edit, or in a hosted file another client's;
            // the claim lasts until the record is written to the host.
            RecordRunClaims claims(*mFileUser, rows->GetTableKey());
            bool heldElsewhere = IsRecordHeldElsewhere(recordKey);
            if (!heldElsewhere && (result = claims.Claim(recordKey, heldElsewhere)).IsError()) break;
            if (heldElsewhere) {
                ++held;
                continue;
            }
            DBData matchValue;
            if (result = record.GetFieldData(match.GetFieldKey(), matchValue, matchRepetition); result.IsError())
                break;
            if (result = SetLookedUpValues(*mFileUser, targets, matchValue, record, nullptr); result.IsError())
                break;
            if (!result.IsError() && record.IsDirty()) {
                result = record.Commit();
                if (!result.IsError()) ++written;
            }
        }
    }
    if (written > 0) mFileUser->NotifyRecordsChange(rows->GetTableKey());
    OnRecordChange();
    if (result.IsError() || held == 0) return result;
    DBError locked(kRecordsLocked);
    locked.AttachCounts(static_cast<int64_t>(held), static_cast<int64_t>(count));
    return locked;
}

} // namespace Quarn
