#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/FileReplacement.h"

#include <cstdint>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Quarn {

class DBData;
class OVWindowModel;
class TLayoutObjectAttrs;

/// What a workbook of records holds beside the records.
struct ExcelOptions {
    static constexpr int16_t kFoundSet = 1;
    static constexpr int16_t kCurrentRecord = 2;
    static constexpr size_t kMaxWorksheetName = 31;
    static constexpr size_t kMaxDocumentText = 2048;

    int16_t records{kFoundSet};
    uint8_t noFieldNames{0};
    unistring worksheet;
    /// The document's title, subject and author.
    unistring text2;
    unistring text3;
    unistring text4;
    int32_t openAfter{0};
    int32_t mailAfter{0};
};

/// One column of a workbook: the field, its layout object's attributes (not
/// owned) and the field it is summarised by (empty for a plain field).
struct FieldAndFormatting {
    DBFieldSpec field;
    const TLayoutObjectAttrs* attributes{nullptr};
    DBFieldSpec summaryBy;
};

/// Writes records as a workbook of one worksheet, row by row (the
/// workbook's low-memory way, which never holds more than a row): a header
/// row of field names unless the options say not, numbers as numbers, dates,
/// times and timestamps as dates with a number format, everything else as
/// text. The workbook is written beside its target and put in place by
/// EndDocument only when complete.
class ExcelWriter2007 {
public:
    /// The format's own limits.
    static constexpr int64_t kMaxRows = 1048576;
    static constexpr int32_t kMaxColumns = 16384;
    /// The characters a cell holds; longer text is cut there and the write reports 736.
    static constexpr size_t kMaxCellText = 32767;
    /// More records, fields or text than the workbook takes: written with what fits.
    static constexpr int32_t kTooMuchData = 736;

    /// The options are not owned; none gives the defaults.
    ExcelWriter2007(OVWindowModel& window, const UniversalPath& path, const ExcelOptions* options);
    virtual ~ExcelWriter2007();
    ExcelWriter2007(const ExcelWriter2007&) = delete;
    ExcelWriter2007& operator=(const ExcelWriter2007&) = delete;

    /// Opens the workbook and writes the header row.
    virtual DBError BeginDocument(const std::vector<FieldAndFormatting>& fields);
    /// Finishes the workbook and puts it in place when `result` is 0 or 736;
    /// otherwise drops it, leaving the target as it was. The result, or the
    /// error of finishing.
    virtual DBError EndDocument(const DBError& result);
    virtual DBError BeginRow();
    virtual DBError EndRow();
    virtual DBError BeginCell();
    /// The next cell of the row: `dataType` says how the value goes in.
    virtual DBError WriteCell(const DBData& value, int32_t dataType);
    virtual DBError EndCell();
    virtual int64_t GetMaxSupportedRecords() const { return mMaxRecords; }
    virtual int32_t GetMaxSupportedFields() const { return mMaxFields; }

    /// Smaller limits, to see them reached without a million rows.
    void SetMaxSupportedRecords(int64_t rows) { mMaxRecords = rows; }
    void SetMaxSupportedFields(int32_t fields) { mMaxFields = fields; }
    void SetOptions(const ExcelOptions* options) { mOptions = options; }
    const UniversalPath& GetPath() const { return mPath; }

    /// A worksheet name the format takes: "[ ] : * ? / \" become "_", at most
    /// 31 characters, and an empty name becomes "Sheet1".
    static unistring MakeWorksheetName(const unistring& name);

private:
    void Close();

    OVWindowModel& mWindow;
    UniversalPath mPath;
    const ExcelOptions* mOptions;
    FileReplacement mReplacement;
    lxw_workbook* mWorkbook{nullptr};
    lxw_worksheet* mSheet{nullptr};
    lxw_format* mDateFormat{nullptr};
    lxw_format* mTimeFormat{nullptr};
    lxw_format* mTimestampFormat{nullptr};
    int64_t mMaxRecords{kMaxRows};
    int32_t mMaxFields{kMaxColumns};
    uint32_t mRow{0};
    uint16_t mColumn{0};
    uint32_t mColumns{0};
    bool mRowOpen{false};
    bool mCut{false};
};

} // namespace Quarn
