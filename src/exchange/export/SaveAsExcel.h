#pragma once

#include "dbcore/DBRelatedSet.h"

#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "ovengine/DataViewTraversal.h"
#include "ovengine/ExcelWriter2007.h"
#include "platkit/XFileDialog.h"
#include "ui/dialogs/COVDialog.h"

#include <vector>

namespace Quarn {
class OVWindowModel;
}
class COVEditCtl;
class COVPopupCtl;
class XMenu;

/// The workbook's worksheet name, its three document texts and whether a
/// header row of field names comes first. Loading cuts texts longer than
/// their items take.
class CExcelOptionsRuntimeBase : public COVDialog {
public:
    enum : int {
        kRecordsPopup = 100,
        kFieldNamesBox = 101,
        kWorksheetEdit = 106,
        kTitleEdit = 107,
        kSubjectEdit = 108,
        kAuthorEdit = 109,
    };

    CExcelOptionsRuntimeBase(UINT templateId, Quarn::ExcelOptions& options);

    int DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    virtual void SaveOptions();
    virtual void LoadOptions();

    Quarn::ExcelOptions& mOptions;
    COVEditCtl* mEdits[4]{};
};

/// The options alone; `renameOk` gives OK the text of a button that goes on.
class CExcelOptionsRuntime : public CExcelOptionsRuntimeBase {
public:
    static constexpr UINT kTemplate = 8900;
    CExcelOptionsRuntime(Quarn::ExcelOptions& options, bool renameOk);

protected:
    void LoadOptions() override;

private:
    bool mRenameOk;
};

/// The options with the records to save (the found set or the current
/// record), for a script step's stored options.
class CExcelOptionsRuntime_WithPopup : public CExcelOptionsRuntimeBase {
public:
    static constexpr UINT kTemplate = 8920;
    static constexpr int kRecordsMenu = 10220;
    explicit CExcelOptionsRuntime_WithPopup(Quarn::ExcelOptions& options);
    ~CExcelOptionsRuntime_WithPopup() override;

    BOOL OnInitDialog() override;

protected:
    void SaveOptions() override;
    void LoadOptions() override;

private:
    std::unique_ptr<XMenu> mMenu;
    COVPopupCtl* mPopup{nullptr};
};

/// The save dialog of a workbook: with a script step running without dialog
/// (mode 1) the open and mail boxes; otherwise (mode 2) also the records to
/// save and a button for the options.
class SaveAsExcelDlg : public XFileDialog {
public:
    static constexpr uint32_t kDialogNumber = 24027;
    static constexpr uint32_t kFilterList = 39;
    enum : int { kRecordsCombo = 1138, kOptionsButton = 1028 };

    SaveAsExcelDlg(const Quarn::unistring& defaultName, XNSFReply* reply, Quarn::ExcelOptions& options, int mode);

protected:
    BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    Quarn::ExcelOptions& mOptions;
    int mMode;
};

/// The open-after and mail-after choices of the workbook's save dialog, kept
/// for the life of the program and unchecked at its start.
extern int sOpenAfterExcel;
extern int sMailAfterExcel;

/// Walks the records of a window's layout into a workbook writer: one row a
/// record, one cell a field object shown, its repetitions one a line; a
/// related field holds the first related record's value, a container its file's name.
class SaveAsExcel : public Quarn::DataViewTraversal {
public:
    SaveAsExcel(Quarn::OVWindowModel& window, const Quarn::OVLayout* layout, Quarn::DBRowSet* rows, uint64_t first,
                uint64_t last, Quarn::ExcelWriter2007& writer);

protected:
    Quarn::DBError BeginExcelDocument() override;
    Quarn::DBError BeginExcelRow() override;
    Quarn::DBError BeginExcelCell() override;
    Quarn::DBError EndExcelCell() override;
    Quarn::DBError EndExcelRow() override;
    Quarn::DBError EndExcelDocument() override;
    Quarn::DBError WriteExcelCell(Quarn::DBError& error, const Quarn::LayoutObject& object,
                                  const Quarn::DBFieldSpec& fieldSpec, const Quarn::DBCursor& cursor,
                                  const Quarn::DBData* rowValue) override;

private:
    /// What a cell of an object writes, read from the field's definition once
    /// for the whole walk rather than for every record.
    struct CellFacts {
        int32_t repetitions{1};
        int32_t dataType{0};
    };
    const CellFacts& FactsOf(const Quarn::LayoutObject& object, const Quarn::DBFieldSpec& fieldSpec);

    Quarn::ExcelWriter2007& mWriter;
    Quarn::DBData mScratch;
    Quarn::DBData mValue;
    Quarn::unistring mText;
    std::vector<Quarn::FieldAndFormatting> mFields;
    std::vector<std::pair<const Quarn::LayoutObject*, CellFacts>> mFacts;
    std::unique_ptr<Quarn::DBRelatedSet> mRelated;
};

/// Save Records as Excel: asks for the file and writes the window's found set
/// (or its current record) as a workbook, then mails and opens it as chosen.
/// 736 when not everything fitted (what fitted is written), 1 on Cancel.
void SaveRecordsAsExcel(Quarn::DBError& error, Quarn::OVWindowModel& window);

/// The writing part of it: the found set's rows (or the current record's)
/// that the writer takes, header row counted, through the writer made on the
/// chosen path.
Quarn::DBError WriteRecordsAsExcel(Quarn::OVWindowModel& window, const Quarn::ExcelOptions& options,
                                   Quarn::ExcelWriter2007& writer);
