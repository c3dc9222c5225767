/*
 * Works out where a column header's button and drag strip lie, and runs the dialog that edits a
 * column width. The dialog holds the width in points; DoDataExchange shows it in the window's
 * ruler units and reads it back on acceptance, after which GetWidth has the result.
 */
#include "layout/render/tableview/ColumnWidthDialog.h"

#include "layoutmode/inspector/Props.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/TablePropertiesDialog.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordRect;

namespace {

constexpr UINT kSelectionChanged = 1;

constexpr double kButtonWidth = 15;
constexpr double kButtonMargin = 6;
constexpr double kButtonInset = 0.5;
constexpr double kEdgeHalfWidth = 4;

} // namespace

CoordRect GetColumnHeaderButtonRect(const CoordRect& header) {
    // The margin only enters this test: in a header 22 wide the button starts 6.5 from the left.
    if (header.width <= kButtonMargin + kButtonWidth + kButtonInset) return {};
    return {header.Right() - kButtonInset - kButtonWidth, header.y + kButtonInset, kButtonWidth,
            header.height - 2 * kButtonInset};
}

void GetColumnHeaderEdgeRects(const Quarn::OVLayout& layout, const CoordRect& column, CoordRect& header,
                              CoordRect& edge) {
    header = {column.x, 0, column.width, layout.GetTableHeaderSize()};
    // The strip reaches into the next column: x 100 and width 50 give 146 to 154.
    edge = {header.Right() - kEdgeHalfWidth, header.y, 2 * kEdgeHalfWidth, header.height};
}

CColumnWidthDialog::CColumnWidthDialog(Quarn::OVWindowModel& window, Quarn::Coord width, int32_t count)
    : COVDialog(kTemplate), mWindow(window), mWidth(width), mCount(count) {}

CColumnWidthDialog::~CColumnWidthDialog() = default;

void CColumnWidthDialog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (pDX->m_bSaveAndValidate) {
        // Cancelling does not come here, so units switched in the dialog reach the window only on
        // acceptance.
        mWindow.SetRulerUnits(mEditedWidth.GetChosenUnits(*this));
        mWidth = mEditedWidth.GetWholePoints(*this);
        return;
    }
    mEditedWidth.Load(*this, mWindow.GetRulerUnits(), mWidth.Value());
    SetDlgItemText(kCountItem, Quarn::unistring::FromNumber(mCount));
}

BOOL CColumnWidthDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kUnitsItem && HIWORD(wParam) == kSelectionChanged) {
        mEditedWidth.OnUnitsChanged(*this);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}
