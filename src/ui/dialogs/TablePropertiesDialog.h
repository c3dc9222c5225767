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

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    /// The line-style pop-up's item of a style value (1 for one it does not
    /// offer) and the style value of an item (0 for none).
    static int32_t LineStyleToItem(int32_t style);
    static int32_t ItemToLineStyle(int32_t item);

private:
    void LoadValues();
    void SaveValues();
    void UpdateEnabling();
    void SetUpRowHeight(double value);
    void OnUnitsChanged();
    /// The grid's colour from the colour dialog; the layout takes it on OK.
    void OnGridColor();

    Quarn::OVWindowModel& mWindow;
    Quarn::OVLayout& mLayout;
    Quarn::OVStyle::Color mGridColor;
    int32_t mLineStyle{0};
    /// The pop-up's item as loaded: another one chosen replaces the style.
    int32_t mLoadedLineItem{0};
    int32_t mUnits{0};
    std::unique_ptr<XMenu> mLineStyleMenu;
    std::unique_ptr<XMenu> mUnitsMenu;
};
