#include "dbcore/DBRecord.h"
#include "dbcore/DBFieldValues.h"
#include "dbcore/DBCalc.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecordLedger.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <algorithm>
#include <optional>

namespace Quarn {

namespace {

/// The path of a value below the table's records node.
KTKey<255> ValuePath(const KTAbstractKey& recordKey, const KTAbstractKey& fieldKey, uint16_t repetition) {
    KTKey<255> path(recordKey);
    path.Append(fieldKey);
    if (repetition > 1) path.Append(KTInt16Key(repetition));
    return path;
}

KTKey<255> TablePath(const KTAbstractKey& tableKey) {
    KTKey<255> path(KRecords);
    path.Append(tableKey);
    return path;
}

} // namespace

DBRecord::DBRecord(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey)
    : mFileUser(fileUser), mTableKey(tableKey), mKey(recordKey) {}

bool DBRecord::Exists() const {
    KTPosition records;
    DBFile* file = mFileUser.GetMainFile();
    return !IsNew() && file && records.GetAnchor(*file, TablePath(mTableKey)) && records.NodeExists(mKey);
}

DBError DBRecord::CheckField(const KTAbstractKey& fieldKey, uint16_t repetition, int32_t& dataType,
                             int32_t* fieldType) const {
    DBFileUser::FieldFacts facts;
    if (!mFileUser.GetFieldFacts(mTableKey, fieldKey, facts) || !facts.exists) return DBError(DBError::kDataMissing);
    if (repetition < 1 || repetition > facts.maxRepetitions) return DBError(DBError::kInvalidRequest);
    dataType = facts.dataType;
    if (fieldType) *fieldType = facts.fieldType;
    return {};
}

namespace {

/// Calculations that read calculations nest; a loop among them (which
/// SetCalculation refuses, but a file may hold) ends here.
thread_local int32_t sCalcDepth = 0;
constexpr int32_t kMaxCalcDepth = 64;

} // namespace

DBError DBRecord::Calculate(const KTAbstractKey& fieldKey, int32_t dataType, DBData& data) const {
    data.Clear(dataType);
    std::shared_ptr<const DBCalcFormula> formula;
    if (DBError error = mFileUser.GetFieldFormula(mTableKey, fieldKey, formula); error.IsError())
        return error == DBError::kDataMissing ? DBError() : error;
    if (sCalcDepth >= kMaxCalcDepth) return DBError(kCalcTooComplex);
    DBCalcContext calc;
    calc.fileUser = &mFileUser;
    calc.tableAliasKey = formula->GetContextKey();
    calc.recordKey = mKey;
    calc.record = this;
    DBData result;
    ++sCalcDepth;
    DBError error = formula->Evaluate(calc, result);
    --sCalcDepth;
    if (error.IsError()) return error;
    if (result.IsEmpty() || result.GetDataType() == dataType) {
        data = result;
        if (data.IsEmpty()) data.Clear(dataType);
        return {};
    }
    // A result of another type is read as the field's type; one that has no
    // form in it is empty.
    if (data.SetAsText(result.GetAsText(), dataType).IsError()) data.Clear(dataType);
    return {};
}

DBError DBRecord::RecomputeStoredCalculations() {
    // Unstored calculations are followed too: a stored one may read them.
    const auto calcs = mFileUser.GetCalcFields(mTableKey);
    if (!calcs || calcs->empty()) return {};
    std::vector<char> done(calcs->size(), 0);
    // A calculation is computed again when a value it reads changed, until
    // nothing more changes; a new record computes them all.
    std::vector<uint64_t> changed;
    for (const auto& pending : mPending) changed.push_back(pending.first.first);
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < calcs->size(); ++i) {
            if (done[i]) continue;
            const DBFileUser::CalcFieldFacts& entry = (*calcs)[i];
            const bool affected = IsNew() || std::ranges::any_of(entry.reads, [&](const KTSerialKey<9>& read) {
                                      return std::ranges::find(changed, read.GetValue()) != changed.end();
                                  });
            if (!affected) continue;
            if (entry.stored) {
                DBData value;
                if (Calculate(entry.key, entry.dataType, value).IsError()) value.Clear(entry.dataType);
                mPending[{entry.key.GetValue(), 1}] = value;
            }
            changed.push_back(entry.key.GetValue());
            done[i] = 1;
            again = true;
        }
    }
    return {};
}

bool DBRecord::HoldsAsIs(int32_t dataType, const DBData& data) {
    // A container field holds a file reference, or a plain text, as text.
    return dataType == DBData::kTypeContainer && data.GetDataType() == DBData::kTypeText;
}

DBError DBRecord::ReadValue(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                            const KTAbstractKey& fieldKey, uint16_t repetition, int32_t dataType,
                            DBData& data) {
    data.Clear(dataType);
    KTPosition records;
    std::vector<uint8_t> stored;
    if (!records.GetAnchor(file, TablePath(tableKey))) return {};
    // A record is shown with its other values, so they come in the same
    // query, unless this one was read already.
    const KTKey<255> path = ValuePath(recordKey, fieldKey, repetition);
    if (!records.IsKept(path)) (void)records.ReadAhead(recordKey);
    if (records.Get(path, stored) == 0) return {};
    return DecodeValue(stored, dataType, data);
}

DBError DBRecord::ReadAhead(KTFile& file, const KTAbstractKey& tableKey, uint64_t first, uint64_t last,
                            std::span<const KTSerialKey<9>> fieldKeys) {
    KTPosition records;
    if (first > last || !records.GetAnchor(file, TablePath(tableKey))) return {};
    return records.ReadAheadChildren(KTSerialKey<9>(first), KTSerialKey<9>(last), fieldKeys);
}

DBError DBRecord::ReadAheadOfSet(KTFile& file, const DBRowSet& rows, uint64_t offset, uint64_t last,
                                 std::span<const KTSerialKey<9>> fieldKeys) {
    const uint64_t end = std::min({last, rows.GetRowCount(), offset + kReadAheadRecords - 1});
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (uint64_t at = offset; at <= end; ++at) {
        const uint64_t serial = rows.GetRowKey(at).GetValue();
        low = std::min(low, serial);
        high = std::max(high, serial);
    }
    if (low > high || high - low >= 2 * kReadAheadRecords) return {};
    return ReadAhead(file, rows.GetTableKey(), low, high, fieldKeys);
}

DBError DBRecord::DecodeValue(std::span<const uint8_t> stored, int32_t dataType, DBData& data) {
    data.Clear(dataType);
    if (stored.empty()) return {};
    if (!data.Unflatten(stored)) {
        data.Clear(dataType);
        return DBError(DBError::kFileDamaged);
    }
    // A value kept before its field changed type reads through its text; one
    // that has no form in the new type reads as empty.
    if (data.GetDataType() != dataType && !HoldsAsIs(dataType, data)) data.SetAsText(data.GetAsText(), dataType);
    return {};
}

DBError DBRecord::GetFieldData(const KTAbstractKey& fieldKey, DBData& data, uint16_t repetition) const {
    // The field's facts are looked up once for every question below.
    DBFileUser::FieldFacts facts;
    if (!mFileUser.GetFieldFacts(mTableKey, fieldKey, facts) || !facts.exists) {
        data.Clear();
        return DBError(DBError::kDataMissing);
    }
    if (repetition < 1 || repetition > facts.maxRepetitions) {
        data.Clear();
        return DBError(DBError::kInvalidRequest);
    }
    const int32_t dataType = facts.dataType;
    if (facts.fieldType == DBField::kFieldTypeCalculation) {
        // A stored result is read while nothing it may read has changed; an
        // unstored one, and one of a record being edited, is computed.
        if ((facts.options & DBField::kOptionUnstored) == 0 && !IsNew() && mPending.empty()) {
            const DBError error =
                ReadValue(*mFileUser.GetMainFile(), mTableKey, mKey, fieldKey, repetition, dataType, data);
            if (error.IsError() || !data.IsEmpty()) return error;
        }
        return Calculate(fieldKey, dataType, data);
    }
    KTSerialKey<9> field(fieldKey);
    if (auto pending = mPending.find({field.GetValue(), repetition}); pending != mPending.end()) {
        data = pending->second;
        return {};
    }
    if (facts.IsGlobalData())
        return DBField(*mFileUser.GetFieldCatalog(mTableKey), fieldKey).GetGlobalValue(data, repetition);
    if (IsNew()) {
        data.Clear(dataType);
        return {};
    }
    return ReadValue(*mFileUser.GetMainFile(), mTableKey, mKey, fieldKey, repetition, dataType, data);
}

DBError DBRecord::SetFieldData(const KTAbstractKey& fieldKey, const DBData& data, uint16_t repetition) {
    int32_t dataType = 0;
    int32_t fieldType = 0;
    DBError error = CheckField(fieldKey, repetition, dataType, &fieldType);
    if (error.IsError()) return error;
    if (mFileUser.IsReadOnly() || fieldType != DBField::kFieldTypeData ||
        (!data.IsEmpty() && data.GetDataType() != dataType && !HoldsAsIs(dataType, data)))
        return DBError(DBError::kInvalidRequest);
    DBData& pending = mPending[{KTSerialKey<9>(fieldKey).GetValue(), repetition}];
    pending = data;
    if (data.IsEmpty()) pending.Clear(dataType);
    return {};
}

DBError DBRecord::Commit() {
    return CommitWithin(true);
}

DBError DBRecord::CommitInBatch() {
    return CommitWithin(false);
}

DBError DBRecord::CommitWithin(bool ownTransaction) {
    DBFile* file = mFileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    // The table's node found once serves the check and the writes.
    KTPosition records;
    if (!IsNew() && (!records.GetAnchor(*file, TablePath(mTableKey)) || !records.NodeExists(mKey)))
        return DBError(DBError::kDataMissing);
    if (DBError error = RecomputeStoredCalculations(); error.IsError()) return error;
    // Every value is flattened before anything is written: one that has no
    // stored form fails the commit with the record's values untouched.
    std::vector<std::vector<uint8_t>> flattened;
    flattened.reserve(mPending.size());
    for (const auto& pending : mPending) {
        flattened.emplace_back();
        if (DBError error = pending.second.Flatten(flattened.back()); error.IsError()) return error;
    }
    // What was read of the table's records before may no longer hold.
    file->NoteRecordsChange(mTableKey.GetValue());
    // Inside a batch that goes back whole on a failure, a transaction of the
    // record's own would only cost a savepoint a record.
    std::optional<KTTransaction> transaction;
    if (ownTransaction || file->GetTransactionDepth() == 0) transaction.emplace(*file);
    DBError error = transaction ? transaction->GetError() : DBError();
    if (!error.IsError() && IsNew()) error = records.PutAnchor(*file, TablePath(mTableKey));
    KTSerialKey<9> key = mKey;
    if (!error.IsError() && IsNew()) error = DBRecordLedger::StartIfNew(records);
    if (!error.IsError() && IsNew()) error = records.GenerateSerialKey(key);
    if (!error.IsError() && IsNew()) error = records.Put(key);
    // A table none of whose fields has an index spares each value the look for its own.
    KTPosition tableIndexes;
    const bool tableIndexed =
        tableIndexes.GetAnchor(*file, KTAbstractKey::Concat(KFieldIndexes, mTableKey));
    // A record's first repetitions are children of its node: they go in
    // together, after the index entries and the other repetitions.
    std::vector<KTSerialKey<9>> childKeys;
    std::vector<KTPosition::ChildData> children;
    childKeys.reserve(mPending.size());
    children.reserve(mPending.size());
    auto value = flattened.begin();
    for (const auto& pending : mPending) {
        if (error.IsError()) break;
        const auto& place = pending.first;
        KTKey<255> path = ValuePath(key, KTSerialKey<9>(place.first), place.second);
        const std::vector<uint8_t>& stored = *value++;
        DBFileUser::FieldFacts facts;
        const bool known = mFileUser.GetFieldFacts(mTableKey, KTSerialKey<9>(place.first), facts);
        // A global field's value is the field's own, not the record's.
        if (known && facts.IsGlobalData()) {
            DBFieldCatalog* fields = mFileUser.GetFieldCatalog(mTableKey);
            error = fields ? DBField(*fields, KTSerialKey<9>(place.first)).SetGlobalValue(pending.second, place.second)
                           : DBError(DBError::kDataMissing);
            continue;
        }
        // The field's index follows the value in the same transaction.
        const int32_t dataType = facts.dataType;
        if (tableIndexed && DBFieldIndex::Indexes(dataType)) {
            const DBFieldIndex index(*file, mTableKey, KTSerialKey<9>(place.first), place.second, dataType,
                                     facts.indexLanguage);
            if (index.Exists()) {
                DBData before;
                std::vector<uint8_t> old;
                if (!IsNew() && records.Get(path, old) != 0) (void)DecodeValue(old, dataType, before);
                error = index.Update(key.GetValue(), before, pending.second);
                if (error.IsError()) break;
            }
        }
        // Repetition 1 is the field's node, which the others hang below.
        if (place.second == 1) {
            childKeys.emplace_back(place.first);
            children.push_back({&childKeys.back(), stored.data(), static_cast<uint32_t>(stored.size())});
        } else if (!stored.empty()) {
            error = records.Put(path, stored.data(), static_cast<uint32_t>(stored.size()));
        } else if (records.NodeExists(path)) {
            error = records.Delete(path);
        }
    }
    if (!error.IsError() && !children.empty()) error = records.PutChildren(key, children);
    if (!error.IsError() && transaction) error = transaction->Commit();
    if (error.IsError()) return error;
    mKey = key;
    mPending.clear();
    return {};
}

namespace {

/// Takes a record's values out of the indexes of its table.
DBError RemoveFromIndexes(DBFileUser& fileUser, KTFile& file, const KTSerialKey<9>& tableKey,
                          const KTSerialKey<9>& recordKey, KTPosition& records) {
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(tableKey);
    KTPosition indexes;
    if (!fields || !indexes.GetAnchor(file, KTAbstractKey::Concat(KFieldIndexes, tableKey))) return {};
    // The indexed fields and repetitions of the table, then each one's entries of the record.
    std::vector<KTSerialKey<9>> indexedFields;
    DBError error = indexes.ForEachChild(KNull, [&](KTPosition::Bytes field, KTPosition::Bytes) {
        if (!field.empty() && field.size() <= 9) indexedFields.push_back(KTKey<9>::FromContent(field.data(), field.size()));
        return true;
    });
    std::vector<std::pair<KTSerialKey<9>, uint16_t>> indexed;
    for (const KTSerialKey<9>& fieldKey : indexedFields) {
        if (error.IsError()) break;
        error = indexes.ForEachChild(fieldKey, [&](KTPosition::Bytes repetition, KTPosition::Bytes) {
            if (!repetition.empty() && repetition.size() <= 9)
                indexed.emplace_back(fieldKey,
                                     uint16_t(KTSerialKey<9>(KTKey<9>::FromContent(repetition.data(), repetition.size()))
                                                  .GetValue()));
            return true;
        });
    }
    if (error.IsError()) return error;
    for (const auto& [fieldKey, repetition] : indexed) {
        const int32_t dataType = DBField(*fields, fieldKey).GetDataType();
        if (!DBFieldIndex::Indexes(dataType)) continue;
        DBData before;
        std::vector<uint8_t> old;
        if (records.Get(ValuePath(recordKey, fieldKey, repetition), old) != 0)
            (void)DBRecord::DecodeValue(old, dataType, before);
        const DBFieldIndex index(file, tableKey, fieldKey, repetition, dataType,
                                 DBField(*fields, fieldKey).GetIndexLanguage());
        if (error = index.Update(recordKey.GetValue(), before, DBData()); error.IsError()) return error;
    }
    return {};
}

} // namespace

DBError ClearFieldValues(DBFileUser& fileUser, const KTAbstractKey& tableKey,
                         std::span<const KTSerialKey<9>> recordKeys, const KTAbstractKey& fieldKey) {
    DBFile* file = fileUser.GetMainFile();
    if (!file || fileUser.IsReadOnly()) return DBError(DBError::kInvalidRequest);
    const KTSerialKey<9> table(tableKey);
    file->NoteRecordsChange(table.GetValue());
    KTTransaction transaction(*file);
    KTPosition records;
    DBError error = transaction.GetError();
    if (!error.IsError()) error = records.SetAnchor(*file, TablePath(tableKey));
    // An index that named the values gone would name them still.
    if (!error.IsError()) error = DBFieldIndex::DropField(*file, tableKey, fieldKey);
    for (const KTSerialKey<9>& record : recordKeys) {
        if (error.IsError()) break;
        // A value never set is no node: nothing to remove.
        if (const DBError removed = records.Delete(ValuePath(record, fieldKey, 1));
            removed.IsError() && removed.GetError() != DBError::kDataMissing)
            error = removed;
    }
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

DBError DBRecord::Delete() {
    DBFile* file = mFileUser.GetMainFile();
    if (!file || mFileUser.IsReadOnly()) return DBError(DBError::kInvalidRequest);
    if (!Exists()) return DBError(DBError::kDataMissing);
    file->NoteRecordsChange(mTableKey.GetValue());
    KTTransaction transaction(*file);
    KTPosition records;
    DBError error = transaction.GetError();
    if (!error.IsError()) error = records.SetAnchor(*file, TablePath(mTableKey));
    if (!error.IsError()) error = RemoveFromIndexes(mFileUser, *file, mTableKey, mKey, records);
    if (!error.IsError()) error = records.Delete(mKey);
    if (!error.IsError()) error = DBRecordLedger::NoteDeleted(records, mKey.GetValue());
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) mPending.clear();
    return error;
}

} // namespace Quarn
