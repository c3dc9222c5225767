// Replacing a field's contents in every record of a window's found set.
#include "basekit/Task.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValidation.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/RecordRunClaims.h"
#include "ovengine/ReplaceSettings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Quarn {

namespace {

/// The task the program's task handler shows as "Replacing field contents…".
constexpr int32_t kReplaceTask = 155;
/// A serial start the run cannot count from: its alert names the field.
constexpr int32_t kSerialStartNotValid = 510;
/// A record that another window of this session is changing.
constexpr int32_t kRecordInUse = 301;
/// The most records one transaction of a replace writes, and the fewest
/// batches a set is cut into.
constexpr uint64_t kMaxReplaceBatch = 4096;
constexpr uint64_t kReplaceSteps = 64;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

DBError FieldRefusal(int32_t code, const DBField& field) {
    DBError error(code);
    error.AttachDetail(new DBFieldError(field.GetName()));
    return error;
}

/// The value a calculation's result takes in the field: kept as it is when
/// the types agree, else read again from its text as the field's type.
DBError AsFieldValue(const DBData& result, int32_t dataType, DBData& value) {
    if (result.IsEmpty() || result.GetDataType() == dataType) {
        value = result;
        if (result.IsEmpty()) value.Clear(dataType);
        return DBError();
    }
    if (dataType == DBData::kTypeContainer) return DBError(DBError::kInvalidRequest);
    return value.SetAsText(result.GetAsText(), dataType);
}

} // namespace

DBError ReplaceSerialCounter::Start(const unistring& start, int64_t increment) {
    size_t end = start.size();
    while (end > 0 && !IsDigit(start[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && IsDigit(start[begin - 1]))
        --begin;
    // Eighteen digits always fit a count, with room for the increments.
    constexpr size_t kMaxDigits = 18;
    if (begin == end || end - begin > kMaxDigits) return DBError(kSerialStartNotValid);
    mPrefix = start.substr(0, begin);
    mSuffix = start.substr(end);
    mWidth = end - begin;
    mValue = 0;
    for (size_t i = begin; i < end; ++i)
        mValue = mValue * 10 + (start[i] - u'0');
    mIncrement = increment;
    return DBError();
}

unistring ReplaceSerialCounter::Next() {
    unistring digits = unistring::FromNumber(mValue);
    if (digits.size() < mWidth) digits.insert(0, mWidth - digits.size(), u'0');
    if (mValue <= std::numeric_limits<int64_t>::max() - mIncrement) mValue += mIncrement;
    return mPrefix + digits + mSuffix;
}

bool DataEntryView::FetchSerialNumData(const DBField& field, ReplaceSerialNumType& serial) {
    const int32_t dataType = field.GetDataType();
    serial.possible = field.GetFieldType() == DBField::kFieldTypeData &&
                      (dataType == DBField::kDataText || dataType == DBField::kDataNumber);
    serial.increment = field.GetSerialIncrement();
    serial.nextValue = field.GetNextSerialValue();
    return serial.possible &&
           field.HasAnyOfOptions(DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit);
}

void DataEntryView::SpecifyReplace(DBError& error, ReplaceSettings&, const DBData&, DBField&) {
    error = DBError(DBError::kUserCancel);
}

bool DataEntryView::IsRecordHeldElsewhere(const KTAbstractKey& recordKey) const {
    const DBRowSet* rows = GetRowSet();
    if (!rows) return false;
    for (OVWindowModel* window : GetSession().GetAllWindows()) {
        if (window == this || &window->GetFileUser() != mFileUser.get()) continue;
        const ActiveObjectBase* active = window->GetActiveObject();
        if (!active || !active->IsActive() || (!active->IsDirty() && active->GetModifyDepth() == 0)) continue;
        // A portal row being changed is a record of another table.
        if (active->GetPortalRow().GetValue()) continue;
        const DBRowSet* theirs = window->GetRowSet();
        if (theirs && theirs->GetTableKey() == rows->GetTableKey() && active->GetEntryRecordKey() == recordKey)
            return true;
    }
    return false;
}

DBError DataEntryView::ReplaceRecords() {
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    DBRowSet* rows = GetRowSet();
    const ActiveObjectBase* active = GetActiveObject();
    if (rows->IsEmpty() || !active || !active->IsActive() || !active->IsFieldObject() ||
        active->GetPortalRow().GetValue())
        return DBError(DBError::kInvalidRequest);
    const DBFieldSpec fieldSpec = active->GetFieldSpec();
    const uint16_t repetition = static_cast<uint16_t>(std::max<int16_t>(active->GetRepetition(), 1));
    DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(*mFileUser);
    // A related field would be written in other records than the found set's.
    if (!fields || fieldSpec.GetTableAliasKey() != rows->GetTableAliasKey() ||
        fields->GetBaseTableKey() != rows->GetTableKey())
        return DBError(DBError::kInvalidRequest);
    DBField field(*fields, fieldSpec.GetFieldKey());
    if (field.GetFieldType() != DBField::kFieldTypeData) return DBError(DBError::kInvalidRequest);
    const int32_t dataType = field.GetDataType();

    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    DBData current;
    if (mCursor->IsValid()) {
        const DBRecord record(*mFileUser, rows->GetTableKey(), mCursor->GetRowKey());
        if (DBError error = record.GetFieldData(field.GetKey(), current, repetition); error.IsError())
            return error;
    }

    ReplaceSettings& settings = *mReplaceSettings;
    DBError answer;
    SpecifyReplace(answer, settings, current, field);
    if (answer.IsError()) return answer;

    const int32_t action = settings.GetReplaceAction();
    ReplaceSerialCounter serials;
    const DBCalcFormula* formula = settings.GetCalcFormula();
    if (action == ReplaceSettings::kSerialNumbers) {
        ReplaceSerialNumType serial;
        FetchSerialNumData(field, serial);
        if (!serial.possible) return DBError(DBError::kInvalidRequest);
        const int32_t increment = settings.GetSerialIncrementAmount();
        if (increment < ReplaceSettings::kMinIncrement || increment > ReplaceSettings::kMaxIncrement ||
            serials.Start(settings.GetSerialStartValue(), increment).IsError())
            return FieldRefusal(kSerialStartNotValid, field);
    } else if (action == ReplaceSettings::kCalculatedResult) {
        // A formula written for another table's occurrence (the window showed
        // another layout then) would read the wrong records.
        if (!formula || !formula->IsCompiled() ||
            mFileUser->GetTableAliasCatalog().GetBaseTableKey(formula->GetContextKey()) != rows->GetTableKey())
            return DBError(DBError::kInvalidRequest);
    } else if (action != ReplaceSettings::kCurrentContents) {
        return DBError(DBError::kInvalidRequest);
    }

    // The values each record's change reads: the field's own (its index
    // follows it), what the formula reads, and what the stored calculations
    // that follow the field read.
    std::vector<KTSerialKey<9>> reads{field.GetKey()};
    if (action == ReplaceSettings::kCalculatedResult)
        DBCalcFormula::CollectFields(formula->GetTree(), formula->GetContextKey(), reads);
    if (const auto calcs = mFileUser->GetCalcFields(rows->GetTableKey()))
        for (const DBFileUser::CalcFieldFacts& calc : *calcs)
            if (std::ranges::find(calc.reads, field.GetKey()) != calc.reads.end())
                reads.insert(reads.end(), calc.reads.begin(), calc.reads.end());
    std::sort(reads.begin(), reads.end(), [](const KTSerialKey<9>& a, const KTSerialKey<9>& b) { return a < b; });
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());

    const uint64_t count = rows->GetRowCount();
    DBFile* file = mFileUser->GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    // Each batch of records is written in one transaction, which syncs the
    // file once; progress and Cancel are looked at between batches. A set is
    // cut into batches of at most kMaxReplaceBatch records and at least
    // kReplaceSteps of them, so that a small set still answers Cancel soon.
    const uint64_t batchSize = std::clamp<uint64_t>(count / kReplaceSteps, 1, kMaxReplaceBatch);
    uint64_t held = 0;
    uint64_t invalid = 0;
    uint64_t written = 0;
    DBError result;
    // The new values meet the rules that hold always; no one is there to keep one that fails.
    DBValidation validation(*mFileUser, rows->GetTableKey(), DBValidation::kOutsideEntry);
    bool cancelled = false;
    {
        Task task(kReplaceTask);
        task.SetRange(0, static_cast<int64_t>(count));
        for (uint64_t first = 1; first <= count && !result.IsError(); first += batchSize) {
            if (!task.Continue()) {
                cancelled = true;
                break;
            }
            task.SetCurrent(static_cast<int64_t>(first - 1));
            const uint64_t last = std::min(count, first + batchSize - 1);
            uint64_t batchWritten = 0;
            uint64_t batchHeld = 0;
            uint64_t batchInvalid = 0;
            // A batch that fails is rolled back whole when the transaction
            // ends uncommitted: the records before it stay as written.
            KTTransaction batch(*file);
            result = batch.GetError();
            // Held until the batch is written: a hosted file's commit sends it to the host.
            RecordRunClaims claims(*mFileUser, rows->GetTableKey());
            for (uint64_t offset = first; offset <= last && !result.IsError(); ++offset) {
                if ((offset - first) % DBRecord::kReadAheadRecords == 0)
                    (void)DBRecord::ReadAheadOfSet(*file, *rows, offset, last, reads);
                const KTSerialKey<9> recordKey = rows->GetRowKey(offset);
                DBRecord record(*mFileUser, rows->GetTableKey(), recordKey);
                // A record gone since the find is no longer in the set to change.
                // Its commit finds that out before it writes anything, so it is
                // asked first only where a number would be used up for it, and
                // after a formula that failed on its missing values.
                if (action == ReplaceSettings::kSerialNumbers && !record.Exists()) continue;
                DBData value = current;
                if (action == ReplaceSettings::kSerialNumbers) {
                    // Every record of the set takes its number, written or not, so
                    // the numbers stay those of the found set's order.
                    if (DBError error = value.SetAsText(serials.Next(), dataType); error.IsError()) {
                        result = FieldRefusal(kSerialStartNotValid, field);
                        break;
                    }
                } else if (action == ReplaceSettings::kCalculatedResult) {
                    DBCalcContext context;
                    context.fileUser = mFileUser.get();
                    context.tableAliasKey = formula->GetContextKey();
                    context.recordKey = recordKey;
                    DBData computed;
                    result = formula->Evaluate(context, computed);
                    if (!result.IsError()) result = AsFieldValue(computed, dataType, value);
                    if (result.IsError() && !record.Exists()) {
                        result = DBError();
                        continue;
                    }
                    if (result.IsError()) break;
                }
                // Another window's edit, or in a hosted file another client's.
                bool held = IsRecordHeldElsewhere(recordKey);
                if (!held && (result = claims.Claim(recordKey, held)).IsError()) break;
                if (held) {
                    ++batchHeld;
                    continue;
                }
                result = record.SetFieldData(field.GetKey(), std::move(value), repetition);
                // A value that fails the field's rules that hold always leaves
                // the record as it was, counted, as an import skips it.
                if (!result.IsError() && validation.Check(record)) {
                    ++batchInvalid;
                    continue;
                }
                // The batch goes back whole when a record fails.
                if (!result.IsError()) result = record.CommitInBatch();
                if (result.GetError() == DBError::kDataMissing && !record.Exists()) {
                    result = DBError();
                    continue;
                }
                if (!result.IsError()) {
                    validation.NoteWritten(recordKey);
                    ++batchWritten;
                }
            }
            if (!result.IsError()) result = batch.Commit();
            if (result.IsError()) break;
            written += batchWritten;
            held += batchHeld;
            invalid += batchInvalid;
        }
        if (!result.IsError() && !cancelled) task.SetCurrent(static_cast<int64_t>(count));
    }
    if (written > 0) mFileUser->NotifyRecordsChange(rows->GetTableKey());
    OnRecordChange();
    // The field's own serial goes on from the last number handed out, so that
    // new records continue the run.
    if (!result.IsError() && action == ReplaceSettings::kSerialNumbers && settings.ShouldUpdateSerialNode() &&
        field.HasAnyOfOptions(DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit)) {
        result = field.SetNextSerialValue(serials.Next());
    }
    // A run cut short says how far it came; one that wrote nothing is the
    // plain error, which changed nothing.
    if (cancelled || (result.IsError() && written > 0)) {
        DBError partial(cancelled ? kReplaceStopped : kReplaceIncomplete);
        if (!cancelled) partial.AttachExtendedError(result.GetError());
        partial.AttachCounts(static_cast<int64_t>(written), static_cast<int64_t>(count));
        return partial;
    }
    if (result.IsError()) return result;
    if (invalid > 0) {
        DBError refused(kRecordsNotValid);
        refused.AttachCounts(static_cast<int64_t>(invalid + held), static_cast<int64_t>(count));
        return refused;
    }
    if (held == 0) return result;
    DBError locked(kRecordsLocked);
    locked.AttachCounts(static_cast<int64_t>(held), static_cast<int64_t>(count));
    return locked;
}

} // namespace Quarn

namespace Quarn {

DBError DataEntryView::SetCurrentFieldData(const DBFieldSpec& fieldSpec, const DBData& data) {
    if (DBError error = CheckRecordChange(false, 0); error.IsError()) return error;
    DBRowSet* rows = GetRowSet();
    if (!mCursor || !mCursor->IsValid()) return DBError(DBError::kInvalidRequest);
    DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(*mFileUser);
    // A related field would be written in a record of another table.
    if (!fields || fieldSpec.GetTableAliasKey() != rows->GetTableAliasKey() ||
        fields->GetBaseTableKey() != rows->GetTableKey())
        return DBError(DBError::kInvalidRequest);
    DBField field(*fields, fieldSpec.GetFieldKey());
    if (!field.Exists() || field.GetFieldType() != DBField::kFieldTypeData)
        return DBError(DBError::kInvalidRequest);
    if (DBError error = LeaveEntry(true); error.IsError()) return error;
    const KTSerialKey<9> recordKey = mCursor->GetRowKey();
    if (IsRecordHeldElsewhere(recordKey)) return DBError(kRecordInUse);
    DBData value;
    if (DBError error = AsFieldValue(data, field.GetDataType(), value); error.IsError()) return error;
    DBRecord record(*mFileUser, rows->GetTableKey(), recordKey);
    const uint16_t repetition = std::max<uint16_t>(fieldSpec.GetRepetition(), 1);
    if (DBError error = record.SetFieldData(field.GetKey(), value, repetition); error.IsError()) return error;
    // A script's value meets the rules that hold always; no one is there to keep one that fails.
    DBValidation validation(*mFileUser, rows->GetTableKey(), DBValidation::kOutsideEntry);
    if (const DBValidation::Failure failure = validation.Check(record)) return failure.error;
    if (DBError error = record.Commit(); error.IsError()) return error;
    OnRecordChange();
    return DBError();
}

} // namespace Quarn
