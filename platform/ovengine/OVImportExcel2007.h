#pragma once

#include "ovengine/Excel2007FileParser.h"
#include "ovengine/OVImportManager.h"

#include <cstdint>

namespace Quarn {

/// The sheet or named range a workbook import reads: a worksheet by its
/// position, a named range by its position among the defined names with
/// Excel2007FileParser::kRangeBit set.
class OVExcelProfile {
public:
    int32_t GetWorksheetIndex() const { return mIndex; }
    void SetWorksheetIndex(int32_t index) { mIndex = index; }
    const unistring& GetWorksheetName() const { return mName; }
    void SetWorksheetName(const unistring& name) { mName = name; }
    bool HasChoice() const { return mIndex >= 0; }

private:
    int32_t mIndex{-1};
    unistring mName;
};

/// Imports the rows of one worksheet or named range of an .xlsx workbook,
/// a record a row; a column whose values are all numbers (or all dates,
/// times or timestamps) has that type.
class OVImportExcel2007 : public OVImportTranslator {
public:
    explicit OVImportExcel2007(OVExcelProfile profile = {});
    ~OVImportExcel2007() override;

    /// Opens the workbook, asks which sheet or range (ChooseWorksheet), and
    /// reads it whole.
    DBError OpenTranslator(const UniversalPath& path) override;
    void CloseTranslator() override;
    DBError RestartFile(bool) override;
    Next GetNextRecord(DelimitedRow& record) override;
    int32_t GetColumnDataType(int32_t column) const override;
    int32_t GetProgressType() const override { return 1; }
    DBError LearnRepetitions() override { return {}; }

    OVExcelProfile& GetProfile() { return mProfile; }
    Excel2007FileParser& GetParser() { return mParser; }

    /// The choice: its value plus 1, or -1 when the user cancelled. The
    /// engine alone takes the profile's choice, else the first worksheet.
    virtual int16_t ChooseWorksheet(int32_t previous, bool hasPrevious);

private:
    DBError Load();

    OVExcelProfile mProfile;
    Excel2007FileParser mParser;
    Excel2007FileParser::Rows mRows;
    std::vector<int32_t> mTypes;
    size_t mNext{0};
};

} // namespace Quarn
