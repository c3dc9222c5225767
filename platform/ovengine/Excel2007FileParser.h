#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

/// Reads an .xlsx workbook: its worksheets, its defined names and the cells
/// of a sheet or range. A workbook is outside input: the zip's entries and
/// their sum are capped in size before they are read, its XML is parsed with
/// no document type, and rows and columns beyond the sheet's limits are
/// refused. Every refusal is kRefused.
class Excel2007FileParser {
public:
    /// The workbook could not be read, or passes a limit.
    static constexpr int32_t kRefused = 807;
    /// A defined name at this position or above cannot be told from a
    /// worksheet's number in a choice value: it is listed as unusable.
    static constexpr int32_t kRangeBit = 0x1000;

    struct Limits {
        uint64_t entryBytes{uint64_t(256) << 20};
        uint64_t totalBytes{uint64_t(1) << 30};
        int64_t rows{1048576};
        int32_t columns{16384};
    };
    struct DefinedName {
        unistring name;
        int32_t sheet{-1}; // the worksheet the range lies on
        bool usable{false}; // one rectangle of a worksheet of the workbook
        int64_t firstRow{0}, lastRow{0};
        int32_t firstColumn{0}, lastColumn{0};
    };
    enum class CellKind { kEmpty, kText, kNumber, kDate, kTime, kTimestamp, kBoolean };
    struct Cell {
        CellKind kind{CellKind::kEmpty};
        /// The value in the text form the program reads back: numbers as
        /// stored, dates "YYYY-MM-DD", times "H:MM:SS", timestamps both.
        unistring text;
    };
    using Rows = std::vector<std::vector<Cell>>;

    Excel2007FileParser();
    ~Excel2007FileParser();
    Excel2007FileParser(const Excel2007FileParser&) = delete;
    Excel2007FileParser& operator=(const Excel2007FileParser&) = delete;

    void SetLimits(const Limits& limits) { mLimits = limits; }
    /// Reads the workbook's list of sheets, names, shared strings and styles.
    DBError Open(const UniversalPath& path);
    void Close();
    /// Stands for a workbook another reader opened, which gives worksheets
    /// only: the list of a worksheet chooser, with no defined names.
    void SetWorksheetList(const UniversalPath& path, std::vector<unistring> sheets) {
        Close();
        mPath = path;
        mSheets = std::move(sheets);
    }

    const std::vector<unistring>& GetWorksheetRecords() const { return mSheets; }
    const std::vector<DefinedName>& GetDefinedNames() const { return mNames; }
    size_t GetUsableRangeCount() const;
    unistring GetWorkbookName() const { return mPath.GetName(); }

    /// The cells of a worksheet, row by row from its first row (rows and
    /// cells it leaves out are empty), trailing empty rows dropped.
    DBError ReadSheet(size_t sheet, Rows& rows);
    /// The cells of a usable defined name's rectangle.
    DBError ReadRange(size_t name, Rows& rows);

    /// "B12" as 0-based column 1 and row 11; false for no reference.
    static bool ParseCellReference(std::u16string_view text, int32_t& column, int64_t& row);
    /// A serial day number of the 1900 date system as text of the kind.
    static unistring SerialToText(double serial, CellKind kind);

    struct Zip;

private:
    DBError ReadEntry(const std::string& name, std::string& bytes, bool required);
    DBError ReadWorkbook();
    DBError ReadSharedStrings();
    DBError ReadStyles();
    DBError ReadSheetCells(size_t sheet, Rows& rows, int64_t firstRow, int64_t lastRow, int32_t firstColumn,
                           int32_t lastColumn);

    Limits mLimits;
    UniversalPath mPath;
    std::unique_ptr<Zip> mZip;
    uint64_t mBytesRead{0};
    std::vector<unistring> mSheets;
    std::vector<std::string> mSheetParts;
    std::vector<DefinedName> mNames;
    std::vector<unistring> mStrings;
    std::vector<CellKind> mStyleKinds; // by style index: number, date, time or timestamp
};

} // namespace Quarn
