#pragma once

#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <memory>

class COVPopupCtl;
class CSummaryDlog;
class OVTableAliasPopup;
class XMenu;
namespace Quarn {
class DBField;
}

/// The fields a summary can summarise: stored and calculated fields whose
/// data type suits the kind the dialog has chosen, the summary itself not
/// among them (its type may be changing to a summary and not yet kept).
class OVSummaryOfFieldListData : public OVFieldListData {
public:
    OVSummaryOfFieldListData(Quarn::DBFieldCatalog* catalog, const CSummaryDlog& dialog);
    bool IsItemEnabled(int32_t row) const override;

private:
    const CSummaryDlog& mDialog;
};

/// The fields a summary can weigh, restart or subtotal by: stored and
/// calculated fields of any data type but container.
class OVSummaryByFieldListData : public OVFieldListData {
public:
    OVSummaryByFieldListData(Quarn::DBFieldCatalog* catalog, const CSummaryDlog& dialog);
    bool IsItemEnabled(int32_t row) const override;

private:
    const CSummaryDlog& mDialog;
};

/// Defines a summary field: the kind of summary, the field summarised and,
/// where the kind has them, its option, a second field and that field's
/// table occurrence. The dialog opens the field itself; OK writes the
/// definition and commits the field (a refused definition or commit is
/// reported and the dialog stays open), Cancel abandons what the field has
/// open, the caller's changes included.
class CSummaryDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8110;
    static constexpr UINT kTemplateUntitled = 8113;
    enum : int {
        kTotal = 100,
        kAverage = 101,
        kCount = 102,
        kMinimum = 103,
        kMaximum = 104,
        kStandardDeviation = 105,
        kFraction = 106,
        kList = 107,
        kRestart = 108,
        kSummarisedList = 109,
        kSecondList = 110,
        kWeightedLabel = 111,
        kTablePopup = 112,
        kRepetitionPopup = 120,
        kOption = 127,
        kSecondLabel = 131,
    };

    /// `untitled` picks the template without the field's name in its title.
    CSummaryDlog(Quarn::DBField& field, bool untitled = false);
    ~CSummaryDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    /// What the dialog stands on: its kind and the field summarised.
    std::u16string GetMainText() const override;

    /// The kind's radio button in force: one just checked wins over the one
    /// before (a check set without a click reaches the dialog unannounced).
    int GetKindItem() const;
    /// Whether the catalog's member is the field being defined, which no
    /// list offers.
    bool IsDefinedField(const Quarn::DBCatalog* catalog, const Quarn::KTSerialKey<9>& key) const;
    /// The Dbcore summary type of a kind's item; 0 for none.
    static int32_t SummaryTypeOfItem(int item);

private:
    void LoadFromField();
    void UpdateControls();
    void UpdateOK();
    bool SaveToField();
    /// Makes the kind in force the only one checked.
    void SettleKind();
    /// Whether the second field is asked for now: the option checked and a
    /// kind that needs the field with it.
    bool NeedsSecondField() const;
    /// The second-field list shows the fields of the occurrence chosen for
    /// the kinds that take one, else those of the field's own table.
    void RetargetSecondList();
    int32_t SelectedRow(const CWinListCtrl& list) const;

    Quarn::DBField& mField;
    int mKind{0};
    std::unique_ptr<OVSummaryOfFieldListData> mSummarised;
    std::unique_ptr<OVSummaryByFieldListData> mSecond;
    std::unique_ptr<CWinListCtrl> mSummarisedCtrl;
    std::unique_ptr<CWinListCtrl> mSecondCtrl;
    std::unique_ptr<OVTableAliasPopup> mTables;
    COVPopupCtl* mRepetitions{nullptr};
    std::unique_ptr<XMenu> mRepetitionMenu;
};
