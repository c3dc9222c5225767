#pragma once

// How a layout behaves and looks in table view: its table-view layout flags
// as check boxes, the style and colour of the grid lines, and a row height of
// its own in the window's ruler units. The dialog writes into the layout and
// the window when it is confirmed; the caller commits or aborts the layout.

#include "ovengine/OVStyle.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>

class XMenu;
namespace Quarn {
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// A 1-based pop-up selection as a 0-based index; no selection gives 2 (points).
int32_t PopupSelectionToIndex(int32_t selection);
/// The units pop-up's selection of the ruler units: units + 1, 1 from 3 on.
int32_t RulerUnitsToPopupSelection(int32_t units);
/// A menu of the ruler units (the units pop-ups' is 42): inches, centimetres
/// and points, each numbered with its units + 1.
std::unique_ptr<XMenu> BuildRulerUnitsMenu(int menuId);

class XWndView;

/// A length shown in ruler units: a real-number edit beside a units pop-up
/// (menu 42). Another unit chosen converts the shown value through whole
/// points, so that switching back and forth never drifts.
class RulerUnitsLength {
public:
    RulerUnitsLength(int editItem, int popupItem);
    ~RulerUnitsLength();

    /// Shows the length in the units (a value past the three as inches) and
    /// fills the pop-up.
    void Load(XWndView& dialog, int32_t units, double points);
    /// The pop-up's selection changed.
    void OnUnitsChanged(XWndView& dialog);
    /// The units chosen in the pop-up.
    int32_t GetChosenUnits(const XWndView& dialog) const;
    /// The edit's value in the chosen units, as whole points.
    double GetWholePoints(const XWndView& dialog) const;
    /// The largest length the edit takes: 32767 points or the layout's
    /// largest coordinate, whichever is smaller, in the units.
    static double GetMaximumInUnits(int32_t units);

private:
    void SetUpEdit(XWndView& dialog, double value) const;

    int mEditItem;
    int mPopupItem;
    int32_t mUnits{0};
    std::unique_ptr<XMenu> mMenu;
};

class CTablePropertiesDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5026;
    static constexpr int kLineStyleMenu = 188, kUnitsMenu = 42;
    enum : int {
        kHorizontalGridItem = 100,
        kVerticalGridItem = 101,
        kGridColorItem = 108,
        kLineStyleItem = 109,
        kResizeItem = 104,
        kCustomRowHeightItem = 111,
        kRowHeightItem = 112,
        kUnitsItem = 113,
    };

    CTablePropertiesDlog(Quarn::OVWindowModel& window, Quarn::OVLayout& layout);
    ~CTablePropertiesDlog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// The grid colour's button opens the colour picker and leaves the dialog up.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// The line-style pop-up's item of a style value (1 for one it does not
    /// offer) and the style value of an item (0 for none).
    static int32_t LineStyleToItem(int32_t style);
    static int32_t ItemToLineStyle(int32_t item);

private:
    void LoadValues();
    void SaveValues();
    void UpdateEnabling();
    /// The grid's colour from the colour picker; the layout takes it on OK.
    void OnGridColor();

    Quarn::OVWindowModel& mWindow;
    Quarn::OVLayout& mLayout;
    Quarn::OVStyle::Color mGridColor;
    int32_t mLineStyle{0};
    /// The pop-up's item as loaded: another one chosen replaces the style.
    int32_t mLoadedLineItem{0};
    RulerUnitsLength mRowHeight{kRowHeightItem, kUnitsItem};
    std::unique_ptr<XMenu> mLineStyleMenu;
};
