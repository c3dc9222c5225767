/*
 * Writes records into a one-sheet workbook through libxlsxwriter, moving strictly forward from the
 * header row to the last record. BeginDocument opens a replacement for the target and starts the
 * workbook on it; each record is then BeginRow, one WriteCell per column in field order, and
 * EndRow. The row and column counters are shared by these calls, so a cell's place follows from
 * call order alone. Limits answer kTooMuchData, which still leaves a document worth keeping, while
 * EndDocument decides from the final result whether the replacement is committed or abandoned.
 */
#include "ovengine/ExcelWriter2007.h"

#include "basekit/Unicode.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFileUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include <xlsxwriter.h>

#include <algorithm>

namespace Quarn {

namespace {

constexpr std::u16string_view kForbiddenInSheetNames = u"[]:*?/\\";

// Cells count from day 0 = 30 December 1899; the format's serial numbers
// before 1 March 1900 count a day that never was, so those dates go as text.
const int32_t kSerialOrigin = DBData::DateToDays(1899, 12, 30);
// This day gets serial 61, as in the format itself. The day before would come out as 60 here,
// where the format has 59, so the two only agree from this day on.
const int32_t kFirstTrueSerialDay = DBData::DateToDays(1900, 3, 1);

// At most `limit` UTF-16 units, never part of a user-perceived character.
unistring CutText(const unistring& text, size_t limit, bool& cut) {
    // The flag is only ever raised, never cleared, so one flag can gather the outcome of several
    // cuts; the caller must start it at false.
    if (text.size() <= limit) return text;
    cut = true;
    return Unicode::CutToLength(text, limit);
}

// A line break in a cell is the format's own line feed (a carriage return
// would be written as an escape the reader shows literally), and the
// repetitions of a field stand one a line.
unistring CellText(const unistring& text) {
    unistring made;
    made.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            made.push_back(u'\n');
            // A carriage return with its line feed is one break, so the line feed is skipped:
            // "a\r\nb" becomes "a\nb", not two breaks.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            made.push_back(c == u'\x1D' ? u'\n' : c);
        }
    }
    return made;
}

// The workbook's failures are failures to write it.
DBError WorkbookError(lxw_error error) {
    return error == LXW_NO_ERROR ? DBError() : DBError(DBError::kDiskFull);
}

} // namespace

ExcelWriter2007::ExcelWriter2007(OVWindowModel& window, const UniversalPath& path, const ExcelOptions* options)
    : mWindow(window), mPath(path), mOptions(options) {}

ExcelWriter2007::~ExcelWriter2007() {
    // Runs before the members are destroyed, so the workbook is finished while the replacement it
    // writes to still exists. Nothing is committed here.
    Close();
}

void ExcelWriter2007::Close() {
    if (mWorkbook) {
        workbook_close(mWorkbook);
        mWorkbook = nullptr;
        // The worksheet belongs to the workbook and is freed with it, so both pointers are cleared
        // together.
        mSheet = nullptr;
    }
}

unistring ExcelWriter2007::MakeWorksheetName(const unistring& name) {
    unistring made = name;
    for (char16_t& c : made)
        if (kForbiddenInSheetNames.find(c) != std::u16string_view::npos) c = u'_';
    bool cut = false;
    // Cut before the apostrophe checks, because cutting can leave an apostrophe as the new last
    // character.
    made = CutText(made, ExcelOptions::kMaxWorksheetName, cut);
    // A name the format would refuse outright at its ends.
    if (!made.empty() && made.front() == u'\'') made.front() = u'_';
    if (!made.empty() && made.back() == u'\'') made.back() = u'_';
    return made.empty() ? unistring(u"Sheet1") : made;
}

DBError ExcelWriter2007::BeginDocument(const std::vector<FieldAndFormatting>& fields) {
    if (mWorkbook) return DBError(DBError::kInvalidRequest);
    if (DBError error = mReplacement.Begin(mPath); error.IsError()) return error;
    lxw_workbook_options options{};
    // In this mode libxlsxwriter flushes a row once a later one is begun, so cells must arrive in
    // ascending row order; an earlier row can't be returned to.
    options.constant_memory = LXW_TRUE;
    // The workbook writes the replacement's own open file, through its descriptor;
    // it is therefore always closed before the replacement is given up.
    mWorkbook = workbook_new_opt(mReplacement.GetWritePath().c_str(), &options);
    if (!mWorkbook) return DBError(DBError::kFileIOError);
    const ExcelOptions defaults;
    const ExcelOptions& chosen = mOptions ? *mOptions : defaults;
    const std::string sheetName = MakeWorksheetName(chosen.worksheet).ToUTF8();
    mSheet = workbook_add_worksheet(mWorkbook, sheetName.c_str());
    if (!mSheet) return DBError(DBError::kInvalidRequest);

    bool cut = false;
    const std::string title = CutText(chosen.text2, ExcelOptions::kMaxDocumentText, cut).ToUTF8();
    const std::string subject = CutText(chosen.text3, ExcelOptions::kMaxDocumentText, cut).ToUTF8();
    const std::string author = CutText(chosen.text4, ExcelOptions::kMaxDocumentText, cut).ToUTF8();
    lxw_doc_properties properties{};
    // The library's fields are plain char pointers, so the three strings must live until the
    // properties have been set.
    properties.title = const_cast<char*>(title.c_str());
    properties.subject = const_cast<char*>(subject.c_str());
    properties.author = const_cast<char*>(author.c_str());
    if (lxw_error error = workbook_set_properties(mWorkbook, &properties); error != LXW_NO_ERROR)
        return WorkbookError(error);

    mDateFormat = workbook_add_format(mWorkbook);
    format_set_num_format(mDateFormat, "yyyy-mm-dd");
    mTimeFormat = workbook_add_format(mWorkbook);
    // The bracketed hour doesn't wrap at 24: 90000 seconds is stored as about 1.0417 and shows as
    // 25:00:00.
    format_set_num_format(mTimeFormat, "[h]:mm:ss");
    mTimestampFormat = workbook_add_format(mWorkbook);
    format_set_num_format(mTimestampFormat, "yyyy-mm-dd hh:mm:ss");

    mColumns = uint32_t(std::min<size_t>(fields.size(), size_t(mMaxFields)));
    mRow = 0;
    mColumn = 0;
    if (!chosen.noFieldNames) {
        OVFileUser& file = mWindow.GetFileUser();
        for (uint32_t c = 0; c < mColumns; ++c) {
            const std::string name = fields[c].field.GetName(file).ToUTF8();
            if (lxw_error error = worksheet_write_string(mSheet, 0, lxw_col_t(c), name.c_str(), nullptr);
                error != LXW_NO_ERROR)
                return WorkbookError(error);
        }
        mRow = 1;
    }
    // Fields beyond the limit are reported, but the document stays open and takes rows of the
    // first mColumns fields.
    return mColumns < fields.size() ? DBError(kTooMuchData) : DBError();
}

DBError ExcelWriter2007::BeginRow() {
    if (!mSheet) return DBError(DBError::kInvalidRequest);
    // mRow counts the header as well: with a limit of 10, a sheet with field names takes 9
    // records.
    if (int64_t(mRow) >= mMaxRecords) return DBError(kTooMuchData);
    mRowOpen = true;
    mColumn = 0;
    return DBError();
}

DBError ExcelWriter2007::EndRow() {
    // A row that BeginRow refused was never opened, so ending it doesn't move the row counter.
    if (!mRowOpen) return DBError();
    mRowOpen = false;
    ++mRow;
    return DBError();
}

DBError ExcelWriter2007::BeginCell() {
    // Nothing to prepare: WriteCell picks the column and advances it itself.
    return DBError();
}

DBError ExcelWriter2007::EndCell() {
    return DBError();
}

DBError ExcelWriter2007::WriteCell(const DBData& value, int32_t dataType) {
    if (!mSheet || !mRowOpen) return DBError(DBError::kInvalidRequest);
    if (mColumn >= mColumns) return DBError(kTooMuchData);
    const lxw_row_t row = lxw_row_t(mRow);
    // The column is used up before the value is looked at, so an empty value leaves a blank cell
    // and the next value still lands under its own header.
    const lxw_col_t column = lxw_col_t(mColumn++);
    if (value.IsEmpty()) return DBError();
    lxw_error error = LXW_NO_ERROR;
    bool cut = false;
    const auto writeText = [&](const unistring& text) {
        // Line breaks are converted first, so a carriage return and line feed pair counts once
        // towards the length limit.
        const std::string utf8 = CutText(CellText(text), kMaxCellText, cut).ToUTF8();
        return utf8.empty() ? LXW_NO_ERROR : worksheet_write_string(mSheet, row, column, utf8.c_str(), nullptr);
    };
    switch (dataType) {
    case DBData::kTypeNumber:
        // A value that isn't itself a number goes in as its text, even in a number column.
        error = value.GetDataType() == DBData::kTypeNumber
                    ? worksheet_write_number(mSheet, row, column, value.GetAsNumber(), nullptr)
                    : writeText(value.GetAsText());
        break;
    case DBData::kTypeDate:
        // 15 January 2024 becomes 45306, the days since the origin; earlier dates than the first
        // true serial day go as text.
        error = value.GetAsDate() >= kFirstTrueSerialDay
                    ? worksheet_write_number(mSheet, row, column, double(value.GetAsDate() - kSerialOrigin),
                                             mDateFormat)
                    : writeText(value.GetAsText());
        break;
    case DBData::kTypeTime:
        error = value.GetAsTime() >= 0
                    ? worksheet_write_number(mSheet, row, column, double(value.GetAsTime()) / 86400.0, mTimeFormat)
                    : writeText(value.GetAsText());
        break;
    case DBData::kTypeTimestamp: {
        const int64_t seconds = value.GetAsTimestamp();
        // Timestamps count from the start of day 1.
        const int64_t days = seconds / 86400 + 1;
        // The whole part is the day and the fraction the time of day: noon is 43200 seconds, which
        // adds 0.5.
        error = days >= kFirstTrueSerialDay
                    ? worksheet_write_number(mSheet, row, column,
                                             double(days - kSerialOrigin) + double(seconds % 86400) / 86400.0,
                                             mTimestampFormat)
                    : writeText(value.GetAsText());
        break;
    }
    default:
        error = writeText(value.GetAsText());
        break;
    }
    if (error != LXW_NO_ERROR) return WorkbookError(error);
    if (cut) mCut = true;
    // The shortened text is already in the cell at this point, so the caller may carry on with the
    // row.
    return cut ? DBError(kTooMuchData) : DBError();
}

DBError ExcelWriter2007::EndDocument(const DBError& result) {
    if (!mWorkbook) return result.IsError() ? result : DBError(DBError::kInvalidRequest);
    const bool keep = !result.IsError() || result.GetError() == kTooMuchData;
    if (!keep) {
        Close();
        mReplacement.Abandon();
        return result;
    }
    // Closing is what completes the file, so it must succeed before the commit. The library frees
    // the workbook even when closing fails, hence the pointers are cleared before the error is
    // examined.
    const lxw_error closed = workbook_close(mWorkbook);
    mWorkbook = nullptr;
    mSheet = nullptr;
    if (closed != LXW_NO_ERROR) {
        DBError error = WorkbookError(closed);
        error.AttachFileName(mPath.GetName());
        return error;
    }
    if (DBError error = mReplacement.Commit(); error.IsError()) return error;
    // After a commit this may still be kTooMuchData, telling the caller that the file is in place
    // but incomplete.
    return result;
}

} // namespace Quarn
