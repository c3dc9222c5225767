#include "ui/dialogs/TablePropertiesDialog.h"

#include "dbcore/DBResource.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/inspector/Props.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/TableLayoutBuilder.h"
#include "platkit/XColorDialog.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using Quarn::OVStyle;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kFirstUnitText = 1075; // inches, centimetres, points
constexpr int32_t kFirstLineStyleText = 1130;
constexpr int32_t kUnitCount = 3;
constexpr UINT kSelectionChanged = 1;
constexpr int32_t kPrecision = 3;
/// The tallest row, in points, before the layout's own limit.
constexpr double kMaximumRowHeight = 32767;

struct FlagItem {
    int item;
    uint64_t flag;
};
/// The check boxes and the layout flags they show.
constexpr FlagItem kFlagItems[] = {
    {100, 0x10000},    {101, 0x20000},    {102, 0x40000},  {103, 0x80000},  {114, 0x20000000},
    {115, 0x40000000}, {104, 0x100000},   {105, 0x200000}, {106, 0x400000}, {111, 0x1000000},
};
/// The line-style pop-up's items 1 to 4 and their style values.
constexpr int32_t kLineStyles[] = {1, 5, 4, 3};

double MaximumInUnits(int32_t units) {
    const double points = std::min(kMaximumRowHeight,
                                   Quarn::ClampToMaxLayoutExtent(Quarn::Coord(kMaximumRowHeight)).Value());
    return ConvertPointsToRulerUnits(points, units);
}

/// Through whole points, so that switching units back and forth never drifts;
/// rounded, since a length shown in three decimals may read just below them.
double WholePoints(double value, int32_t units) {
    return double(std::lround(ConvertRulerUnitsToPoints(value, units)));
}

/// The units the dialog shows for the window's: a value past the three reads as inches.
int32_t ShownUnits(int32_t units) {
    return PopupSelectionToIndex(RulerUnitsToPopupSelection(units));
}

} // namespace

int32_t PopupSelectionToIndex(int32_t selection) {
    return selection > 0 ? selection - 1 : Quarn::OVWindowModel::kPoints;
}

int32_t RulerUnitsToPopupSelection(int32_t units) {
    return units >= 0 && units < kUnitCount ? units + 1 : 1;
}

int32_t CTablePropertiesDlog::LineStyleToItem(int32_t style) {
    const auto* at = std::ranges::find(kLineStyles, style);
    return at == std::end(kLineStyles) ? 1 : int32_t(at - std::begin(kLineStyles)) + 1;
}

int32_t CTablePropertiesDlog::ItemToLineStyle(int32_t item) {
    return item >= 1 && item <= int32_t(std::size(kLineStyles)) ? kLineStyles[item - 1] : 0;
}

CTablePropertiesDlog::CTablePropertiesDlog(Quarn::OVWindowModel& window, Quarn::OVLayout& layout)
    : COVDialog(kTemplate), mWindow(window), mLayout(layout), mUnits(ShownUnits(window.GetRulerUnits())) {
    const OVStyle& grid = layout.GetTableViewGridStyle();
    if (const auto* color = grid.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopColor))
        if (const auto* value = std::get_if<OVStyle::Color>(color)) mGridColor = *value;
}

CTablePropertiesDlog::~CTablePropertiesDlog() = default;

BOOL CTablePropertiesDlog::OnInitDialog() {
    return COVDialog::OnInitDialog();
}

void CTablePropertiesDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (pDX->m_bSaveAndValidate)
        SaveValues();
    else
        LoadValues();
}

void CTablePropertiesDlog::SetUpRowHeight(double value) {
    AttachRealEditCtl(*this, kRowHeightItem, value, 0, MaximumInUnits(mUnits), kPrecision);
}

void CTablePropertiesDlog::LoadValues() {
    if (!mLineStyleMenu) {
        mLineStyleMenu = std::make_unique<XMenu>(kLineStyleMenu);
        for (int32_t i = 0; i < int32_t(std::size(kLineStyles)); ++i)
            mLineStyleMenu->AppendItem(UINT(i + 1), Quarn::DBResource::GetResourceString(kTexts, kFirstLineStyleText + i));
    }
    mLineStyle = 0;
    if (const auto* style = mLayout.GetTableViewGridStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopStyle))
        if (const auto* value = std::get_if<int32_t>(style)) mLineStyle = *value;
    mLoadedLineItem = LineStyleToItem(mLineStyle);
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kLineStyleItem)) popup->SetItems(0, mLoadedLineItem, *mLineStyleMenu);

    for (const FlagItem& box : kFlagItems) CheckDlgButton(box.item, mLayout.HasLayoutFlag(box.flag) ? 1 : 0);

    mUnits = ShownUnits(mWindow.GetRulerUnits());
    SetUpRowHeight(ConvertPointsToRulerUnits(mLayout.GetCustomRowHeight(), mUnits));
    if (!mUnitsMenu) {
        mUnitsMenu = std::make_unique<XMenu>(kUnitsMenu);
        for (int32_t i = 0; i < kUnitCount; ++i)
            mUnitsMenu->AppendItem(UINT(i + 1), Quarn::DBResource::GetResourceString(kTexts, kFirstUnitText + i));
    }
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kUnitsItem))
        popup->SetItems(0, mUnits + 1, *mUnitsMenu);
    UpdateEnabling();
}

void CTablePropertiesDlog::SaveValues() {
    if (const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kLineStyleItem));
        popup && popup->GetSelectedItem() != mLoadedLineItem)
        mLineStyle = ItemToLineStyle(popup->GetSelectedItem());
    OVStyle grid = mLayout.GetTableViewGridStyle();
    for (const auto property : {OVStyle::kBorderRightStyle, OVStyle::kBorderTopStyle})
        grid.Set(OVStyle::kSelf, OVStyle::kNormal, property, mLineStyle);
    for (const auto property : {OVStyle::kBorderRightColor, OVStyle::kBorderTopColor})
        grid.Set(OVStyle::kSelf, OVStyle::kNormal, property, mGridColor);
    mLayout.SetTableViewGridStyle(grid);

    uint64_t flags = mLayout.GetLayoutFlags();
    for (const FlagItem& box : kFlagItems) {
        flags &= ~box.flag;
        if (IsDlgButtonChecked(box.item) == 1) flags |= box.flag;
    }
    mLayout.SetLayoutFlags(flags);

    const auto* units = dynamic_cast<COVPopupCtl*>(GetCtl(kUnitsItem));
    const int32_t chosen = PopupSelectionToIndex(units ? units->GetSelectedItem() : 0);
    mWindow.SetRulerUnits(chosen);
    if (const auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kRowHeightItem)))
        mLayout.SetCustomRowHeight(int16_t(WholePoints(edit->GetValue(), chosen)));
}

void CTablePropertiesDlog::UpdateEnabling() {
    const bool grid = IsDlgButtonChecked(kHorizontalGridItem) == 1 || IsDlgButtonChecked(kVerticalGridItem) == 1;
    EnableCtl(kGridColorItem, grid);
    EnableCtl(kLineStyleItem, grid);
    const bool resize = IsDlgButtonChecked(kResizeItem) == 1;
    EnableCtl(105, resize);
    EnableCtl(106, resize);
    const bool rowHeight = IsDlgButtonChecked(kCustomRowHeightItem) == 1;
    EnableCtl(kRowHeightItem, rowHeight);
    EnableCtl(kUnitsItem, rowHeight);
}

void CTablePropertiesDlog::OnUnitsChanged() {
    const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kUnitsItem));
    const auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kRowHeightItem));
    if (!popup || !edit) return;
    const int32_t units = PopupSelectionToIndex(popup->GetSelectedItem());
    if (units == mUnits) return;
    const double points = WholePoints(edit->GetValue(), mUnits);
    mUnits = units;
    SetUpRowHeight(ConvertPointsToRulerUnits(points, units));
}

void CTablePropertiesDlog::OnGridColor() {
    uint32_t chosen = StyleColorToColorRef(mGridColor);
    if (XDoColorDialog(chosen, this)) mGridColor = ColorRefToStyleColor(chosen);
}

BOOL CTablePropertiesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED &&
        (id == kHorizontalGridItem || id == kVerticalGridItem || id == kResizeItem || id == kCustomRowHeightItem)) {
        UpdateEnabling();
        if (id == kCustomRowHeightItem && IsDlgButtonChecked(kCustomRowHeightItem) == 1) GotoDlgCtrl(kRowHeightItem);
        return TRUE;
    }
    if (code == kSelectionChanged && id == kLineStyleItem) {
        if (const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kLineStyleItem))) {
            mLineStyle = ItemToLineStyle(popup->GetSelectedItem());
            mLoadedLineItem = popup->GetSelectedItem();
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kGridColorItem) {
        OnGridColor();
        return TRUE;
    }
    if (code == kSelectionChanged && id == kUnitsItem) {
        OnUnitsChanged();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}
