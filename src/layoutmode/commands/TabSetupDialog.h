#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class COVCalculationEditCtl;
class COVPopupCtl;
class OVDocWindow;
class TabPanelEditOp;
class XMenu;
namespace Quarn {
class TabLayoutObject;
}

/// The rules of the tab control setup dialog, apart from its controls.
namespace TabSetup {

/// The settings the dialog shows and gives back.
struct Values {
    int32_t justification{1}; ///< 1 left ... 4 full
    int32_t defaultIndex{0};  ///< the default panel, from 0
    int16_t widthStyle{0};    ///< 0 ... 4
    int16_t widthUnits{2};    ///< 0 inches, 1 centimetres, 2 points
    int16_t widthModifier{0}; ///< points
    bool option{false};       ///< tab flag 256
};

/// The largest width each unit can show: what 32767 points come to.
double MaximumInUnits(int32_t units);
/// A width in points as the units show it, kept within their maximum.
double PointsToShown(double points, int32_t units);
/// A shown width in points, as the control keeps it.
int16_t ShownToPoints(double shown, int32_t units);
/// Width styles 0 and 2 take no width value.
bool WidthStyleTakesValue(int32_t style);

/// The default row (from 0) after the row `from` was dragged to `to`.
int32_t DefaultAfterMove(int32_t defaultRow, int32_t from, int32_t to);
/// The default pop-up's entry (from 1, 0 none) after row `row` went, with
/// `rowsLeft` rows remaining.
int32_t DefaultAfterDelete(int32_t entry, int32_t row, int32_t rowsLeft);

} // namespace TabSetup

class CTabSetupDlog;

/// The dialog's tab names; a row dragged to another place is an edit of its own.
class OVTabControlListData : public XListData {
public:
    explicit OVTabControlListData(CTabSetupDlog& dialog) : mDialog(dialog) {}
    bool MoveItem(int32_t from, int32_t to) override;

private:
    CTabSetupDlog& mDialog;
};

/// The tabs of a tab control, their order and default, the tabs' justification
/// and width rule. Every edit of the list is queued; nothing of the control
/// changes before OK.
class CTabSetupDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5028;
    enum Item : int {
        kTabList = 100,
        kJustification = 101,
        kDefaultTab = 103,
        kWidthStyle = 104,
        kWidthUnits = 105,
        kTabName = 106,
        kWidthValue = 107,
        kCreate = 108,
        kRename = 109,
        kDelete = 110,
        kSpecify = 117,
        kOption = 118,
    };
    static constexpr uint32_t kNameLimit = 30000;

    CTabSetupDlog(OVDocWindow& window, std::vector<std::unique_ptr<TabPanelEditOp>>& queue,
                  Quarn::TabLayoutObject& control, TabSetup::Values& values, bool isNew);
    ~CTabSetupDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    /// Create, Rename and Delete keep the dialog up for the next edit.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// The list's rows, as the user sees them.
    const OVTabControlListData& GetListData() const { return *mListData; }
    CWinListCtrl& GetListCtrl() const { return *mPanelList; }

    void OnCreate();
    void OnRename();
    void OnDelete();
    /// After a row was dragged: the default follows, and the move is queued.
    void OnRowMoved(int32_t from, int32_t to);

private:
    void OnListSelectionChanged();
    void OnNameChanged();
    void OnSpecify();
    void OnWidthStyleChanged();
    void OnUnitsChanged();
    void RefreshDefaultPopup();
    int32_t DefaultEntry() const;
    void SelectDefaultEntry(int32_t entry);
    bool TakeValidName(Quarn::unistring& name);
    void SetDefault(int id);
    void ShowWidth(double points);

    OVDocWindow& mWindow;
    std::vector<std::unique_ptr<TabPanelEditOp>>& mQueue;
    Quarn::TabLayoutObject& mControl;
    TabSetup::Values& mValues;
    std::unique_ptr<OVTabControlListData> mListData;
    std::unique_ptr<CWinListCtrl> mPanelList;
    std::unique_ptr<XMenu> mUnitsMenu;
    int32_t mSelectedRow{-1};
    Quarn::unistring mNameText;
    bool mLocked{false};
    bool mIsNew;
    int32_t mUnits{2};
};

/// Runs the dialog on the tab control with the key (or the control of that
/// panel or object, else the selected one) and, on OK, writes its settings
/// and replays its edits on the control. False without a control or on Cancel.
/// The window's views are left as they are: the caller builds them again.
bool RunTabSetupDialog(OVDocWindow& window, const Quarn::KTAbstractKey& key, bool isNew);

/// The replay of OK: the edits in order until one fails, then the default
/// panel when there is one at that index. False when an edit failed.
bool ApplyTabPanelEdits(OVDocWindow& window, const Quarn::KTAbstractKey& control,
                        const std::vector<std::unique_ptr<TabPanelEditOp>>& queue, int32_t defaultIndex,
                        bool isNew);
