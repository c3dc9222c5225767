/*
 * Loads a worksheet or a named range whole into mRows and then hands it out a record at a time.
 * OpenTranslator has the parser open the workbook, settles the choice and calls Load, which also
 * derives the header names, the column types and whether the first row looks like names.
 * RestartFile comes before reading, since it sets the starting row and the record count from
 * mFirstRowIsData. GetNextRecord then moves mNext forward until the rows run out.
 */
#include "ovengine/OVImportExcel2007.h"

#include "dbcore/DBData.h"

#include <algorithm>
#include <optional>
#include <set>

namespace Quarn {

namespace {

using Kind = Excel2007FileParser::CellKind;

// Booleans count as numbers, so a column mixing the two still has one type. Kinds not listed, such
// as empty cells, fall to text.
int32_t DataTypeOf(Kind kind) {
    switch (kind) {
    case Kind::kNumber:
    case Kind::kBoolean:
        return DBData::kTypeNumber;
    case Kind::kDate:
        return DBData::kTypeDate;
    case Kind::kTime:
        return DBData::kTypeTime;
    case Kind::kTimestamp:
        return DBData::kTypeTimestamp;
    default:
        return DBData::kTypeText;
    }
}

} // namespace

OVImportExcel2007::OVImportExcel2007(OVExcelProfile profile)
    : OVImportTranslator(OVTranslationData::FTExcel2007), mProfile(std::move(profile)) {}

OVImportExcel2007::~OVImportExcel2007() = default;

int16_t OVImportExcel2007::ChooseWorksheet(int32_t previous, bool hasPrevious) {
    const int32_t chosen = hasPrevious ? previous : 0;
    // An index with the range bit names a defined range, not a worksheet. It is neither checked
    // against the worksheets nor given a worksheet name.
    if ((chosen & Excel2007FileParser::kRangeBit) == 0) {
        if (size_t(chosen) >= mParser.GetWorksheetRecords().size()) return -1;
        mProfile.SetWorksheetName(mParser.GetWorksheetRecords()[size_t(chosen)]);
    }
    mProfile.SetWorksheetIndex(chosen);
    return int16_t(chosen + 1);
}

DBError OVImportExcel2007::OpenTranslator(const UniversalPath& path) {
    // The object may be opened again, so all that an earlier file left is reset first.
    // CloseTranslator leaves the column count and header names alone, which is why they are
    // cleared here.
    CloseTranslator();
    mSource = path;
    mColumnCount = 0;
    mHeaderNames.clear();
    mRecordCount = -1;
    SetAsksFirstRow(false);
    if (DBError error = mParser.Open(path); error.IsError()) return mError = error;
    if (mParser.GetWorksheetRecords().empty()) return mError = DBError(Excel2007FileParser::kRefused);
    const int16_t answer = ChooseWorksheet(mProfile.GetWorksheetIndex(), mProfile.HasChoice());
    if (answer < 0) return mError = DBError(DBError::kUserCancel);
    // The answer is the index plus 1, so an answer of 3 stores index 2. Load takes its index from
    // the profile.
    mProfile.SetWorksheetIndex(answer - 1);
    mError = Load();
    // Closing does not touch mError, so the failure is still there to return.
    if (mError.IsError()) CloseTranslator();
    return mError;
}

DBError OVImportExcel2007::Load() {
    const int32_t index = mProfile.GetWorksheetIndex();
    const DBError error = (index & Excel2007FileParser::kRangeBit)
                              ? mParser.ReadRange(size_t(index & ~Excel2007FileParser::kRangeBit), mRows)
                              : mParser.ReadSheet(size_t(index), mRows);
    if (error.IsError()) return error;
    size_t columns = 0;
    for (const auto& row : mRows)
        columns = std::max(columns, row.size());
    mColumnCount = int32_t(columns);
    mRepetitions.assign(columns, 1);
    mHeaderNames.clear();
    // Gives null for a cell beyond the end of a short row, so the loops below can walk all columns
    // of each row.
    const auto cellOf = [&](size_t row, size_t column) -> const Excel2007FileParser::Cell* {
        return row < mRows.size() && column < mRows[row].size() ? &mRows[row][column] : nullptr;
    };
    for (size_t c = 0; c < columns; ++c) {
        const Excel2007FileParser::Cell* cell = cellOf(0, c);
        // Names are taken from the first row even when it proves to be data, one for each column,
        // so that positions agree.
        mHeaderNames.push_back(cell ? cell->text.substr(0, kMaxHeaderNameLength) : unistring());
    }
    // The first row looks like names: distinct texts over a row that holds
    // something else than text.
    bool names = !mRows.empty() && mRows.size() > 1;
    std::set<unistring> seen;
    for (size_t c = 0; names && c < columns; ++c) {
        const Excel2007FileParser::Cell* cell = cellOf(0, c);
        // insert reports false for a text already seen, so a repeated name ends the test, as does
        // an empty, missing or non-text cell.
        names = cell && cell->kind == Kind::kText && !cell->text.empty() && seen.insert(cell->text).second;
    }
    bool other = false;
    for (size_t c = 0; names && c < columns; ++c) {
        const Excel2007FileParser::Cell* cell = cellOf(1, c);
        // Only the second row is looked at, and a missing or empty cell there counts as something
        // else than text. Name and City over Ann and 12 pass; over Ann and Rome they do not.
        other = other || !cell || cell->kind != Kind::kText;
    }
    SetAsksFirstRow(names && other);
    // A column is of a type when every value below the names has it.
    mTypes.assign(columns, DBData::kTypeText);
    for (size_t c = 0; c < columns; ++c) {
        std::optional<int32_t> type;
        bool mixed = false;
        // Starts below the first row whatever that row turns out to be; GetColumnDataType corrects
        // for it later. Empty cells have no say, and a column with nothing else stays text. A date
        // followed by a number makes the column mixed, hence text.
        for (size_t r = 1; r < mRows.size() && !mixed; ++r) {
            const Excel2007FileParser::Cell* cell = cellOf(r, c);
            if (!cell || cell->kind == Kind::kEmpty) continue;
            const int32_t own = DataTypeOf(cell->kind);
            if (type && *type != own) mixed = true;
            type = own;
        }
        if (type && !mixed) mTypes[c] = *type;
    }
    mNext = 0;
    return DBError();
}

void OVImportExcel2007::CloseTranslator() {
    mRows.clear();
    mTypes.clear();
    mNext = 0;
}

DBError OVImportExcel2007::RestartFile(bool) {
    mRecordsSinceRestart = 0;
    mNext = mFirstRowIsData ? 0 : 1;
    // Signed arithmetic, because an empty sheet with a row of names gives 0 - 1, which the next
    // line raises to 0. Five rows with names give 4 records.
    mRecordCount = int64_t(mRows.size()) - int64_t(mNext);
    if (mRecordCount < 0) mRecordCount = 0;
    return mError;
}

OVImportTranslator::Next OVImportExcel2007::GetNextRecord(DelimitedRow& record) {
    record.cut.clear();
    record.data.clear();
    if (mNext >= mRows.size()) return Next::kEnd;
    const size_t index = mNext++;
    record.line = int64_t(index + 1);
    // Filled to the full column count first, so a short row yields empty values at its end.
    record.values.assign(size_t(mColumnCount), {unistring()});
    const auto& row = mRows[index];
    for (size_t c = 0; c < row.size(); ++c) {
        // A copy, since mRows must stay whole for a later RestartFile.
        unistring text = row[c].text;
        if (text.size() > DBData::kMaxTextLength) {
            // Noted before the cut, while the text still has its full length.
            record.cut.push_back({c, 0, int64_t(text.size())});
            text.resize(DBData::kMaxTextLength);
        }
        record.values[c] = {std::move(text)};
    }
    ++mRecordsSinceRestart;
    return Next::kRecord;
}

int32_t OVImportExcel2007::GetColumnDataType(int32_t column) const {
    // A column of names over data has the type of its data; with the first
    // row as data, a column is text unless its first row agrees.
    if (column < 0 || size_t(column) >= mTypes.size()) return DBData::kTypeText;
    // mTypes leaves out the first row, so that row must be compared once it is data. Total over
    // numbers is a number column when Total is a name, but text when it is a value. An empty first
    // cell does not disagree.
    if (mFirstRowIsData && !mRows.empty() && size_t(column) < mRows[0].size() &&
        DataTypeOf(mRows[0][size_t(column)].kind) != mTypes[size_t(column)] &&
        mRows[0][size_t(column)].kind != Kind::kEmpty)
        return DBData::kTypeText;
    return mTypes[size_t(column)];
}

} // namespace Quarn
