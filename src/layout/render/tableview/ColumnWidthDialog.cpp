#include "layout/render/tableview/ColumnWidthDialog.h"

#include "dbcore/DBResource.h"
#include "layoutmode/inspector/Props.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordRect;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kFirstUnitText = 1075; // inches, centimetres, points
constexpr int32_t kUnitCount = 3;
constexpr UINT kSelectionChanged = 1;
constexpr int32_t kPrecision = 3;
/// The largest coordinate a layout takes.
constexpr double kMaxLayoutExtent = 32000;

constexpr double kButtonWidth = 15;
constexpr double kButtonMargin = 6;
constexpr double kButtonInset = 0.5;
constexpr double kEdgeHalfWidth = 4;

int32_t ClampUnits(int32_t units) {
    return units >= 0 && units < kUnitCount ? units : Quarn::OVWindowModel::kPoints;
}

} // namespace

CoordRect GetColumnHeaderButtonRect(const CoordRect& header) {
    if (header.width <= kButtonMargin + kButtonWidth + kButtonInset) return {};
    return {header.Right() - kButtonInset - kButtonWidth, header.y + kButtonInset, kButtonWidth,
            header.height - 2 * kButtonInset};
}

void GetColumnHeaderEdgeRects(const Quarn::OVLayout& layout, const CoordRect& column, CoordRect& header,
                              CoordRect& edge) {
    header = {column.x, 0, column.width, layout.GetTableHeaderSize()};
    edge = {header.Right() - kEdgeHalfWidth, header.y, 2 * kEdgeHalfWidth, header.height};
}

CColumnWidthDialog::CColumnWidthDialog(Quarn::OVWindowModel& window, Quarn::Coord width, int32_t count)
    : COVDialog(kTemplate), mWindow(window), mUnits(ClampUnits(window.GetRulerUnits())), mWidth(width),
      mCount(count) {}

CColumnWidthDialog::~CColumnWidthDialog() = default;

double CColumnWidthDialog::GetMaximumInUnits(int32_t units) {
    return std::min(ConvertPointsToRulerUnits(kMaximumWidth, units), ConvertPointsToRulerUnits(kMaxLayoutExtent, units));
}

BOOL CColumnWidthDialog::OnInitDialog() {
    return COVDialog::OnInitDialog();
}

void CColumnWidthDialog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (pDX->m_bSaveAndValidate)
        SaveValues();
    else
        LoadValues();
}

void CColumnWidthDialog::SetUpEdit(double value) {
    AttachRealEditCtl(*this, kWidthItem, value, 0, GetMaximumInUnits(mUnits), kPrecision);
}

void CColumnWidthDialog::LoadValues() {
    mUnits = ClampUnits(mWindow.GetRulerUnits());
    SetUpEdit(ConvertPointsToRulerUnits(mWidth.Value(), mUnits));
    if (!mUnitsMenu) {
        mUnitsMenu = std::make_unique<XMenu>(kUnitsMenu);
        for (int32_t i = 0; i < kUnitCount; ++i)
            mUnitsMenu->AppendItem(UINT(i + 1), Quarn::DBResource::GetResourceString(kTexts, kFirstUnitText + i));
    }
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kUnitsItem)) popup->SetItems(0, mUnits + 1, *mUnitsMenu);
    SetDlgItemText(kCountItem, Quarn::unistring::FromNumber(mCount));
}

void CColumnWidthDialog::SaveValues() {
    const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kUnitsItem));
    if (popup && popup->GetSelectedItem() > 0) mUnits = popup->GetSelectedItem() - 1;
    mWindow.SetRulerUnits(mUnits);
    const auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kWidthItem));
    if (!edit) return;
    mWidth = std::round(ConvertRulerUnitsToPoints(edit->GetValue(), mUnits));
}

void CColumnWidthDialog::OnUnitsChanged() {
    const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kUnitsItem));
    const auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kWidthItem));
    if (!popup || !edit || popup->GetSelectedItem() < 1) return;
    const int32_t units = popup->GetSelectedItem() - 1;
    if (units == mUnits) return;
    // Through whole points, so that switching back and forth never drifts.
    const double points = std::round(ConvertRulerUnitsToPoints(edit->GetValue(), mUnits));
    mUnits = units;
    SetUpEdit(ConvertPointsToRulerUnits(points, mUnits));
}

BOOL CColumnWidthDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kUnitsItem && HIWORD(wParam) == kSelectionChanged) {
        OnUnitsChanged();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}
