#pragma once

#include "ovengine/OVImportManager.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class COVPopupCtl;
class OVImportManagerUI;
class OVImportMapDialog;
class OVImportTargetTableAliasPopup;
class OVTableAliasPopup;

/// The rows of the mapping list, one per map entry: the target field's name
/// (column 0), the shown record's value of the entry's column (column 1) and
/// the mapping's image (column 2).
class OVImpUserFieldListData : public XListDataSpec {
public:
    enum : int32_t { kFieldImage = 0, kImportImage = 1, kSkipImage = 2, kMatchImage = 3, kCannotTakeImage = 4 };

    OVImpUserFieldListData(Quarn::OVImportOptions& options, OVImportMapDialog& dialog);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t GetItemImage(int32_t row, int32_t subItem) const override;
    /// A target field dragged onto another row: the two entries change places.
    bool MoveItem(int32_t from, int32_t to) override;
    std::vector<Quarn::unistring>& GetValues() { return mValues; }

private:
    Quarn::OVImportOptions& mOptions;
    OVImportMapDialog& mDialog;
    std::vector<Quarn::unistring> mValues;
};

/// The Import Field Mapping dialog: the source's columns beside the target
/// table's fields, each row imported, skipped or matched on; the source's
/// records to browse, the target table (or a new one), the action, the
/// character set and whether the first row names the fields. It edits the
/// manager's options; Cancel puts them back as they were.
class OVImportMapDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5039;
    enum : int {
        kList = 100, kSourceName = 101, kAddButton = 103, kUpdateButton = 104, kMatchButton = 105,
        kPrevious = 106, kNext = 107, kRecordLabel = 108, kCharSetLabel = 109, kCharSetPopup = 110,
        kArrangePopup = 112, kHidden = 113, kAddRemaining = 114, kPrevious2 = 115, kNext2 = 116,
        kFirstRowNames = 117, kMatchOnly1 = 160, kMatchOnly2 = 164, kWidthMarker = 131,
        kSourceTablePopup = 151, kTargetPopup = 152,
    };
    /// Arrangements of pop-up 112.
    enum : int32_t { kByNames = 1, kLastOrder = 2, kCreationOrder = 3, kByName = 4, kByType = 5, kCustomOrder = 6 };

    OVImportMapDialog(OVImportManagerUI& manager, bool definition);
    ~OVImportMapDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    /// A click on row i's mapping image.
    void ClickRow(int32_t row);
    void ChooseAction(int32_t button);
    void ApplyArrangement(int32_t arrangement);
    void ShowRecord(int64_t record);
    void SetFirstRowNames(bool names);
    /// A change of the target pop-up's selection.
    void OnTargetChange();
    void MappingChangedByHand();

    int32_t GetActionButton() const { return mAction; }
    int32_t GetArrangement() const { return mArrangement; }
    int64_t GetShownRecord() const { return mRecord; }
    OVImpUserFieldListData& GetListData() const { return *mListData; }
    CWinListCtrl& GetListCtrl() const { return *mListCtrl; }
    OVImportTargetTableAliasPopup* GetTargetPopup() const { return mTargetPopup.get(); }
    /// The source table pop-up of a database file with several tables; none otherwise.
    OVTableAliasPopup* GetSourcePopup() const { return mSourcePopup.get(); }
    /// A change of the source table pop-up's selection.
    void OnSourceTableChange();

private:
    void ApplyCharacterSet(int32_t characterSet);
    Quarn::DBError ReRead();
    void RefreshList(bool beyondColumns);
    void UpdateRecordLabel();
    void ApplyAccessRules();
    void UpdateOK();
    void BuildArrangementMenu();
    void BuildCharacterSetMenu();
    void TargetChange(const Quarn::KTAbstractKey& key);
    /// A value the user put into a box or radio button without clicking it.
    void TakeUserChoices();
    bool TargetHasFields() const;
    /// Lists a database source's tables in pop-up 151 when it has several.
    void FillSourceTables();
    void ResetSourceFields(const Quarn::KTAbstractKey& tableAliasKey);

    OVImportManagerUI& mManager;
    Quarn::OVImportOptions& mOptions;
    Quarn::OVImportTranslator* mTranslator;
    /// The options as the dialog found them, for Cancel.
    Quarn::OVImportOptions mOpening;
    bool mOpeningFirstRowIsData{true};
    int32_t mAction{0};
    int64_t mRecord{0};
    int32_t mArrangement{kCreationOrder};
    std::unique_ptr<OVImportTargetTableAliasPopup> mTargetPopup;
    std::unique_ptr<OVTableAliasPopup> mSourcePopup;
    std::unique_ptr<OVImpUserFieldListData> mListData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    COVPopupCtl* mArrangePopup{nullptr};
    COVPopupCtl* mCharSetPopup{nullptr};
    std::vector<Quarn::OVImportFieldMapEntry> mLastOrder;
    std::vector<Quarn::OVImportFieldMapEntry> mCustomOrder;
    /// The records read so far, each its columns' first values.
    std::vector<std::vector<Quarn::unistring>> mCache;
    bool mReadToEnd{false};
    bool mDefinition;
};

/// What the target table's access leaves of an import action (1 add, 2
/// update the found set, 3 update matching records), and the error that says
/// why it changed or cannot run (0 none): without records, creating is all
/// there is; with records but no creating, an update; with creating but no
/// editing, adding. A source without columns of its own keeps its action.
struct ImportAccess {
    int32_t action{1};
    int32_t error{0};
};
ImportAccess ImportAccessRule(int32_t action, bool records, bool create, bool edit, bool noSource);

/// The record label's text for a record of a source of `count` records (-1 unknown).
Quarn::unistring ImportRecordLabel(int64_t record, int64_t count, bool firstRowNames);
