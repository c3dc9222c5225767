#pragma once

#include "ovengine/OVImportExcel.h"
#include "ovengine/OVImportExcel2007.h"
#include "ui/dialogs/COVDialog.h"

#include <vector>

/// Which worksheet or named range of a workbook an import reads: the list
/// shows the worksheets or the usable named ranges, each side keeping its own
/// selection while the dialog is open. OK writes the choice to the profile.
class OVExcel2007ChooseWorksheetDlg : public COVDialog {
public:
    static constexpr UINT kTemplate = 4100;
    enum : int { kList = 103, kPrompt = 104, kWorksheets = 105, kRanges = 106 };

    OVExcel2007ChooseWorksheetDlg(Quarn::OVExcelProfile& profile, const Quarn::Excel2007FileParser& parser,
                                  int32_t previous, bool hasPrevious);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Switching between worksheets and ranges leaves it open.
    bool StaysOpenAcrossPresses() const override { return true; }
    /// The choice value plus 1, once OK closed the dialog.
    int16_t GetAnswer() const { return mAnswer; }
    /// The list's texts of the usable ranges, in order: a name another range
    /// has too, later in the table, is preceded by its worksheet and "!".
    static std::vector<Quarn::unistring> RangeTexts(const Quarn::Excel2007FileParser& parser);

private:
    void BuildRangeIndex();
    void FillSheetList();
    void UpdateChooserPrompt();
    void OnChooserKindChanged(bool ranges);
    void RestoreChooserSelection();
    void Select(int row);

    Quarn::OVExcelProfile& mProfile;
    const Quarn::Excel2007FileParser& mParser;
    int32_t mPrevious;
    bool mHasPrevious;
    bool mRanges{false};
    int mSelection{-1};
    int mRemembered[2]{-1, -1};
    std::vector<int32_t> mRangeIndex;
    Quarn::unistring mPromptTemplate;
    int16_t mAnswer{-1};
};

/// The engine's workbook import asking for its sheet with the dialog above.
/// Without `asks` (a step that shows no dialog) it takes the profile's
/// choice, else the first worksheet.
class OVImportExcel2007UI : public Quarn::OVImportExcel2007 {
public:
    explicit OVImportExcel2007UI(Quarn::OVExcelProfile profile = {}, bool asks = true)
        : Quarn::OVImportExcel2007(std::move(profile)), mAsks(asks) {}
    int16_t ChooseWorksheet(int32_t previous, bool hasPrevious) override;

private:
    bool mAsks;
};

/// The older .xls import asking for its worksheet with the same chooser,
/// whose named ranges stay unavailable: FreeXL gives none. Without `asks` it
/// takes the profile's choice, else the first worksheet.
class OVImportExcelUI : public Quarn::OVImportExcel {
public:
    explicit OVImportExcelUI(Quarn::OVExcelProfile profile = {}, bool asks = true)
        : Quarn::OVImportExcel(std::move(profile)), mAsks(asks) {}

protected:
    int16_t ChooseWorksheet(const Quarn::UniversalPath& path, const std::vector<Quarn::unistring>& names) override;

private:
    bool mAsks;
};
