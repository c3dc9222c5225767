/*
 * Turns one worksheet of an .xls workbook into tab-separated text and passes that to the base
 * translator, which then treats it as converted input. The workbook is read twice: first for the
 * worksheet names alone, so that one can be chosen, then for the cells of the chosen sheet. The
 * profile keeps the choice as a position from 0, while ChooseWorksheet answers with positions from
 * 1. A failure on the way is kept in mError as well as returned.
 */
#include "ovengine/OVImportExcel.h"

#include "ovengine/Excel2007FileParser.h"
#include "ovengine/OVTranslationData.h"

#include <freexl.h>

#include <charconv>
#include <memory>

namespace Quarn {

// Quotes a value only when it holds a quote, a tab or a line break, which would otherwise be taken
// for the end of a field or row. Inner quotes are doubled: 5" pipe becomes "5"" pipe".
void AppendTabTextValue(std::string& out, std::string_view value) {
    if (value.find_first_of("\"\t\r\n") == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

struct WorkbookClose {
    void operator()(const void* handle) const { (void)freexl_close(handle); }
};

void AppendCell(std::string& out, const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT: out += std::to_string(cell.value.int_value); break;
    case FREEXL_CELL_DOUBLE: {
        // The shortest form that reads back as the same double takes at most 24 characters, so 32
        // are enough. to_chars ignores the locale, so the decimal sign is always a point, and it
        // writes no ending zero, hence the append up to made.ptr.
        char digits[32];
        const auto made = std::to_chars(digits, digits + sizeof digits, cell.value.double_value);
        out.append(digits, made.ptr);
        break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // FreeXL delivers dates and times as text too, so they share the text branch.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        if (cell.value.text_value) AppendTabTextValue(out, cell.value.text_value);
        break;
    // Other cell types, empty ones among them, add nothing; the tabs written by the caller still
    // hold their place.
    default: break;
    }
}

} // namespace

OVImportExcel::OVImportExcel(OVExcelProfile profile)
    : OVImportTranslator(OVTranslationData::FTTabSep), mProfile(std::move(profile)) {}

DBError OVImportExcel::ReadWorkbook(const UniversalPath& path, int32_t sheet, std::vector<unistring>& names,
                                    std::string* text) {
    names.clear();
    const void* opened = nullptr;
    const int result = freexl_open(path.GetPlatformFormat().c_str(), &opened);
    // Takes the handle before the result is judged, so every return below closes the workbook. A
    // null handle is not passed to the closer.
    std::unique_ptr<const void, WorkbookClose> handle(opened);
    if (result == FREEXL_FILE_NOT_FOUND) return DBError(DBError::kFileNotFound);
    if (result != FREEXL_OK || !opened) return DBError(Excel2007FileParser::kRefused);
    unsigned int password = 0, count = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK || password != FREEXL_BIFF_PLAIN ||
        freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return DBError(Excel2007FileParser::kRefused);
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(opened, i, &name) != FREEXL_OK) return DBError(Excel2007FileParser::kRefused);
        // A missing name is stored as an empty one, so that a position in names remains the
        // worksheet's index.
        names.push_back(unistring::FromUTF8(name ? name : ""));
    }
    if (!text) return DBError();
    text->clear();
    // The names are complete by now and stay filled even when the sheet is refused.
    if (sheet < 0 || uint32_t(sheet) >= count) return DBError(Excel2007FileParser::kRefused);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(opened, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(opened, &rows, &columns) != FREEXL_OK || rows > kMaxRows || columns > kMaxColumns)
        return DBError(Excel2007FileParser::kRefused);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            // The tab goes before each column but the first, so a row of a, nothing and c becomes
            // a, two tabs and c.
            if (column > 0) *text += '\t';
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(opened, row, column, &cell) != FREEXL_OK)
                return DBError(Excel2007FileParser::kRefused);
            AppendCell(*text, cell);
        }
        *text += "\r\n";
        // Tested once a row, so the text can pass the limit by up to one row before the sheet is
        // refused.
        if (text->size() > kMaxTextBytes) return DBError(Excel2007FileParser::kRefused);
    }
    return DBError();
}

int16_t OVImportExcel::ChooseWorksheet(const UniversalPath&, const std::vector<unistring>& names) {
    if (names.empty()) return -1;
    const int32_t kept = mProfile.GetWorksheetIndex();
    // A negative index turns into a huge size_t and fails the comparison, just like one past the
    // end. Of five sheets, a kept index of 2 gives 3, and a kept 7 gives 1.
    return int16_t((mProfile.HasChoice() && size_t(kept) < names.size() ? kept : 0) + 1);
}

DBError OVImportExcel::OpenTranslator(const UniversalPath& path) {
    if (DBError error = ReadWorkbook(path, -1, mNames, nullptr); error.IsError()) return mError = error;
    // A workbook without a worksheet gives nothing to read.
    if (mNames.empty()) return mError = DBError(Excel2007FileParser::kRefused);
    const int16_t choice = ChooseWorksheet(path, mNames);
    // Anything below 1 counts as cancelled. An override must answer no more than the number of
    // names, as the answer is used as an index into them.
    if (choice < 1) return mError = DBError(DBError::kUserCancel);
    mProfile.SetWorksheetIndex(choice - 1);
    mProfile.SetWorksheetName(mNames[size_t(choice - 1)]);
    std::string text;
    if (DBError error = ReadWorkbook(path, choice - 1, mNames, &text); error.IsError()) return mError = error;
    return OpenConverted(path, std::move(text));
}

} // namespace Quarn
