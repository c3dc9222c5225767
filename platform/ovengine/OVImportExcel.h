#pragma once

#include "ovengine/OVImportExcel2007.h"

#include <string>
#include <vector>

namespace Quarn {

/// Imports the rows of one worksheet of an older .xls workbook (BIFF), read
/// through FreeXL, a record a row, as tab text. FreeXL gives no defined
/// names: an .xls offers its worksheets only. A workbook FreeXL cannot read,
/// one locked with a password, or a sheet past the limits is refused with
/// Excel2007FileParser::kRefused.
class OVImportExcel : public OVImportTranslator {
public:
    /// The most rows and columns a sheet may have, and the most bytes its text may take.
    static constexpr uint32_t kMaxRows = 1'048'576;
    static constexpr uint32_t kMaxColumns = 16'384;
    static constexpr size_t kMaxTextBytes = size_t(512) << 20;

    explicit OVImportExcel(OVExcelProfile profile = {});
    /// Opens the workbook, asks which worksheet (ChooseWorksheet) and reads it whole.
    DBError OpenTranslator(const UniversalPath& path) override;
    int32_t GetProgressType() const override { return 1; }

    OVExcelProfile& GetProfile() { return mProfile; }
    const std::vector<unistring>& GetWorksheetNames() const { return mNames; }

    /// The worksheets' names and the chosen one's rows as tab text.
    static DBError ReadWorkbook(const UniversalPath& path, int32_t sheet, std::vector<unistring>& names,
                                std::string* text);

protected:
    /// The worksheet's position plus 1, or -1 when the user cancelled. The
    /// engine alone takes the profile's choice, else the first worksheet.
    virtual int16_t ChooseWorksheet(const UniversalPath& path, const std::vector<unistring>& names);

private:
    OVExcelProfile mProfile;
    std::vector<unistring> mNames;
};

} // namespace Quarn
