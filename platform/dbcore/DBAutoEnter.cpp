#include "dbcore/DBAutoEnter.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/KTFile.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace Quarn {

namespace {

using EntryField = DBFileUser::EntryFieldFacts;

constexpr int64_t kEntrySecondsPerDay = 86400;
/// The entry variables by their place among the five of creation and of
/// modification.
enum EntryVariable : int32_t {
    kEntryDate = 0,
    kEntryTime = 1,
    kEntryTimestamp = 2,
    kEntryUserName = 3,
    kEntryAccountName = 4
};
constexpr int32_t kModificationVariableStart = 5;

bool IsSerialDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsEmptyEntry(const DBData& value) {
    return value.IsEmpty() || (value.GetDataType() != DBData::kTypeContainer && value.GetAsText().empty());
}

bool HoldsEntry(const DBRecord& record, const KTAbstractKey& fieldKey) {
    DBData value;
    return !record.GetFieldData(fieldKey, value).IsError() && !IsEmptyEntry(value);
}

bool TakesSerialNow(const DBRecord& record, const EntryField& field) {
    if (field.dataType != DBField::kDataText && field.dataType != DBField::kDataNumber) return false;
    // A new record's first commit takes a number of its own, over one a duplicate copied.
    if (record.IsNew() && (field.options & (DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit)))
        return true;
    return (field.options & DBField::kOptionSerialOnCommit) && !HoldsEntry(record, field.key);
}

/// A value of one type put into a field of another: a number field keeps
/// the count a date, time or timestamp is, a text field its text.
DBData AsEnteredValue(const DBData& value, int32_t dataType) {
    DBData entered;
    if (value.GetDataType() == dataType) return value;
    if (dataType == DBField::kDataNumber) {
        switch (value.GetDataType()) {
        case DBData::kTypeDate:
            entered.SetAsNumber(value.GetAsDate());
            return entered;
        case DBData::kTypeTime:
            entered.SetAsNumber(double(value.GetAsTime()));
            return entered;
        case DBData::kTypeTimestamp:
            entered.SetAsNumber(double(value.GetAsTimestamp()));
            return entered;
        default:
            break;
        }
    }
    if (entered.SetAsText(value.GetAsText(), dataType).IsError()) entered.Clear(dataType);
    return entered;
}

/// The creation or modification value of the variable, now.
DBData EntryVariableValue(DBFileUser& fileUser, int32_t variable) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int32_t days = DBData::DateToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    DBData value;
    switch (variable % kModificationVariableStart) {
    case kEntryDate:
        value.SetAsDate(days);
        break;
    case kEntryTime:
        value.SetAsTime(seconds);
        break;
    case kEntryTimestamp:
        value.SetAsTimestamp(int64_t(days - 1) * kEntrySecondsPerDay + seconds);
        break;
    case kEntryUserName:
        (void)value.SetAsText(fileUser.GetSession().GetSessionName());
        break;
    case kEntryAccountName:
        (void)value.SetAsText(fileUser.GetAuthenticationInfo().GetAccountName());
        break;
    default:
        break;
    }
    return value;
}

/// The field's next serial number, which its field then counts on from,
/// written in the transaction the caller opened.
DBError TakeNextSerial(DBFileUser& fileUser, const DBRecord& record, const EntryField& field, DBData& value) {
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(record.GetTableKey());
    if (!fields) return DBError(DBError::kDataMissing);
    DBField definition(*fields, field.key);
    const unistring next = definition.GetNextSerialValue();
    if (DBError error = value.SetAsText(next, field.dataType); error.IsError()) return error;
    // Every new record writes it: the definitions read and kept for the
    // file stay good, and the next commit need not read them again.
    const KTFile::CounterWrites counter(fields->GetFile());
    return definition.SetNextSerialValue(DBAutoEnter::NextSerialValue(next, definition.GetSerialIncrement()));
}

/// The auto-enter calculation's result for the record as the field takes it;
/// empty when it fails.
DBData CalculatedEntry(DBFileUser& fileUser, DBRecord& record, const EntryField& field) {
    DBData result;
    if (!field.formula) return AsEnteredValue(result, field.dataType);
    DBCalcContext calc;
    calc.fileUser = &fileUser;
    calc.tableAliasKey = field.formula->GetContextKey();
    calc.recordKey = record.GetKey();
    calc.record = &record;
    if (field.formula->Evaluate(calc, result).IsError() || IsEmptyEntry(result)) {
        result.Clear(field.dataType);
        return result;
    }
    return AsEnteredValue(result, field.dataType);
}

} // namespace

bool DBAutoEnter::TakesSerial(DBRecord& record) {
    const auto fields = record.mFileUser.GetEntryFields(record.GetTableKey());
    return fields && std::ranges::any_of(
                         *fields, [&](const EntryField& field) { return TakesSerialNow(record, field); });
}

DBError DBAutoEnter::Enter(DBRecord& record) {
    DBFileUser& fileUser = record.mFileUser;
    const auto fields = fileUser.GetEntryFields(record.GetTableKey());
    if (!fields) return {};
    const bool made = record.IsNew();
    // What the commit changes: the caller's values, then each entered one.
    std::vector<uint64_t> changed;
    for (const auto& pending : record.mPending)
        changed.push_back(pending.first.first);
    const auto enter = [&](const EntryField& field, const DBData& value) {
        changed.push_back(field.key.GetValue());
        return record.SetFieldData(field.key, AsEnteredValue(value, field.dataType));
    };
    for (const EntryField& field : *fields) {
        DBError error;
        const uint32_t options = field.options;
        const bool empty = !HoldsEntry(record, field.key);
        if (options & DBField::kOptionEntryVariable) {
            if (made || field.entryVariable >= kModificationVariableStart)
                error = enter(field, EntryVariableValue(fileUser, field.entryVariable));
        } else if (TakesSerialNow(record, field)) {
            DBData value;
            error = TakeNextSerial(fileUser, record, field, value);
            if (!error.IsError()) error = enter(field, value);
        } else if (made && empty && (options & DBField::kOptionEntryConstant)) {
            DBFieldCatalog* catalog = fileUser.GetFieldCatalog(record.GetTableKey());
            DBData value;
            // A constant the field's type cannot take enters nothing.
            if (catalog &&
                !value.SetAsText(DBField(*catalog, field.key).GetEntryConstant(), field.dataType).IsError())
                error = enter(field, value);
        } else if (made && empty && (options & DBField::kOptionPreviousValue) &&
                   record.mLastVisited.GetValue()) {
            const DBRecord visited(fileUser, record.GetTableKey(), record.mLastVisited);
            DBData value;
            if (!visited.GetFieldData(field.key, value).IsError() && !IsEmptyEntry(value))
                error = enter(field, value);
        }
        if (error.IsError()) return error;
    }
    // Calculations last, so that they read what was entered before them.
    for (const EntryField& field : *fields) {
        if (!(field.options & DBField::kOptionEntryCalc)) continue;
        const bool reads = std::ranges::any_of(field.reads, [&](const KTSerialKey<9>& read) {
            return read != field.key && std::ranges::find(changed, read.GetValue()) != changed.end();
        });
        if (!made && !reads) continue;
        if ((field.options & DBField::kOptionKeepCalcOnEmpty) && HoldsEntry(record, field.key)) continue;
        if (DBError error = enter(field, CalculatedEntry(fileUser, record, field)); error.IsError())
            return error;
    }
    return {};
}

unistring DBAutoEnter::NextSerialValue(const unistring& value, int32_t increment) {
    size_t end = value.size();
    while (end > 0 && !IsSerialDigit(value[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && IsSerialDigit(value[begin - 1]))
        --begin;
    if (begin == end) return value + unistring::FromNumber(std::max(increment, 1));
    // Added digit by digit, so that a number of any length counts on.
    unistring digits = value.substr(begin, end - begin);
    int64_t carry = std::max(increment, 1);
    for (size_t i = digits.size(); i > 0 && carry > 0; --i) {
        const int64_t sum = (digits[i - 1] - u'0') + carry;
        digits[i - 1] = char16_t(u'0' + sum % 10);
        carry = sum / 10;
    }
    if (carry > 0) digits.insert(0, unistring::FromNumber(carry));
    return value.substr(0, begin) + digits + value.substr(end);
}

} // namespace Quarn
