#include "dbcore/DBRecord.h"
#include "dbcore/DBFieldValues.h"
#include "dbcore/DBCalc.h"

#include "dbcore/DBAutoEnter.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBPackedRecord.h"
#include "dbcore/DBRecordLedger.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Quarn {

namespace {

/// The node below the table's records node that holds a value kept apart
/// from its record's packed values; every repetition's below its field's node.
KTKey<255> ApartPath(const KTAbstractKey& recordKey, const KTAbstractKey& fieldKey, uint16_t repetition) {
    KTKey<255> path(recordKey);
    path.Append(fieldKey);
    path.Append(KTInt16Key(repetition));
    return path;
}

KTKey<255> FieldPath(const KTAbstractKey& recordKey, const KTAbstractKey& fieldKey) {
    KTKey<255> path(recordKey);
    path.Append(fieldKey);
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
                mPending[{entry.key.GetValue(), 1}] = PendingValue{std::move(value)};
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

bool DBRecord::GetStoredValue(KTPosition& records, const KTAbstractKey& recordKey, Bytes packed, uint64_t field,
                              uint16_t repetition, std::vector<uint8_t>& stored) {
    stored.clear();
    DBPackedRecord::Value value;
    if (!DBPackedRecord::Find(packed, field, repetition, value)) return false;
    if (!value.apart) {
        stored.assign(value.bytes.begin(), value.bytes.end());
        return true;
    }
    return records.Get(ApartPath(recordKey, KTSerialKey<9>(field), repetition), stored) != 0;
}

bool DBRecord::ReadStoredValue(KTPosition& records, const KTAbstractKey& recordKey, uint64_t field,
                               uint16_t repetition, std::vector<uint8_t>& stored) {
    std::vector<uint8_t> packed;
    if (records.Get(recordKey, packed) == 0) {
        stored.clear();
        return false;
    }
    return GetStoredValue(records, recordKey, packed, field, repetition, stored);
}

DBError DBRecord::ReadValue(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& recordKey,
                            const KTAbstractKey& fieldKey, uint16_t repetition, int32_t dataType,
                            DBData& data) {
    data.Clear(dataType);
    KTPosition records;
    std::vector<uint8_t> stored;
    if (!records.GetAnchor(file, TablePath(tableKey))) return {};
    // The record's node holds its other values too: it is kept for the reads that follow.
    if (!ReadStoredValue(records, recordKey, KTSerialKey<9>(fieldKey).GetValue(), repetition, stored)) return {};
    const DBError error = DecodeValue(stored, dataType, data);
    if (error.IsError() || !DBContainerStorage::IsReference(data)) return error;
    // A container kept outside reads as the value its file holds.
    const DBData reference = std::move(data);
    data.Clear(dataType);
    return DBContainerStorage::ReadBack(file, reference, data);
}

DBError DBRecord::ReadAhead(KTFile& file, const KTAbstractKey& tableKey, uint64_t first, uint64_t last,
                            std::span<const KTSerialKey<9>>) {
    KTPosition records;
    if (first > last || !records.GetAnchor(file, TablePath(tableKey))) return {};
    // A record's values are its node's: the records alone, in one query.
    return records.ReadAheadChildren(KTSerialKey<9>(first), KTSerialKey<9>(last), {});
}

DBError DBRecord::ForEachValue(KTFile& file, const KTAbstractKey& tableKey, std::span<const uint64_t> fields,
                               const std::function<bool(uint64_t, uint64_t, uint16_t, Bytes)>& visit) {
    KTPosition records;
    if (!records.GetAnchor(file, TablePath(tableKey))) return {};
    std::vector<uint8_t> apart;
    return records.ForEachChild(KNull, [&](KTPosition::Bytes child, KTPosition::Bytes packed) {
        const uint64_t record = SerialOfContent(child);
        if (record == 0) return true;
        DBPackedRecord::Reader reader(packed);
        DBPackedRecord::Value value;
        while (reader.Next(value)) {
            if (!fields.empty() && std::find(fields.begin(), fields.end(), value.field) == fields.end()) continue;
            Bytes stored = value.bytes;
            if (value.apart) {
                if (records.Get(ApartPath(KTSerialKey<9>(record), KTSerialKey<9>(value.field), value.repetition),
                                apart) == 0)
                    apart.clear();
                stored = apart;
            }
            if (!visit(record, value.field, value.repetition, stored)) return false;
        }
        return true;
    });
}

DBError DBRecord::ForEachRecordOf(KTFile& file, const KTAbstractKey& tableKey,
                                  std::span<const KTSerialKey<9>> recordKeys,
                                  const std::function<void(size_t, Bytes)>& visit) {
    KTPosition records;
    if (recordKeys.empty() || !records.GetAnchor(file, TablePath(tableKey))) return {};
    return records.ForEachChildOf(recordKeys, visit);
}

namespace {

/// One record's values in their nodes of the layout before packing.
struct LooseValue {
    uint64_t field;
    uint16_t repetition;
    std::vector<uint8_t> bytes;
};

/// Packs the values of one record of the old layout and takes their nodes
/// away, but for long ones, which stay apart in their own nodes.
DBError PackRecord(KTPosition& records, uint64_t record, std::vector<LooseValue>& loose) {
    std::sort(loose.begin(), loose.end(), [](const LooseValue& a, const LooseValue& b) {
        return a.field != b.field ? a.field < b.field : a.repetition < b.repetition;
    });
    const KTSerialKey<9> recordKey(record);
    std::vector<DBPackedRecord::Value> values;
    values.reserve(loose.size());
    DBError error;
    for (size_t first = 0; first < loose.size() && !error.IsError();) {
        size_t end = first;
        bool anyApart = false;
        for (; end < loose.size() && loose[end].field == loose[first].field; ++end)
            anyApart = anyApart || DBPackedRecord::KeepsApart(loose[end].bytes.size());
        const KTSerialKey<9> fieldKey(loose[first].field);
        for (size_t at = first; at < end && !error.IsError(); ++at) {
            const LooseValue& value = loose[at];
            const bool apart = DBPackedRecord::KeepsApart(value.bytes.size());
            values.push_back({value.field, value.repetition, apart,
                              apart ? DBPackedRecord::Bytes() : DBPackedRecord::Bytes(value.bytes)});
            const KTKey<255> path = ApartPath(recordKey, fieldKey, value.repetition);
            // The first repetition's node was its field's: a long one moves below it.
            if (apart && value.repetition == 1)
                error = records.Put(path, value.bytes.data(), static_cast<uint32_t>(value.bytes.size()));
            else if (!apart && value.repetition > 1 && anyApart)
                error = records.Delete(path);
        }
        // The field's node goes with the values it held, or holds none but those apart below it.
        if (!error.IsError()) error = anyApart ? records.Put(FieldPath(recordKey, fieldKey))
                                               : records.Delete(FieldPath(recordKey, fieldKey));
        first = end;
    }
    if (error.IsError()) return error;
    std::vector<uint8_t> packed;
    DBPackedRecord::Write(values, packed);
    return packed.empty() ? records.Put(recordKey)
                          : records.Put(recordKey, packed.data(), static_cast<uint32_t>(packed.size()));
}

} // namespace

DBError DBRecord::TablesWithRecords(KTFile& file, std::vector<KTSerialKey<9>>& tables) {
    tables.clear();
    KTPosition root;
    if (!root.GetAnchor(file, KRecords)) return {};
    return root.ForEachChild(KNull, [&tables](KTPosition::Bytes child, KTPosition::Bytes) {
        if (const uint64_t serial = SerialOfContent(child)) tables.emplace_back(serial);
        return true;
    });
}

DBError DBRecord::PackValues(KTFile& file) {
    std::vector<KTSerialKey<9>> tables;
    DBError error = TablesWithRecords(file, tables);
    for (const KTSerialKey<9>& table : tables) {
        if (error.IsError()) break;
        KTPosition records;
        if (!records.GetAnchor(file, TablePath(table))) continue;
        // Records of the old layout have no data of their own.
        std::vector<uint64_t> serials;
        error = records.ForEachChild(KNull, [&serials](KTPosition::Bytes child, KTPosition::Bytes data) {
            if (const uint64_t serial = SerialOfContent(child); serial != 0 && data.empty()) serials.push_back(serial);
            return true;
        });
        // A few thousand records at a time: one walk of their values, then their writes.
        constexpr size_t kChunk = 2048;
        for (size_t first = 0; first < serials.size() && !error.IsError(); first += kChunk) {
            const size_t count = std::min(kChunk, serials.size() - first);
            const std::span<const uint64_t> chunk(serials.data() + first, count);
            std::vector<std::vector<LooseValue>> loose(count);
            error = records.ForEachBelowChildrenBetween(
                KTSerialKey<9>(chunk.front()), KTSerialKey<9>(chunk.back()),
                [&](KTPosition::Bytes between, KTPosition::Bytes node, KTPosition::Bytes data) {
                    if (data.empty() || between.empty()) return true;
                    const size_t recordSize = size_t{between[0]} + 1u;
                    if (between.size() < recordSize) return true;
                    const uint64_t record = SerialOfContent(between.first(recordSize));
                    const auto at = std::lower_bound(chunk.begin(), chunk.end(), record);
                    if (record == 0 || at == chunk.end() || *at != record) return true;
                    LooseValue value{0, 1, {data.begin(), data.end()}};
                    if (between.size() == recordSize) {
                        value.field = SerialOfContent(node);
                    } else {
                        const KTPosition::Bytes field = between.subspan(recordSize);
                        // A repetition's node: a 2-byte group below its field's.
                        if (node.size() != 3 || node[0] != 2) return true;
                        value.field = SerialOfContent(field);
                        value.repetition = uint16_t(node[1] << 8 | node[2]);
                    }
                    if (value.field == 0 || value.repetition == 0) return true;
                    loose[size_t(at - chunk.begin())].push_back(std::move(value));
                    return true;
                });
            for (size_t i = 0; i < count && !error.IsError(); ++i)
                if (!loose[i].empty()) error = PackRecord(records, chunk[i], loose[i]);
        }
    }
    return error;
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
        data = pending->second.data;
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

DBError DBRecord::PendingPlace(const KTAbstractKey& fieldKey, const DBData& data, uint16_t repetition,
                               DBData*& place, int32_t& dataType) {
    DBFileUser::FieldFacts facts;
    if (!mFileUser.GetFieldFacts(mTableKey, fieldKey, facts) || !facts.exists) return DBError(DBError::kDataMissing);
    const uint64_t stamp = mFileUser.GetDefinitionStamp();
    if (repetition < 1 || repetition > facts.maxRepetitions) return DBError(DBError::kInvalidRequest);
    dataType = facts.dataType;
    if (mFileUser.IsReadOnly() || facts.fieldType != DBField::kFieldTypeData ||
        (!data.IsEmpty() && data.GetDataType() != dataType && !HoldsAsIs(dataType, data)))
        return DBError(DBError::kInvalidRequest);
    PendingValue& pending = mPending[{KTSerialKey<9>(fieldKey).GetValue(), repetition}];
    pending.factsStamp = stamp;
    pending.global = facts.IsGlobalData();
    pending.dataType = facts.dataType;
    pending.indexLanguage = facts.indexLanguage;
    place = &pending.data;
    return {};
}

DBError DBRecord::SetFieldData(const KTAbstractKey& fieldKey, const DBData& data, uint16_t repetition) {
    return SetFieldData(fieldKey, DBData(data), repetition);
}

DBError DBRecord::SetFieldData(const KTAbstractKey& fieldKey, DBData&& data, uint16_t repetition) {
    DBData* pending = nullptr;
    int32_t dataType = 0;
    if (DBError error = PendingPlace(fieldKey, data, repetition, pending, dataType); error.IsError()) return error;
    if (data.IsEmpty())
        pending->Clear(dataType);
    else
        *pending = std::move(data);
    return {};
}

DBError DBRecord::Commit() {
    return CommitWithin(true);
}

DBError DBRecord::CommitInBatch() {
    return CommitWithin(false);
}

DBError DBRecord::CommitWithin(bool ownTransaction) {
    const auto checkAndWrite = [&] {
        if (mCommitCheck)
            if (DBError refused = mCommitCheck(*this); refused.IsError()) return refused;
        return WriteChanges(ownTransaction);
    };
    // A commit that changes nothing enters nothing.
    if (!mAutoEnter || (!IsNew() && mPending.empty())) return checkAndWrite();
    const auto entering = mFileUser.GetEntryFields(mTableKey);
    if (!entering || entering->empty()) return checkAndWrite();
    DBFile* file = mFileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!IsNew() && !Exists()) return DBError(DBError::kDataMissing);
    // A serial number is taken in the transaction that writes the record,
    // so that it is handed out only with the record that holds it.
    std::optional<KTTransaction> serials;
    if (DBAutoEnter::TakesSerial(*this)) {
        serials.emplace(*file);
        if (serials->GetError().IsError()) return serials->GetError();
    }
    // A commit that fails leaves the record's changes as the caller made them.
    const PendingValues given = mPending;
    const KTSerialKey<9> key = mKey;
    DBError error = DBAutoEnter::Enter(*this);
    if (!error.IsError()) error = checkAndWrite();
    if (!error.IsError() && serials) error = serials->Commit();
    if (error.IsError()) {
        mPending = given;
        mKey = key;
    }
    return error;
}

DBError DBRecord::WriteChanges(bool ownTransaction) {
    DBFile* file = mFileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    // The table's node found once serves the check and the writes; the
    // record's node holds the values it had.
    KTPosition records;
    std::vector<uint8_t> packed;
    if (!IsNew() && (!records.GetAnchor(*file, TablePath(mTableKey)) || records.Get(mKey, packed) == 0))
        return DBError(DBError::kDataMissing);
    if (DBError error = RecomputeStoredCalculations(); error.IsError()) return error;
    // Every value is flattened before anything is written: one that has no
    // stored form fails the commit with the record's values untouched.
    // Containers that their fields keep outside go into their files first,
    // and the record keeps references to them; the files of a commit that
    // fails go again.
    OutsideFiles outside;
    std::vector<DBData> references;
    if (DBError error = StoreOutside(*file, references, outside.made); error.IsError()) return error;
    std::vector<std::vector<uint8_t>> flattened;
    flattened.reserve(mPending.size());
    size_t index = 0;
    for (const auto& pending : mPending) {
        flattened.emplace_back();
        const DBData& reference = references[index++];
        const DBData& stored = reference.IsEmpty() ? pending.second.data : reference;
        if (DBError error = stored.Flatten(flattened.back()); error.IsError()) return error;
    }
    // What was read of the table's records before may no longer hold.
    file->NoteRecordsChange(mTableKey.GetValue());
    // Inside a batch that goes back whole on a failure, a transaction of the
    // record's own would only cost a savepoint a record. Inside a caller's
    // transaction where the record fails alone, its savepoint is opened
    // before the first write but its row's: a new record that is that one
    // row (no index, no value kept apart, no global value; an import's
    // records mostly) needs none, as the row's write is all or nothing by
    // itself, and its serial is taken back when the row could not be written.
    std::optional<KTTransaction> transaction;
    const bool nested = file->GetTransactionDepth() > 0;
    if (!nested || (ownTransaction && !IsNew())) transaction.emplace(*file);
    const auto guard = [&]() -> DBError {
        if (transaction || !ownTransaction) return {};
        transaction.emplace(*file);
        return transaction->GetError();
    };
    DBError error = transaction ? transaction->GetError() : DBError();
    if (!error.IsError() && IsNew() && !records.GetAnchor(*file, TablePath(mTableKey))) {
        error = guard();
        if (!error.IsError()) error = records.PutAnchor(*file, TablePath(mTableKey));
    }
    KTSerialKey<9> key = mKey;
    if (!error.IsError() && IsNew() && !DBRecordLedger::HasHandedOutSerials(records)) {
        error = guard();
        if (!error.IsError()) error = DBRecordLedger::StartIfNew(records);
    }
    if (!error.IsError() && IsNew()) error = records.GenerateSerialKey(key);
    // The serial stays taken only with the row it stands for.
    const bool takesBackSerial = IsNew() && !error.IsError() && !transaction && ownTransaction;
    // A table none of whose fields has an index spares each value the look for its own.
    KTPosition tableIndexes;
    const bool tableIndexed =
        tableIndexes.GetAnchor(*file, KTAbstractKey::Concat(KFieldIndexes, mTableKey));
    // The record's values as they were, then the changes over them; both lie
    // in field and repetition order, as the packed record keeps them.
    std::vector<DBPackedRecord::Value> values;
    {
        DBPackedRecord::Reader reader(packed);
        DBPackedRecord::Value value;
        while (reader.Next(value))
            values.push_back(value);
    }
    std::vector<DBPackedRecord::Value> merged;
    merged.reserve(values.size() + mPending.size());
    auto old = values.begin();
    auto value = flattened.begin();
    std::vector<uint8_t> apartBefore;
    for (const auto& pending : mPending) {
        if (error.IsError()) break;
        const auto& place = pending.first;
        const std::vector<uint8_t>& stored = *value++;
        const KTSerialKey<9> fieldKey(place.first);
        const auto before = [&place](const DBPackedRecord::Value& v) {
            return v.field < place.first || (v.field == place.first && v.repetition < place.second);
        };
        for (; old != values.end() && before(*old); ++old)
            merged.push_back(*old);
        const bool had = old != values.end() && old->field == place.first && old->repetition == place.second;
        // The facts taken when the value was set, unless a definition
        // changed since (or the record computed the value itself).
        bool global = pending.second.global;
        int32_t dataType = pending.second.dataType;
        std::string_view indexLanguage = pending.second.indexLanguage;
        if (pending.second.factsStamp != mFileUser.GetDefinitionStamp()) {
            DBFileUser::FieldFacts facts;
            global = mFileUser.GetFieldFacts(mTableKey, fieldKey, facts) && facts.IsGlobalData();
            dataType = facts.dataType;
            indexLanguage = facts.indexLanguage;
        }
        // A global field's value is the field's own, not the record's.
        if (global) {
            DBFieldCatalog* fields = mFileUser.GetFieldCatalog(mTableKey);
            error = guard();
            if (!error.IsError())
                error = fields ? DBField(*fields, fieldKey).SetGlobalValue(pending.second.data, place.second)
                               : DBError(DBError::kDataMissing);
            continue;
        }
        // The node of a value kept apart, named only for a value that has one.
        std::optional<KTKey<255>> apartNode;
        const auto apartPath = [&]() -> const KTKey<255>& {
            if (!apartNode) apartNode = ApartPath(key, fieldKey, place.second);
            return *apartNode;
        };
        // The field's index follows the value in the same transaction.
        if (tableIndexed && DBFieldIndex::Indexes(dataType)) {
            const DBFieldIndex index(*file, mTableKey, fieldKey, place.second, dataType,
                                     std::string(indexLanguage));
            if (index.Exists()) {
                if (error = guard(); error.IsError()) break;
                DBData previous;
                if (had && !old->apart) {
                    (void)DecodeValue(old->bytes, dataType, previous);
                } else if (had && records.Get(apartPath(), apartBefore) != 0) {
                    (void)DecodeValue(apartBefore, dataType, previous);
                }
                error = index.Update(key.GetValue(), previous, pending.second.data);
                if (error.IsError()) break;
            }
        }
        // The file of a container kept outside goes with the value it held.
        if (dataType == DBField::kDataContainer && had && mFreesReplacedFiles) {
            std::vector<uint8_t> before;
            if (!old->apart)
                before.assign(old->bytes.begin(), old->bytes.end());
            else
                (void)records.Get(apartPath(), before);
            DBData previous;
            std::filesystem::path path;
            if (before != stored && !DecodeValue(before, dataType, previous).IsError() &&
                DBContainerStorage::ReferencedFile(*file, previous, path))
                outside.obsolete.push_back(path);
        }
        const bool apart = DBPackedRecord::KeepsApart(stored.size());
        if ((had && old->apart) || apart) error = guard();
        if (!error.IsError() && had && old->apart && !apart) error = records.Delete(apartPath());
        if (!error.IsError() && apart)
            error = records.Put(apartPath(), stored.data(), static_cast<uint32_t>(stored.size()));
        if (!stored.empty())
            merged.push_back({place.first, place.second, apart, apart ? Bytes() : Bytes(stored)});
        if (had) ++old;
    }
    merged.insert(merged.end(), old, values.end());
    if (!error.IsError()) {
        std::vector<uint8_t> written;
        DBPackedRecord::Write(merged, written);
        // In a caller's batch, the row of a record read above goes with those
        // of the records after it in one write.
        if (!transaction && !IsNew())
            error = records.Rewrite(key, written.data(), static_cast<uint32_t>(written.size()));
        else
            error = written.empty() ? records.Put(key)
                                    : records.Put(key, written.data(), static_cast<uint32_t>(written.size()));
    }
    if (!error.IsError() && transaction) error = transaction->Commit();
    if (error.IsError()) {
        // A savepoint opened after the serial was taken does not bring it back.
        transaction.reset();
        if (takesBackSerial) records.TakeBackSerialKey(key);
        return error;
    }
    mKey = key;
    mPending.clear();
    outside.kept = true;
    file->FreeOutsideFiles(std::move(outside.obsolete));
    return {};
}

DBError DBRecord::StoreOutside(KTFile& file, std::vector<DBData>& references,
                               std::vector<std::filesystem::path>& made) const {
    references.assign(mPending.size(), DBData());
    size_t index = 0;
    for (const auto& [place, pending] : mPending) {
        DBData& reference = references[index++];
        const DBData& value = pending.data;
        if (value.IsEmpty() || value.GetDataType() != DBData::kTypeContainer ||
            DBContainerStorage::IsReference(value))
            continue;
        const KTSerialKey<9> fieldKey(place.first);
        DBFileUser::FieldFacts facts;
        if (!mFileUser.GetFieldFacts(mTableKey, fieldKey, facts) || facts.IsGlobalData() ||
            facts.dataType != DBField::kDataContainer ||
            (facts.options & DBField::kOptionStoredExternally) == 0)
            continue;
        // The value the record has outside already (an edit that set it
        // again) keeps its file.
        if (!IsNew()) {
            DBData kept;
            DBData keptValue;
            KTPosition records;
            std::vector<uint8_t> stored;
            if (records.GetAnchor(file, TablePath(mTableKey)) &&
                ReadStoredValue(records, mKey, place.first, place.second, stored) &&
                !DecodeValue(stored, DBData::kTypeContainer, kept).IsError() &&
                DBContainerStorage::IsReference(kept) &&
                !DBContainerStorage::ReadBack(file, kept, keptValue).IsError() && keptValue == value) {
                reference = kept;
                continue;
            }
        }
        const DBField field(*mFileUser.GetFieldCatalog(mTableKey), fieldKey);
        unistring path;
        std::filesystem::path folder;
        DBError error = field.IsSecureContainer() ? DBError() : field.EvaluateStoragePath(this, mKey, path);
        if (!error.IsError()) error = DBContainerStorage::StorageFolder(file, field, path, folder);
        std::filesystem::path written;
        if (!error.IsError())
            error = DBContainerStorage::WriteOut(file, folder, field.IsSecureContainer(), value,
                                                 field.GetName(), reference, written);
        if (error.IsError()) return error;
        made.push_back(std::move(written));
    }
    return {};
}

DBRecord::OutsideFiles::~OutsideFiles() {
    std::error_code ignored;
    if (!kept)
        for (const std::filesystem::path& path : made)
            std::filesystem::remove(path, ignored);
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
    std::vector<uint8_t> packed;
    if (!indexed.empty()) (void)records.Get(recordKey, packed);
    for (const auto& [fieldKey, repetition] : indexed) {
        const int32_t dataType = DBField(*fields, fieldKey).GetDataType();
        if (!DBFieldIndex::Indexes(dataType)) continue;
        DBData before;
        std::vector<uint8_t> old;
        if (DBRecord::GetStoredValue(records, recordKey, packed, fieldKey.GetValue(), repetition, old))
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
    const uint64_t field = KTSerialKey<9>(fieldKey).GetValue();
    file->NoteRecordsChange(table.GetValue());
    KTTransaction transaction(*file);
    KTPosition records;
    DBError error = transaction.GetError();
    if (!error.IsError()) error = records.SetAnchor(*file, TablePath(tableKey));
    // An index that named the values gone would name them still.
    if (!error.IsError()) error = DBFieldIndex::DropField(*file, tableKey, fieldKey);
    std::vector<uint8_t> packed;
    std::vector<uint8_t> written;
    std::vector<DBPackedRecord::Value> kept;
    for (const KTSerialKey<9>& record : recordKeys) {
        if (error.IsError()) break;
        if (records.Get(record, packed) == 0) continue;
        kept.clear();
        bool cleared = false;
        bool apart = false;
        DBPackedRecord::Reader reader(packed);
        DBPackedRecord::Value value;
        while (reader.Next(value)) {
            if (value.field != field) {
                kept.push_back(value);
                continue;
            }
            cleared = true;
            apart = apart || value.apart;
        }
        // A value never set is in no record: nothing to remove.
        if (!cleared) continue;
        DBPackedRecord::Write(kept, written);
        error = written.empty() ? records.Put(record)
                                : records.Put(record, written.data(), static_cast<uint32_t>(written.size()));
        if (!error.IsError() && apart) error = records.Delete(FieldPath(record, fieldKey));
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
    // The files of its containers kept outside go with it once the delete is in the file.
    std::vector<std::filesystem::path> outside;
    if (std::vector<uint8_t> packed; !error.IsError() && records.Get(mKey, packed) != 0)
        DBContainerStorage::FilesOfRecord(*file, records, mKey, packed, outside);
    if (!error.IsError()) error = RemoveFromIndexes(mFileUser, *file, mTableKey, mKey, records);
    if (!error.IsError()) error = records.Delete(mKey);
    if (!error.IsError()) error = DBRecordLedger::NoteDeleted(records, mKey.GetValue());
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    mPending.clear();
    file->FreeOutsideFiles(std::move(outside));
    return error;
}

} // namespace Quarn
