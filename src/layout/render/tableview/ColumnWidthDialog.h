#pragma once

// The column width dialog, and the two small geometry rules of a table-view
// column header: the pop-up button at its right end and the strip around its
// right edge that a drag resizes the column by.

#include "basekit/Coord.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/TablePropertiesDialog.h"

#include <cstdint>
#include <memory>

class XMenu;
namespace Quarn {
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// The area 15 wide that ends 0.5 left of the header's right edge, inset by
/// 0.5 at top and bottom; the empty rectangle for a header 21.5 wide or less.
Quarn::CoordRect GetColumnHeaderButtonRect(const Quarn::CoordRect& header);
/// The column's header (the column at the table header's height from top 0)
/// and the strip 4 wide on either side of its right edge.
void GetColumnHeaderEdgeRects(const Quarn::OVLayout& layout, const Quarn::CoordRect& column,
                              Quarn::CoordRect& header, Quarn::CoordRect& edge);

/// One width for the selected columns, in the window's ruler units, which the
/// user may switch; the width comes back in whole points.
class CColumnWidthDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5517;
    static constexpr int kUnitsMenu = 42;
    enum : int { kCountItem = 100, kWidthItem = 101, kUnitsItem = 102 };

    CColumnWidthDialog(Quarn::OVWindowModel& window, Quarn::Coord width, int32_t count);
    ~CColumnWidthDialog() override;

    Quarn::Coord GetWidth() const { return mWidth; }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    /// The largest width the edit takes in the units.
    static double GetMaximumInUnits(int32_t units) { return RulerUnitsLength::GetMaximumInUnits(units); }

private:
    Quarn::OVWindowModel& mWindow;
    RulerUnitsLength mEditedWidth{kWidthItem, kUnitsItem};
    Quarn::Coord mWidth;
    int32_t mCount{0};
};
