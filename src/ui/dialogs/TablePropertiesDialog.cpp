/*
 * Moves a layout's table-view settings into the dialog's controls and back. DoDataExchange
 * exchanges the grid colour first, then LoadValues fills the other controls or SaveValues writes
 * everything to the layout and the window. In between, OnCommand keeps the user's choices in
 * mLineStyle, mLoadedLineItem, mGridColor and mRowHeight, and the layout stays as it was.
 * RulerUnitsLength remembers the unit its edit's value is currently written in, because it needs
 * that unit to convert the value when another one is chosen.
 */
#include "ui/dialogs/TablePropertiesDialog.h"

#include "dbcore/DBResource.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/TableLayoutBuilder.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/DialogConversions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using Quarn::OVStyle;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kFirstUnitText = 1144; // inches, centimetres, points
constexpr int32_t kFirstLineStyleText = 1185;
constexpr int32_t kUnitCount = 3;
// The notification code, from the high word of wParam, by which OnCommand recognises a new
// selection in a pop-up.
constexpr UINT kSelectionChanged = 1;
constexpr int32_t kPrecision = 3;
/// The longest length, in points, before the layout's own limit.
constexpr double kMaximumLength = 32767;

// Ties a check box to one layout flag. Loading and saving walk the same table, so an entry added
// to it takes part in both.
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

} // namespace

int32_t PopupSelectionToIndex(int32_t selection) {
    return selection > 0 ? selection - 1 : Quarn::OVWindowModel::kPoints;
}

// Undone by PopupSelectionToIndex for units 0 to 2: units 1 give selection 2, which gives 1 again.
// Units 3 or -1 give selection 1 and so come back as 0.
int32_t RulerUnitsToPopupSelection(int32_t units) {
    return units >= 0 && units < kUnitCount ? units + 1 : 1;
}

std::unique_ptr<XMenu> BuildRulerUnitsMenu(int menuId) {
    auto menu = std::make_unique<XMenu>(menuId);
    // Item numbers start at 1 while the texts start at offset 0: item 2 shows text 1145. The order
    // must stay that of the unit values, since a selection is turned into units by subtracting 1.
    for (int32_t i = 0; i < kUnitCount; ++i)
        menu->AppendItem(UINT(i + 1), Quarn::DBResource::GetResourceString(kTexts, kFirstUnitText + i));
    return menu;
}

// The item is the style's place in kLineStyles plus 1, so style 4, third in the table, gives item
// 3. An unlisted style also gives item 1, so the item alone cannot tell which style was loaded.
int32_t CTablePropertiesDlog::LineStyleToItem(int32_t style) {
    const auto* at = std::ranges::find(kLineStyles, style);
    return at == std::end(kLineStyles) ? 1 : int32_t(at - std::begin(kLineStyles)) + 1;
}

// Item 2 gives style 5; items 0 and 5 lie outside the table and give 0.
int32_t CTablePropertiesDlog::ItemToLineStyle(int32_t item) {
    return item >= 1 && item <= int32_t(std::size(kLineStyles)) ? kLineStyles[item - 1] : 0;
}

RulerUnitsLength::RulerUnitsLength(int editItem, int popupItem) : mEditItem(editItem), mPopupItem(popupItem) {}

RulerUnitsLength::~RulerUnitsLength() = default;

// The limit in points is converted first, so that the layout's own limit is applied to a length
// already in the same units.
double RulerUnitsLength::GetMaximumInUnits(int32_t units) {
    double length = ConvertPointsToRulerUnits(kMaximumLength, units);
    ClampToMaxLayoutExtent(units, length);
    return length;
}

// The upper limit is worked out from mUnits, so mUnits must already hold the unit that the value
// is given in.
void RulerUnitsLength::SetUpEdit(XWndView& dialog, double value) const {
    AttachRealEditCtl(dialog, mEditItem, value, 0, GetMaximumInUnits(mUnits), kPrecision);
}

void RulerUnitsLength::Load(XWndView& dialog, int32_t units, double points) {
    // A value past the three reads as inches.
    mUnits = PopupSelectionToIndex(RulerUnitsToPopupSelection(units));
    SetUpEdit(dialog, ConvertPointsToRulerUnits(points, mUnits));
    if (!mMenu) mMenu = BuildRulerUnitsMenu(CTablePropertiesDlog::kUnitsMenu);
    if (COVPopupCtl* popup = AttachPopupCtl(dialog, mPopupItem)) popup->SetItems(0, mUnits + 1, *mMenu);
}

int32_t RulerUnitsLength::GetChosenUnits(const XWndView& dialog) const {
    const auto* popup = dynamic_cast<COVPopupCtl*>(dialog.GetCtl(mPopupItem));
    return popup ? PopupSelectionToIndex(popup->GetSelectedItem()) : mUnits;
}

// Reads the edit by the pop-up's present unit, so it is right only once OnUnitsChanged has
// converted the value after a change of unit.
double RulerUnitsLength::GetWholePoints(const XWndView& dialog) const {
    const auto* edit = dynamic_cast<COVRealEditCtl*>(dialog.GetCtl(mEditItem));
    // Rounded: a length shown in three decimals may read just below its points.
    return edit ? double(std::lround(ConvertRulerUnitsToPoints(edit->GetValue(), GetChosenUnits(dialog)))) : 0;
}

void RulerUnitsLength::OnUnitsChanged(XWndView& dialog) {
    const auto* popup = dynamic_cast<COVPopupCtl*>(dialog.GetCtl(mPopupItem));
    const auto* edit = dynamic_cast<COVRealEditCtl*>(dialog.GetCtl(mEditItem));
    if (!popup || !edit) return;
    const int32_t units = PopupSelectionToIndex(popup->GetSelectedItem());
    // Choosing the same unit again leaves the edit alone, so its value is not rounded needlessly.
    if (units == mUnits) return;
    // The edit still holds a value in the old unit, while the pop-up already shows the new one, so
    // mUnits must be used here before it is replaced. At 72 points to the inch, 1.389 inches are
    // 100.008 points, which round to 100.
    const double points = double(std::lround(ConvertRulerUnitsToPoints(edit->GetValue(), mUnits)));
    mUnits = units;
    SetUpEdit(dialog, ConvertPointsToRulerUnits(points, units));
}

CTablePropertiesDlog::CTablePropertiesDlog(Quarn::OVWindowModel& window, Quarn::OVLayout& layout)
    : COVDialog(kTemplate), mWindow(window), mLayout(layout) {
    // The top border stands for the whole grid. Without a colour there, mGridColor keeps its
    // default value.
    const OVStyle& grid = layout.GetTableViewGridStyle();
    if (const auto* color = grid.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopColor))
        if (const auto* value = std::get_if<OVStyle::Color>(color)) mGridColor = *value;
}

CTablePropertiesDlog::~CTablePropertiesDlog() = default;

void CTablePropertiesDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // When the base exchange has failed, SaveValues is not reached and the layout keeps its
    // settings.
    if (pDX->m_bFailed) return;
    // The grid's colour shows on its button, which keeps the colour chosen.
    if (!pDX->m_bSaveAndValidate) AttachColorPalette(*this, kGridColorItem);
    DDX_ColorPalette(pDX, kGridColorItem, mGridColor);
    if (pDX->m_bSaveAndValidate)
        SaveValues();
    else
        LoadValues();
}

void CTablePropertiesDlog::LoadValues() {
    if (!mLineStyleMenu) {
        mLineStyleMenu = std::make_unique<XMenu>(kLineStyleMenu);
        for (int32_t i = 0; i < int32_t(std::size(kLineStyles)); ++i)
            mLineStyleMenu->AppendItem(UINT(i + 1), Quarn::DBResource::GetResourceString(kTexts, kFirstLineStyleText + i));
    }
    // Reset before the search, so a grid without a stored line style, or with a value of another
    // type, counts as style 0 and shows as item 1.
    mLineStyle = 0;
    if (const auto* style = mLayout.GetTableViewGridStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopStyle))
        if (const auto* value = std::get_if<int32_t>(style)) mLineStyle = *value;
    mLoadedLineItem = LineStyleToItem(mLineStyle);
    if (COVPopupCtl* popup = AttachPopupCtl(*this, kLineStyleItem)) popup->SetItems(0, mLoadedLineItem, *mLineStyleMenu);

    for (const FlagItem& box : kFlagItems) CheckDlgButton(box.item, mLayout.HasLayoutFlag(box.flag) ? 1 : 0);

    mRowHeight.Load(*this, mWindow.GetRulerUnits(), mLayout.GetCustomRowHeight());
    // Must follow the check boxes and the row height, because it reads the boxes and enables or
    // disables the controls set up above.
    UpdateEnabling();
}

void CTablePropertiesDlog::SaveValues() {
    // The style is replaced only when the item differs from the one loaded. A loaded style 2 shows
    // as item 1, yet saving with that item untouched writes 2 back.
    if (const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kLineStyleItem));
        popup && popup->GetSelectedItem() != mLoadedLineItem)
        mLineStyle = ItemToLineStyle(popup->GetSelectedItem());
    // A copy is changed and handed back, so the grid's other properties survive. Right and top
    // borders get the same style and colour, although loading reads the top one only.
    OVStyle grid = mLayout.GetTableViewGridStyle();
    for (const auto property : {OVStyle::kBorderRightStyle, OVStyle::kBorderTopStyle})
        grid.Set(OVStyle::kSelf, OVStyle::kNormal, property, mLineStyle);
    for (const auto property : {OVStyle::kBorderRightColor, OVStyle::kBorderTopColor})
        grid.Set(OVStyle::kSelf, OVStyle::kNormal, property, mGridColor);
    mLayout.SetTableViewGridStyle(grid);

    // Starting from the present flags keeps the bits that have no check box. With 0x30001 and only
    // box 101 of the table checked, 0x10000 is cleared and 0x20000 set again, which gives 0x20001.
    uint64_t flags = mLayout.GetLayoutFlags();
    for (const FlagItem& box : kFlagItems) {
        flags &= ~box.flag;
        if (IsDlgButtonChecked(box.item) == 1) flags |= box.flag;
    }
    mLayout.SetLayoutFlags(flags);

    mWindow.SetRulerUnits(mRowHeight.GetChosenUnits(*this));
    // Written whether or not the custom row height box is checked. The edit's limit of 32767
    // points is also the largest value an int16_t holds.
    mLayout.SetCustomRowHeight(int16_t(mRowHeight.GetWholePoints(*this)));
}

void CTablePropertiesDlog::UpdateEnabling() {
    // Colour and line style serve both directions of grid lines, so either box is enough to enable
    // them.
    const bool grid = IsDlgButtonChecked(kHorizontalGridItem) == 1 || IsDlgButtonChecked(kVerticalGridItem) == 1;
    EnableCtl(kGridColorItem, grid);
    EnableCtl(kLineStyleItem, grid);
    const bool resize = IsDlgButtonChecked(kResizeItem) == 1;
    // Boxes 105 and 106 depend on the resize box. Disabling them does not uncheck them, and
    // SaveValues still stores their state.
    EnableCtl(105, resize);
    EnableCtl(106, resize);
    const bool rowHeight = IsDlgButtonChecked(kCustomRowHeightItem) == 1;
    EnableCtl(kRowHeightItem, rowHeight);
    EnableCtl(kUnitsItem, rowHeight);
}

void CTablePropertiesDlog::OnGridColor() {
    OVStyle::Color chosen = mGridColor;
    // The grid takes an opaque colour: the transparent swatch leaves it as it was.
    if (RunColourPicker(chosen, &mLayout, {}, this) && chosen.alpha > 0) mGridColor = chosen;
    // Done after a cancel or a transparent choice too, so the button shows the colour kept in
    // mGridColor whatever the picker returned.
    if (auto* button = dynamic_cast<FWXColorPalette*>(GetCtl(kGridColorItem))) button->SetButtonColor(mGridColor);
}

BOOL CTablePropertiesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED &&
        (id == kHorizontalGridItem || id == kVerticalGridItem || id == kResizeItem || id == kCustomRowHeightItem)) {
        UpdateEnabling();
        // The focus moves after UpdateEnabling, since a disabled edit cannot take it, and only
        // when the box was switched on.
        if (id == kCustomRowHeightItem && IsDlgButtonChecked(kCustomRowHeightItem) == 1) GotoDlgCtrl(kRowHeightItem);
        return TRUE;
    }
    if (code == kSelectionChanged && id == kLineStyleItem) {
        if (const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kLineStyleItem))) {
            mLineStyle = ItemToLineStyle(popup->GetSelectedItem());
            // Moving the loaded item along tells SaveValues that mLineStyle already matches the
            // pop-up.
            mLoadedLineItem = popup->GetSelectedItem();
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kGridColorItem) {
        OnGridColor();
        return TRUE;
    }
    if (code == kSelectionChanged && id == kUnitsItem) {
        mRowHeight.OnUnitsChanged(*this);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}
