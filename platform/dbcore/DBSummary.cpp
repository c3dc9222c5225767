/*
 * Stores the definitions of summary fields and computes their values over a set of rows.
 * SetSummaryDef checks a definition and packs it into a fixed-size record that GetSummaryDef
 * unpacks. ComputeSummaryValue reads that definition, has Compute work through the whole column at
 * once, and keeps the outcome in the row set's cache. Later requests for other rows of the same
 * set are answered from the cache until the file's modification count changes. Blank values are
 * passed over by every kind of summary.
 */
#include "dbcore/DBSummary.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace Quarn {

// ---- The definition

namespace {

struct FunctionInfo {
    int32_t type;
    uint8_t flags;
};
using Def = DBField::SummaryDef;
// The position in this table is the function's number in both directions of the lookup, so
// reordering the rows would renumber the functions.
constexpr FunctionInfo kFunctions[Def::kSubTotalFunctionCount] = {
    {Def::kTotal, 0},
    {Def::kAverage, 0},
    {Def::kMinimum, 0},
    {Def::kCount, 0},
    {Def::kList, 0},
    {Def::kMaximum, 0},
    {Def::kStandardDeviation, 0},
    {Def::kStandardDeviation, Def::kOptionFlag},
    {Def::kFractionOfTotal, 0},
    {Def::kTotal, Def::kRunningFlag},
};

// type, flags, then the summarised and the second field, each as its
// occurrence's and its field's serial (8 bytes each) and its repetition (2).
constexpr size_t kFieldRefSize = 18;
// 2 + 2 * 18 = 38 bytes: the first field reference starts at byte 2, the second at byte 20.
constexpr size_t kDefSize = 2 + 2 * kFieldRefSize;

void PutFieldRef(const DBFieldSpec& fieldRef, uint8_t* bytes) {
    KTByteOrder::ToBigEndian(fieldRef.GetTableAliasKey().GetValue(), bytes);
    KTByteOrder::ToBigEndian(fieldRef.GetFieldKey().GetValue(), bytes + 8);
    KTByteOrder::ToBigEndian(fieldRef.GetRepetition(), bytes + 16);
}

// The inverse of PutFieldRef: the bytes are joined highest first, so the result does not depend on
// the machine's byte order.
DBFieldSpec GetFieldRef(const uint8_t* bytes) {
    uint64_t alias = 0, field = 0;
    for (size_t i = 0; i < 8; ++i) {
        alias = alias << 8 | bytes[i];
        field = field << 8 | bytes[8 + i];
    }
    const auto repetition = static_cast<uint16_t>(bytes[16] << 8 | bytes[17]);
    return DBFieldSpec(KTSerialKey<9>(alias), KTSerialKey<9>(field), repetition);
}

bool IsEmptyFieldRef(const DBFieldSpec& fieldRef) {
    return fieldRef.GetFieldKey().GetValue() == 0;
}

} // namespace

// kList is tested on its own because the range does not take it in.
bool DBField::SummaryDef::IsSummaryType(int32_t type) {
    return (type >= kTotal && type <= kFractionOfTotal) || type == kList;
}

int32_t DBField::SummaryDef::GetSubTotalFunctionFromSummaryInfo(int32_t type, uint8_t flags) {
    // Whether repetitions are summarised one by one does not change the function.
    flags &= static_cast<uint8_t>(~kRepetitionsFlag);
    // The remaining flags must match exactly: a running total gives 9, but a weighted average
    // (kAverage with kOptionFlag) has no row here and gives -1.
    for (int32_t i = 0; i < kSubTotalFunctionCount; ++i)
        if (kFunctions[i].type == type && kFunctions[i].flags == flags) return i;
    return -1;
}

// On false, type and flags keep what the caller had in them.
bool DBField::SummaryDef::GetSummaryInfoFromSubTotalFunction(int32_t function, int32_t& type, uint8_t& flags) {
    if (function < 0 || function >= kSubTotalFunctionCount) return false;
    type = kFunctions[function].type;
    flags = kFunctions[function].flags;
    return true;
}

DBError DBField::GetSummaryDef(SummaryDef& summary) const {
    std::vector<uint8_t> bytes;
    // The order matters: the size is checked before the type byte is read, so a short or empty
    // item is never indexed. On failure the caller's summary stays untouched.
    if (GetFieldType() != kFieldTypeSummary || !ReadItem(KSummary, bytes) || bytes.size() != kDefSize ||
        !SummaryDef::IsSummaryType(bytes[0]))
        return DBError(DBError::kDataMissing);
    summary = SummaryDef();
    summary.SetSummaryType(bytes[0]);
    summary.SetFlags(bytes[1]);
    summary.SetField(GetFieldRef(bytes.data() + 2));
    summary.SetAuxField(GetFieldRef(bytes.data() + 2 + kFieldRefSize));
    return {};
}

DBError DBField::SetSummaryDef(const SummaryDef& summary) {
    const int32_t type = summary.GetSummaryType();
    if (GetFieldType() != kFieldTypeSummary || !SummaryDef::IsSummaryType(type))
        return DBError(DBError::kInvalidRequest);
    DBFieldCatalog& catalog = GetFieldCatalog();
    // Only data and calculation fields qualify, so a summary can never be built on another
    // summary. The repetition counts from 1 up to the field's maximum.
    const auto summarisable = [&catalog, this](const DBFieldSpec& fieldRef) {
        // A summary of itself would be computed from its own value, forever.
        if (!catalog.MemberExists(fieldRef.GetFieldKey()) || fieldRef.GetFieldKey() == GetKey()) return false;
        const DBField field(catalog, fieldRef.GetFieldKey());
        const int32_t fieldType = field.GetFieldType();
        return (fieldType == kFieldTypeData || fieldType == kFieldTypeCalculation) && fieldRef.GetRepetition() >= 1 &&
               fieldRef.GetRepetition() <= field.GetMaxRepetitions();
    };
    if (!summarisable(summary.GetField())) return DBError(DBError::kInvalidRequest);
    // A second field is checked whenever one is given, even for a kind that does not need it.
    const bool hasAux = !IsEmptyFieldRef(summary.GetAuxField());
    if (hasAux && !summarisable(summary.GetAuxField())) return DBError(DBError::kInvalidRequest);
    // These kinds have no meaning without the second field: it says where a running total or count
    // restarts, what weighs an average, or which rows share a fraction's total.
    const bool needsAux =
        ((type == SummaryDef::kTotal || type == SummaryDef::kCount) && summary.HasFlags(SummaryDef::kRestartFlag)) ||
        ((type == SummaryDef::kAverage || type == SummaryDef::kFractionOfTotal) &&
         summary.HasFlags(SummaryDef::kOptionFlag));
    if (needsAux && !hasAux) return DBError(DBError::kInvalidRequest);
    uint8_t bytes[kDefSize]{};
    bytes[0] = static_cast<uint8_t>(type);
    bytes[1] = summary.GetFlags();
    PutFieldRef(summary.GetField(), bytes + 2);
    PutFieldRef(summary.GetAuxField(), bytes + 2 + kFieldRefSize);
    return WriteItem(KSummary, bytes);
}

// ---- The values

/// A summary's values over a set: one for the whole set, or one a row for
/// the running kinds and the fractions.
class DBRowSet::SummaryCache {
public:
    // modCount is the file's modification count the values were computed at. With perRow set,
    // values holds one entry a row in the set's order; otherwise it holds a single entry.
    struct Values {
        uint64_t modCount{0};
        bool perRow{false};
        std::vector<DBData> values;
    };
    // Keyed by the serial of the summary field, so several summaries over one set are cached side
    // by side.
    std::unordered_map<uint64_t, Values> byField;
};

// Made on the first request, so a set that is never summarised carries no cache.
DBRowSet::SummaryCache& DBRowSet::GetSummaryCache() const {
    if (!mSummaryCache) mSummaryCache = std::make_shared<SummaryCache>();
    return *mSummaryCache;
}

namespace {

/// A value as a number to sum: dates by their days, times by their seconds.
double NumberOf(const DBData& value) {
    switch (value.GetDataType()) {
    case DBData::kTypeDate:
        return value.GetAsDate();
    case DBData::kTypeTime:
        return double(value.GetAsTime());
    case DBData::kTypeTimestamp:
        return double(value.GetAsTimestamp());
    default:
        return value.GetAsNumber();
    }
}

/// A number of the summarised field's kind: a time's total is a time.
DBData ResultOf(double number, int32_t dataType) {
    DBData result;
    if (dataType == DBData::kTypeTime)
        result.SetAsTime(std::llround(number));
    else if (dataType == DBData::kTypeTimestamp)
        result.SetAsTimestamp(std::llround(number));
    else if (dataType == DBData::kTypeDate)
        result.SetAsDate(static_cast<int32_t>(std::lround(number)));
    else
        result.SetAsNumber(number);
    return result;
}

DBData NumberResult(double number) {
    DBData result;
    result.SetAsNumber(number);
    return result;
}

// Decides for all kinds whether a value takes part. Text without characters is treated like an
// empty value, so it neither raises a count nor adds a line to a list.
bool Counts(const DBData& value) {
    return !value.IsEmpty() && (value.GetDataType() != DBData::kTypeText || !value.GetAsText().empty());
}

/// Whether the first compares below the second, as their kind orders them.
bool Below(const DBData& a, const DBData& b) {
    // Text order applies only when both sides are text; any other pair is compared as numbers.
    if (a.GetDataType() == DBData::kTypeText && b.GetDataType() == DBData::kTypeText)
        return a.GetAsText() < b.GetAsText();
    return NumberOf(a) < NumberOf(b);
}

DBError Compute(DBFileUser& fileUser, const DBRowSet& rows, const DBField::SummaryDef& def,
                DBRowSet::SummaryCache::Values& out) {
    using Def = DBField::SummaryDef;
    std::vector<DBData> values, aux;
    const DBFieldSpec& field = def.GetField();
    if (DBError error = fileUser.ReadFieldColumn(rows, field.GetFieldKey(), field.GetRepetition(), values);
        error.IsError())
        return error;
    // Both columns are read over the same rows, so aux[row] belongs to values[row] in everything
    // that follows.
    const bool hasAux = def.GetAuxField().GetFieldKey().GetValue() != 0;
    if (hasAux) {
        const DBFieldSpec& second = def.GetAuxField();
        if (DBError error = fileUser.ReadFieldColumn(rows, second.GetFieldKey(), second.GetRepetition(), aux);
            error.IsError())
            return error;
    }
    const int32_t dataType = DBFieldSpec(rows.GetTableAliasKey(), field.GetFieldKey()).GetDataType(fileUser);
    const size_t count = values.size();
    out.perRow = false;
    out.values.assign(1, DBData());
    // This refers into out.values. The branches that give one value a row assign that vector anew,
    // after which the reference must not be used.
    DBData& result = out.values[0];

    switch (def.GetSummaryType()) {
    case Def::kTotal:
    case Def::kCount: {
        const bool total = def.GetSummaryType() == Def::kTotal;
        const auto amount = [&](size_t row) { return total ? NumberOf(values[row]) : 1.0; };
        // Times and timestamps add up to a duration of their kind; days to a number.
        const int32_t totalType = dataType == DBData::kTypeDate ? DBData::kTypeNumber : dataType;
        if (!def.HasFlags(Def::kRunningFlag)) {
            double sum = 0;
            for (size_t row = 0; row < count; ++row)
                if (Counts(values[row])) sum += amount(row);
            // With nothing to add up the answer is 0, whereas an average, minimum or maximum stays
            // empty.
            result = total ? ResultOf(sum, totalType) : NumberResult(sum);
            return {};
        }
        // Running from the first row; again from 0 where the second field's value changes.
        const bool restarts = def.HasFlags(Def::kRestartFlag) && hasAux;
        out.perRow = true;
        out.values.assign(count, DBData());
        double sum = 0;
        for (size_t row = 0; row < count; ++row) {
            // Only neighbouring rows are compared, so the set must be sorted by the second field
            // to give one total a group. Amounts 10, 20, 5 beside A, A, B give 10, 30, 5; beside
            // A, B, A they restart on each row and give 10, 20, 5.
            if (restarts && row > 0 && !(aux[row] == aux[row - 1])) sum = 0;
            if (Counts(values[row])) sum += amount(row);
            // Stored for blank rows too, which repeat the sum reached so far.
            out.values[row] = total ? ResultOf(sum, totalType) : NumberResult(sum);
        }
        return {};
    }
    case Def::kAverage: {
        const bool weighted = def.HasFlags(Def::kOptionFlag) && hasAux;
        double sum = 0, weights = 0;
        for (size_t row = 0; row < count; ++row) {
            if (!Counts(values[row])) continue;
            const double weight = weighted ? NumberOf(aux[row]) : 1.0;
            // The weights go into both sums: 80 with weight 1 and 90 with weight 3 give 350 / 4 =
            // 87.5. Unweighted, each value weighs 1 and the divisor is their count.
            sum += NumberOf(values[row]) * weight;
            weights += weight;
        }
        // Guards the division: without counted values, or with weights that cancel out, the result
        // stays empty.
        if (weights != 0) result = ResultOf(sum / weights, dataType == DBData::kTypeTime ? dataType : 0);
        return {};
    }
    case Def::kMinimum:
    case Def::kMaximum: {
        const bool minimum = def.GetSummaryType() == Def::kMinimum;
        const DBData* best = nullptr;
        for (const DBData& value : values) {
            if (!Counts(value)) continue;
            // The comparison is strict, so the first of several equal values is kept. best points
            // into values, which must not change during the loop.
            if (!best || (minimum ? Below(value, *best) : Below(*best, value))) best = &value;
        }
        // The value itself is copied, so the result keeps its kind without going through ResultOf.
        if (best) result = *best;
        return {};
    }
    case Def::kStandardDeviation: {
        // Welford's running mean and squared deviations: no loss of
        // precision over many large values.
        double mean = 0, squares = 0;
        size_t n = 0;
        for (const DBData& value : values) {
            if (!Counts(value)) continue;
            const double x = NumberOf(value);
            ++n;
            const double delta = x - mean;
            mean += delta / double(n);
            // Uses the old mean in delta and the new one in the second factor, so the mean must be
            // updated in between. For 2, 4, 6 squares goes 0, 2, 8; the sample deviation is sqrt(8
            // / 2) = 2, the population's sqrt(8 / 3), about 1.63.
            squares += delta * (x - mean);
        }
        const bool population = def.HasFlags(Def::kOptionFlag);
        // The test for n > 0 keeps the unsigned subtraction from wrapping round. A single value
        // leaves the sample divisor at 0, and the result is then 0.
        const size_t divisor = population ? n : (n > 0 ? n - 1 : 0);
        result = NumberResult(divisor > 0 ? std::sqrt(squares / double(divisor)) : 0);
        return {};
    }
    case Def::kFractionOfTotal: {
        // Within the rows of the same second-field value when subtotalled.
        const bool grouped = def.HasFlags(Def::kOptionFlag) && hasAux;
        // Totals are gathered by the second field's text, so unlike a restarting total the rows of
        // a group need not be adjacent. Without grouping all rows share one key.
        std::map<unistring, double> totals;
        const auto group = [&](size_t row) { return grouped ? aux[row].GetAsText() : unistring(); };
        for (size_t row = 0; row < count; ++row)
            if (Counts(values[row])) totals[group(row)] += NumberOf(values[row]);
        out.perRow = true;
        out.values.assign(count, DBData());
        // A second pass, since a group's total is known only after all rows are read. Amounts 30,
        // 10, 60 beside A, A, B give 0.75, 0.25 and 1; ungrouped they give 0.3, 0.1 and 0.6.
        for (size_t row = 0; row < count; ++row) {
            const double total = totals[group(row)];
            // Blank rows, and rows whose total is 0, keep an empty value instead of dividing by
            // zero.
            if (Counts(values[row]) && total != 0) out.values[row] = NumberResult(NumberOf(values[row]) / total);
        }
        return {};
    }
    case Def::kList: {
        unistring list;
        for (const DBData& value : values) {
            if (!Counts(value)) continue;
            // The separator goes in only before a further value, so the list neither starts nor
            // ends with a line break it added.
            if (!list.empty()) list += u'\n';
            list += value.GetAsText();
        }
        if (!list.empty()) (void)result.SetAsText(list);
        return {};
    }
    default:
        return DBError(DBError::kDataMissing);
    }
}

} // namespace

DBError ComputeSummaryValue(DBFileUser& fileUser, const DBField& field, const DBCursor& cursor, DBData& data) {
    // Cleared first, so every early return leaves the caller an empty value and not an old one.
    data.Clear();
    const DBRowSet* rows = cursor.GetRowSet();
    DBField::SummaryDef def;
    if (!rows) return DBError(DBError::kDataMissing);
    if (DBError error = field.GetSummaryDef(def); error.IsError()) return error;
    const DBFile* file = fileUser.GetMainFile();
    const uint64_t modCount = file ? file->GetModCount() : 0;
    DBRowSet::SummaryCache::Values& values = rows->GetSummaryCache().byField[field.GetKey().GetValue()];
    // A set without rows leaves a per-row result empty, so it is computed again on each request.
    if (values.values.empty() || values.modCount != modCount) {
        values.values.clear();
        if (DBError error = Compute(fileUser, *rows, def, values); error.IsError()) {
            // Drops whatever Compute had begun to fill in, so that the next request computes again
            // instead of taking it for a result.
            values.values.clear();
            return error;
        }
        values.modCount = modCount;
    }
    if (!values.perRow) {
        data = values.values[0];
        return {};
    }
    if (values.values.empty()) return {};
    // Without a row the running value is that of the whole set.
    const uint64_t offset = cursor.IsValid() ? cursor.GetRowOffset() : values.values.size();
    // Row offsets count from 1, so row 3 reads values[2]. An offset outside the set leaves data
    // empty.
    if (offset >= 1 && offset <= values.values.size()) data = values.values[offset - 1];
    return {};
}

} // namespace Quarn
