#pragma once

#include "dbcore/DBFieldSpec.h"
#include "definitions/CFieldListPicker.h"
#include "ovengine/OVExportManager.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class COVPopupCtl;
class CWinListCtrl;
class OVFieldListData;
class OVFieldListDataBySummary;
class OVUserFieldListData;
class XListDataSpec;
class XMenu;

namespace Quarn {
class OVFileUser;
class OVLayout;
class OVWindowModel;
} // namespace Quarn

class CExportMapDialog;

/// The two lists of the export field order: the fields of the occurrence (or
/// of the layout) chosen in the pop-up, and the fields exported in order. A
/// summary field goes once plain and once for each field that groups the
/// export; a container goes whole only into a file of the program's own (any
/// other format takes its file's name, and the user is told once a move), and
/// fields the account may not see go nowhere.
class CExpFieldListPicker : public CFieldListPicker {
public:
    enum : int {
        kSourceList = 101,
        kOrderList = 102,
        kMove = 103,
        kTablePopup = 105,
        kClear = 106,
        kMoveAll = 108,
    };

    CExpFieldListPicker(CExportMapDialog& dialog, Quarn::OVFileUser& fileUser, Quarn::QuadChar type,
                        OVUserFieldListData* groupBy);
    ~CExpFieldListPicker() override;

    /// Makes the lists and the pop-up on the dialog's items; false when one is missing.
    bool InitPicker(const Quarn::KTAbstractKey& tableAliasKey, OVFieldListData& source,
                    OVFieldListDataBySummary& order, OVUserFieldListData* layoutFields, Quarn::OVLayout* layout);
    void Update(const XAspect& aspect) override;

    void OnClear() override;
    void OnClearAll() override;
    /// Move All reads Clear All while the export order has the selection.
    void ToggleList();
    void EnableButtons() override;

    CWinListCtrl& GetOrderCtrl() const { return GetDestinationCtrl(); }

    bool definitionMode{false};

protected:
    /// A summary field goes in once plain and once for each field that groups
    /// the export; any other field once, when the export may take it.
    void AddField(const Quarn::DBFieldSpec& fieldRef) override;
    /// Every row after Move All, the rows added after Move, stand selected.
    void Moved(int32_t rowsBefore, bool all) override;

private:
    /// False, reported once a move, for a field the export cannot take.
    bool Allowed(const Quarn::DBFieldSpec& fieldRef, int32_t dataType);

    CExportMapDialog& mExportDialog;
    Quarn::QuadChar mType;
    OVUserFieldListData* mGroupBy;
    OVFieldListDataBySummary* mOrder{nullptr};
    bool mContainerReported{false};
    bool mAccessReported{false};
    bool mOrderHasFocus{false};
};

/// The order of an export's fields, the fields that group it, whether values
/// are formatted and the file's character set (template 5040). It edits the
/// options it is given and writes them back only on OK. In definition mode
/// (an order being stored) the group-by fields are chosen by hand; otherwise
/// they are the found set's sort fields, each with a check box.
class CExportMapDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5040;
    static constexpr int kCharacterSetMenu = 245;
    static constexpr uint32_t kFirstCharacterSetCommand = 43008;
    enum : int {
        kFormatBox = 100,
        kCharacterSetPopup = 109,
        kCharacterSetLabel = 110,
        kGroupByList = 112,
        kAddGroupBy = 113,
        kRemoveGroupBy = 114,
        kSortedLabel = 115,
        kDefinitionLabel = 116,
    };
    /// What list 112 sends when a row's check box changed.
    static constexpr uint32_t kCheckChanged = 40;

    CExportMapDialog(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options, Quarn::QuadChar type,
                     bool definition, const Quarn::OVLayout* layout, bool picker);
    ~CExportMapDialog() override;

    int DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    /// Entries of menu 245 a type offers, its default entry and the entry a
    /// stored code it does not offer falls back to.
    struct CharacterSets {
        std::vector<int32_t> entries;
        int32_t defaultEntry;
        int32_t fallback;
        bool fixed; ///< the pop-up is disabled
    };
    static CharacterSets CharacterSetsOf(Quarn::QuadChar type);
    static uint8_t CodeOfEntry(int32_t entry) { return uint8_t(entry <= 6 ? entry : entry + 1); }
    static int32_t EntryOfCode(uint8_t code) { return code <= 6 ? code : code - 1; }
    /// The entry the pop-up shows (0-9).
    int32_t GetSelectedCharacterSetEntry() const;

    void AddToGroupBy();
    void RemoveFromGroupBy();
    /// Drops the summary rows grouped by the group-by rows now unchecked.
    void PruneUncheckedGroups();
    void UpdateButtons();

    CExpFieldListPicker& GetPicker() const { return *mPicker; }
    OVFieldListDataBySummary& GetOrderList() const { return *mOrderData; }
    OVUserFieldListData& GetGroupByList() const { return *mGroupByData; }
    CWinListCtrl& GetGroupByCtrl() const { return *mGroupByCtrl; }
    bool IsShowingUnsortedMessage() const;
    bool IsDefinitionMode() const { return mDefinition; }
    /// The rows of the group-by list that count for a summary field moved now.
    std::vector<Quarn::DBFieldSpec> CountingGroups() const;
    int32_t GetFieldAccess(const Quarn::DBFieldSpec& fieldRef) const;

    /// Writes the lists back into the options; DoModal does it on OK.
    void StoreResult();

private:
    void FillGroupByList();
    void RemoveSummariesBy(const Quarn::DBFieldSpec& field);

    Quarn::OVWindowModel& mWindow;
    Quarn::OVExportOptions& mOptions;
    std::unique_ptr<XMenu> mMenu;
    Quarn::QuadChar mType;
    const Quarn::OVLayout* mLayout;
    Quarn::KTSerialKey<9> mTableAliasKey;
    std::unique_ptr<CExpFieldListPicker> mPicker;
    std::unique_ptr<OVFieldListData> mSourceData;
    std::unique_ptr<OVFieldListDataBySummary> mOrderData;
    std::unique_ptr<OVUserFieldListData> mGroupByData;
    std::unique_ptr<XListDataSpec> mMessageData;
    std::unique_ptr<OVUserFieldListData> mLayoutFields;
    std::unique_ptr<CWinListCtrl> mGroupByCtrl;
    COVPopupCtl* mCharacterSetPopup{nullptr};
    std::vector<int32_t> mShownEntries;
    /// The choices read on OK while the dialog still stands: the result is
    /// stored once its window is gone.
    int32_t mChosenEntry{-1};
    bool mChosenFormatting{true};
    bool mDefinition;
    bool mPickerFlag;
};
