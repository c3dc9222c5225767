/*
 * Runs the paragraph and tab dialogs on the text being typed into, either in a field or in a
 * layout text object. RunParagraphFormatDialog and RunTabFormatDialog read that text's style into
 * a local ParagraphStyle, lend it to the dialog by reference and write it back when the dialog is
 * accepted. Measures are shown in ruler units and kept in points, converted as the controls are
 * filled and read. Apply writes to the text while the dialog stays open, so mApplied and the
 * layout undo count taken at construction tell Cancel what to take back.
 */
#include "entry/ParagraphDialogs.h"

#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "entry/TextRulerState.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/CommandManager.h"
#include "platkit/XMenu.h"
#include "platkit/XText.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/DialogConversions.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IView.h"
#include "win/AfxCmdTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Quarn::ParagraphStyle;

namespace {

constexpr UINT kSelectionChanged = 1;
constexpr int32_t kTexts = 129;
constexpr int32_t kFirstUnitText = 1250;
constexpr int32_t kLeftMarginAlert = 3600, kRightMarginAlert = 3601, kIndentAlert = 3602, kTakenAlert = 3603;
/// The widest text the margins are checked against when none is being typed into.
constexpr double kWidestText = 32767;
constexpr double kSmallestTab = 0.01;
constexpr int32_t kLines = 0, kPoints = 1, kCentimeters = 2, kInches = 3;
constexpr double kPointsPerLine = 16;

/// The pop-up items of menu 52 for the spacing units 0 to 3.
constexpr UINT kUnitItems[] = {1, 3, 5, 4};

// The menu's items do not follow the order of the units, so the item is looked up in kUnitItems:
// item 5 gives unit 2 and item 4 gives unit 3. An item not in the table counts as lines.
int32_t UnitOfItem(UINT item) {
    for (int32_t unit = 0; unit < 4; ++unit)
        if (kUnitItems[unit] == item) return unit;
    return kLines;
}

/// Ruler units (0 inches, 1 centimetres) of a spacing unit that is a length.
int32_t RulerUnitsOf(int32_t unit) {
    // Anything but inches and centimetres comes out as points. Lines have no ruler unit, so
    // ConvertSpacing handles them before it calls this.
    return unit == kInches ? 0 : unit == kCentimeters ? 1 : 2;
}

Quarn::unistring UnitLabel(int32_t rulerUnits) {
    // The texts follow one another in ruler unit order, so centimetres read text 1251; the clamp
    // keeps a stray unit within the three.
    return Quarn::DBResource::GetResourceString(kTexts, kFirstUnitText + std::clamp(rulerUnits, 0, 2));
}

DSActiveObjectBase* TypedActive(DSDocWindow& window) {
    auto* active = dynamic_cast<DSActiveObjectBase*>(window.GetActiveObject());
    // An active object without typed text counts as none, so a null result is the callers' sign to
    // try the layout text instead.
    return active && active->GetTypedText() ? active : nullptr;
}

bool IsLayoutText(const DSDocWindow& window) {
    // The style read here is thrown away; what matters is whether the read succeeds.
    Quarn::ParagraphStyle style;
    return window.GetLayoutTextParagraphs(style);
}

/// The text the dialogs set: a field's text being typed into, or in layout
/// mode a text object being edited in place.
bool HasParagraphTarget(DSDocWindow& window) {
    return (TypedActive(window) || IsLayoutText(window)) && CanEditTextRuler(window);
}

bool ReadTargetStyle(DSDocWindow& window, ParagraphStyle& style) {
    if (!HasParagraphTarget(window)) return false;
    // A field being typed into comes before layout text. ApplyToTypedText chooses in the same
    // order, so the style read and the style written belong to the same text.
    if (DSActiveObjectBase* active = TypedActive(window)) return active->GetTypedParagraphStyle(style);
    return window.GetLayoutTextParagraphs(style);
}

// A text or view without a positive width yields kWidestText, because a width of 0 would make
// CheckMargins refuse any margin above 0.
double TypedTextWidth(DSDocWindow& window) {
    if (DSActiveObjectBase* active = TypedActive(window)) {
        XInteractiveText* text = active->GetTypedText();
        return text && text->GetDestRect().width > 0 ? double(text->GetDestRect().width) : kWidestText;
    }
    const IView* view = window.GetLayoutTextParagraphsView();
    return view && view->GetFrame().width > 0 ? double(view->GetFrame().width) : kWidestText;
}

// The target is checked again because it can go away while a dialog is open. The ruler is
// refreshed only after the style has gone in.
bool ApplyToTypedText(DSDocWindow& window, const ParagraphStyle& style) {
    if (!HasParagraphTarget(window)) return false;
    DSActiveObjectBase* active = TypedActive(window);
    if (active ? !active->ApplyTypedParagraphStyle(style) : !window.ApplyLayoutTextParagraphs(style)) return false;
    (void)UpdateTextRulerState(window, true);
    return true;
}

/// The layout's steps before a dialog opens: what its Cancel takes back lies above them.
size_t LayoutStepsBefore(DSDocWindow& window) {
    // The text typed so far is a step of its own, kept by Cancel.
    if (window.GetUserMode() == DSDocWindow::kLayoutMode) {
        ParagraphStyle nothing;
        (void)window.ApplyLayoutTextParagraphs(nothing);
    }
    // The count is returned in other modes too, but UndoApplied uses it in layout mode alone.
    return window.GetLayoutUndoManager().GetUndoCount();
}

void UndoApplied(DSDocWindow& window, size_t layoutSteps) {
    if (window.GetUserMode() == DSDocWindow::kLayoutMode) {
        // With 4 steps noted before the dialog and 6 now, undoing goes on until the count is back
        // at 4. A failed undo ends the loop, which might otherwise never see the count fall.
        while (window.GetLayoutUndoManager().GetUndoCount() > layoutSteps)
            if (window.DoUndo().IsError()) break;
    } else if (auto* active = dynamic_cast<DSActiveObjectBase*>(window.GetActiveObject())) {
        (void)active->DoUndo();
    }
    (void)UpdateTextRulerState(window, true);
}

/// Whether the dialog is left without its text (the field was left meanwhile).
bool TargetGone(DSDocWindow& window) {
    if (window.GetUserMode() == DSDocWindow::kLayoutMode) return !IsLayoutText(window);
    return !window.GetActiveObject() || window.GetActiveObject()->GetKind() == 0;
}

double EditValue(const XWndView& view, int item) {
    // An item without a real-number control reads as 0, just like a typed 0.
    const auto* edit = dynamic_cast<const COVRealEditCtl*>(view.GetCtl(item));
    return edit ? edit->GetValue() : 0;
}

} // namespace

double RulerMaximumInUnits(int32_t rulerUnits) {
    // The limits are nearly the same length: 444 inches at 72 points are 31968 points and 1124
    // centimetres about 31861, both just under the 32000 allowed in points.
    switch (rulerUnits) {
    case 0:
        return 444;
    case 1:
        return 1124;
    default:
        return 32000;
    }
}

double SpacingMaximumInUnit(int32_t unit) {
    // Indexed by spacing unit, and again nearly equal: 31.25 lines of 16 points are 500 points,
    // and 6.9 inches are 496.8. A unit outside 0 to 3 takes the nearest entry.
    constexpr double kMaxima[] = {31.25, 500, 17.6, 6.9};
    return kMaxima[std::clamp(unit, 0, 3)];
}

// The value goes through points, so no pair of units needs a factor of its own. 2 lines become 32
// points; 600 points become 37.5 lines and are then cut to 31.25. With equal units the value comes
// back untouched, not even limited.
double ConvertSpacing(double value, int32_t from, int32_t to) {
    if (from == to) return value;
    const double points =
        from == kLines ? value * kPointsPerLine : ConvertRulerUnitsToPoints(value, RulerUnitsOf(from));
    double converted =
        to == kLines ? points / kPointsPerLine : ConvertPointsToRulerUnits(points, RulerUnitsOf(to));
    converted = std::min(converted, SpacingMaximumInUnit(to));
    return converted > 0 ? converted : 0;
}

// The left margin is tested first, so width - left is not negative in the next test. With a width
// of 300, left 100 and right 250 give 3601, as only 200 remain; left 20 and indent -30 give 3602,
// as the first line would start 10 before the edge.
int32_t CheckMargins(double left, double right, double indent, double width) {
    if (left > width) return kLeftMarginAlert;
    if (width - right < 0 || right > width - left) return kRightMarginAlert;
    if (indent < 0 && -indent > left) return kIndentAlert;
    return 0;
}

// The paragraph dialog.

CParagraphFormatDlog::CParagraphFormatDlog(DSDocWindow& window, bool focusMargins, bool showApply,
                                           ParagraphStyle& style, double textWidth)
    : COVDialog(kTemplate), mWindow(window), mFocusMargins(focusMargins), mShowApply(showApply),
      mStyle(style), mTextWidth(textWidth), mLayoutSteps(LayoutStepsBefore(window)) {}

CParagraphFormatDlog::~CParagraphFormatDlog() = default;

bool CParagraphFormatDlog::Run(bool& tabsAsked) {
    tabsAsked = false;
    // Only what the dialog stores is applied; the values shown stay.
    mStyle.DisableAll();
    // DoModal gives 1 for OK and kTabsItem for Tabs. Other results count as a cancel, and the text
    // is touched only if an Apply has gone through.
    const int result = DoModal();
    if (result == 1) return true;
    if (result == kTabsItem) {
        tabsAsked = true;
        return true;
    }
    if (mApplied) UndoApplied(mWindow, mLayoutSteps);
    return false;
}

BOOL CParagraphFormatDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    ShowCtl(kApplyItem, mShowApply);
    // Paragraph spacing before and after is not laid out: its items stay greyed.
    for (int item : {int(kBeforeItem), int(kAfterItem), int(kBeforeUnitsItem), int(kAfterUnitsItem)})
        EnableCtl(item, false);
    return result;
}

void CParagraphFormatDlog::Load() {
    const int32_t units = mWindow.GetRulerUnits();
    const double maximum = RulerMaximumInUnits(units);
    const auto length = [&](ParagraphStyle::Measure which) {
        return ConvertPointsToRulerUnits(mStyle.GetMeasure(which), units);
    };
    AttachRealEditCtl(*this, kLeftMarginItem, length(ParagraphStyle::kMeasureIndentLeft), 0, maximum, 2);
    AttachRealEditCtl(*this, kRightMarginItem, length(ParagraphStyle::kMeasureIndentRight), 0, maximum, 2);
    // The range reaches below 0 because a hanging indent starts the first line to the left of the
    // left margin.
    AttachRealEditCtl(*this, kIndentItem, length(ParagraphStyle::kMeasureIndentFirst), -maximum, maximum, 2);
    // Built on the first load, kept for later ones and shared by the three pop-ups. If
    // XMenu::Create returns nothing, no items are added.
    if (!mUnitsMenu) {
        mUnitsMenu = std::make_unique<XMenu>(kSpacingMenu);
        if (std::unique_ptr<XMenu> module = XMenu::Create(kSpacingMenu))
            for (int i = 0; i < module->GetItemCount(); ++i)
                mUnitsMenu->AppendItem(module->GetItemCommand(i), module->GetItemText(i));
    }
    // Line spacing in lines (or points), the spaces in points.
    mUnits[0] = mStyle.GetLeadingUnits() == 0 ? kLines : kPoints;
    mUnits[1] = mUnits[2] = kPoints;
    const double values[] = {mStyle.GetMeasure(ParagraphStyle::kMeasureLeading),
                             mStyle.GetMeasure(ParagraphStyle::kMeasureSpaceBefore),
                             mStyle.GetMeasure(ParagraphStyle::kMeasureSpaceAfter)};
    for (int i = 0; i < 3; ++i) {
        // The style's value is brought into its unit's range before it is shown, so 40 lines would
        // appear as 31.25.
        AttachRealEditCtl(*this, kSpacingItem + i,
                          std::clamp(values[i], 0.0, SpacingMaximumInUnit(mUnits[i])), 0,
                          SpacingMaximumInUnit(mUnits[i]), 2);
        if (COVPopupCtl* popup = AttachPopupCtl(*this, kSpacingUnitsItem + i))
            popup->SetItems(0, int(kUnitItems[mUnits[i]]), *mUnitsMenu);
    }
    const int first = mFocusMargins ? kLeftMarginItem : kSpacingItem;
    GotoDlgCtrl(first);
    SetEditCtlSelection(*this, first, 0, -1);
    const int32_t alignment = mStyle.GetAlignment();
    for (int item = kLeftAlignItem; item <= kFullAlignItem; ++item)
        CheckDlgButton(item, 0);
    // Alignments 1 to 4 stand for buttons 100 to 103, so 3 checks 102; a value outside that range
    // shows as left. The loop above has cleared the whole group first, so one button ends up
    // checked.
    CheckDlgButton(alignment >= 1 && alignment <= 4 ? kLeftAlignItem + alignment - 1 : kLeftAlignItem, 1);
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(kFirstUnitLabel + i, UnitLabel(units));
}

// All three measures are read and checked before the first is stored, so a refusal leaves mStyle
// as it was.
bool CParagraphFormatDlog::Store() {
    const int32_t units = mWindow.GetRulerUnits();
    const double left = ConvertRulerUnitsToPoints(EditValue(*this, kLeftMarginItem), units);
    const double right = ConvertRulerUnitsToPoints(EditValue(*this, kRightMarginItem), units);
    const double indent = ConvertRulerUnitsToPoints(EditValue(*this, kIndentItem), units);
    if (const int32_t alert = CheckMargins(left, right, indent, mTextWidth); alert != 0) {
        ReportError(Quarn::DBError(alert));
        const int item = alert == kLeftMarginAlert    ? kLeftMarginItem
                         : alert == kRightMarginAlert ? kRightMarginItem
                                                      : kIndentItem;
        GotoDlgCtrl(item);
        SetEditCtlSelection(*this, item, 0, -1);
        return false;
    }
    mStyle.SetMeasure(ParagraphStyle::kMeasureIndentLeft, left);
    mStyle.SetMeasure(ParagraphStyle::kMeasureIndentRight, right);
    mStyle.SetMeasure(ParagraphStyle::kMeasureIndentFirst, indent);
    // Line spacing in lines as the exact value typed (1 and 2 exactly so), in
    // points otherwise; the spaces around a paragraph are not laid out.
    const double spacing = EditValue(*this, kSpacingItem);
    // The leading units tell how the leading measure is to be read: 0 as lines, 1 as points.
    // Centimetres and inches are therefore converted to points before they are stored.
    if (mUnits[0] == kLines) {
        mStyle.SetMeasure(ParagraphStyle::kMeasureLeading, spacing == 1 ? 1.0 : spacing == 2 ? 2.0 : spacing);
        mStyle.SetLeadingUnits(0);
    } else {
        mStyle.SetMeasure(ParagraphStyle::kMeasureLeading, ConvertSpacing(spacing, mUnits[0], kPoints));
        mStyle.SetLeadingUnits(1);
    }
    // The reverse of the mapping in Load: button 102 gives 3, and 1 stands when no button is
    // checked.
    int32_t alignment = 1;
    for (int item = kLeftAlignItem; item <= kFullAlignItem; ++item)
        if (IsDlgButtonChecked(item) == 1) alignment = item - kLeftAlignItem + 1;
    mStyle.SetAlignment(alignment);
    return true;
}

void CParagraphFormatDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (!pDX->m_bSaveAndValidate) {
        Load();
        return;
    }
    // Store has already shown its alert and selected the field, so the exchange is failed without
    // a further message.
    if (!Store()) pDX->Fail();
}

void CParagraphFormatDlog::OnSpacingUnitChanged(int index) {
    const auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kSpacingUnitsItem + index));
    if (!popup) return;
    const int32_t unit = UnitOfItem(UINT(popup->GetSelectedItem()));
    // Choosing the unit already in force ends here, so the typed number is not rewritten.
    if (unit == mUnits[index]) return;
    // The conversion must come before mUnits is overwritten, as the old unit gives the number in
    // the field its meaning: 2 lines switched to points show 32.
    const double value = ConvertSpacing(EditValue(*this, kSpacingItem + index), mUnits[index], unit);
    mUnits[index] = unit;
    // The control is attached anew because its upper limit depends on the unit.
    AttachRealEditCtl(*this, kSpacingItem + index, value, 0, SpacingMaximumInUnit(unit), 2);
    SetEditCtlSelection(*this, kSpacingItem + index, 0, -1);
}

BOOL CParagraphFormatDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = LOWORD(wParam);
    // The unit pop-ups have consecutive ids, so 113 to 115 become the index 0 to 2 that also
    // selects the entry of mUnits and the value field.
    if (item >= kSpacingUnitsItem && item <= kAfterUnitsItem && HIWORD(wParam) == kSelectionChanged) {
        OnSpacingUnitChanged(item - kSpacingUnitsItem);
        return TRUE;
    }
    if (item == kApplyItem) {
        // The target is tested before Store, so no margin alert appears for a text that is gone.
        if (HasParagraphTarget(mWindow) && Store()) {
            // The call stands first in the || on purpose: with mApplied in front, a second press
            // would be short-circuited and change nothing. Once true, mApplied stays true, so
            // Cancel still takes back an earlier Apply after a later one fails.
            mApplied = ApplyToTypedText(mWindow, mStyle) || mApplied;
            if (TargetGone(mWindow)) EndDialog(2);
        }
        return TRUE;
    }
    if (item == kTabsItem) {
        // Run turns this result into tabsAsked, and the tab dialog opens once this one has closed
        // and its style has been applied.
        if (Store()) EndDialog(kTabsItem);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// The tab list and dialog.

Quarn::unistring TabListData::GetItemText(int32_t row, int32_t) const {
    // The rows come from the style the dialog is editing, so there is no second copy to keep in
    // step. A row outside the list gives an empty text.
    const std::vector<ParagraphStyle::TabInfo>& tabs = mStyle.GetTabs();
    if (row < 0 || size_t(row) >= tabs.size()) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.3f",
                  ConvertPointsToRulerUnits(tabs[size_t(row)].position, mWindow.GetRulerUnits()));
    return Quarn::unistring::FromUTF8(text);
}

// The list control takes the raw pointer of mListData, so mListData must be built first. The order
// of declaration in the class decides that, not the order written here; keep it when moving
// members.
CTabFormatDlog::CTabFormatDlog(DSDocWindow& window, int32_t tabShown, bool showApply, ParagraphStyle& style)
    : COVDialog(kTemplate), mWindow(window), mTabShown(tabShown), mShowApply(showApply), mStyle(style),
      mListData(std::make_unique<TabListData>(window, style)), mLayoutSteps(LayoutStepsBefore(window)),
      mListCtrl(std::make_unique<CWinListCtrl>(mListData.get())) {
    mListCtrl->SetColumnWidths({0});
}

CTabFormatDlog::~CTabFormatDlog() {
    // The list control goes first, as it was given a raw pointer to mListData.
    mListCtrl.reset();
}

BOOL CTabFormatDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    AttachListCtrl(*this, kListItem, *mListCtrl);
    ShowCtl(kApplyItem, mShowApply);
    // Fill characters are kept but not drawn: the item stays greyed.
    EnableCtl(kFillItem, false);
    return result;
}

void CTabFormatDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (!pDX->m_bSaveAndValidate) {
        AttachEditCtl(*this, kAlignmentItem, 1);
        AttachEditCtl(*this, kFillItem, 1);
        AttachRealEditCtl(*this, kPositionItem, 0, kSmallestTab, RulerMaximumInUnits(mWindow.GetRulerUnits()),
                          3);
        SetDlgItemText(kUnitLabel, UnitLabel(mWindow.GetRulerUnits()));
        for (int item = kLeftTypeItem; item <= kDecimalTypeItem; ++item)
            CheckDlgButton(item, item == kLeftTypeItem ? 1 : 0);
        // The list must have its rows before ShowTab can select one of them.
        Refresh();
        const int32_t count = int32_t(mStyle.GetTabs().size());
        // An index outside the list, such as -1, falls back to the first tab.
        if (mTabShown >= 0 && mTabShown < count)
            ShowTab(mTabShown);
        else if (count > 0)
            ShowTab(0);
        else
            ClearFields();
        GotoDlgCtrl(kPositionItem);
        UpdateButtons();
        return;
    }
    // OK: the tab being edited goes in as a new one where its place is free.
    const double position = ReadPosition();
    // A position of 0 means the field is empty. A position already in the list, such as that of a
    // tab shown and left unchanged, is passed over without an alert.
    if (position > 0 && !IsTaken(position, -1)) Insert(ReadTab());
    LimitToTabs();
}

// The style was read with all the paragraph's settings. Turning them off and setting the tabs
// again leaves the tabs as what OK writes back.
void CTabFormatDlog::LimitToTabs() {
    std::vector<ParagraphStyle::TabInfo> tabs = mStyle.GetTabs();
    mStyle.DisableAll();
    mStyle.SetTabs(std::move(tabs));
}

void CTabFormatDlog::Refresh() {
    // The count is set before the notice goes out, so the list reloads with the new number of
    // rows.
    mListData->SetItemCount(int32_t(mStyle.GetTabs().size()));
    mListData->NotifyDependents(XListDataNotification::kReloaded);
}

// The list selection moves together with the fields, so that Set and Clear act on the tab shown.
// An index outside the list changes nothing.
void CTabFormatDlog::ShowTab(int32_t index) {
    const std::vector<ParagraphStyle::TabInfo>& tabs = mStyle.GetTabs();
    if (index < 0 || size_t(index) >= tabs.size()) return;
    const ParagraphStyle::TabInfo& tab = tabs[size_t(index)];
    mListCtrl->SelectItem(index);
    for (int item = kLeftTypeItem; item <= kDecimalTypeItem; ++item)
        CheckDlgButton(item, 0);
    CheckDlgButton(
        tab.alignment >= 1 && tab.alignment <= 4 ? kLeftTypeItem + tab.alignment - 1 : kLeftTypeItem, 1);
    SetDlgItemText(kAlignmentItem, tab.decimal ? std::u16string(1, tab.decimal) : std::u16string());
    // A space as fill character shows as an empty field, the same as no fill.
    SetDlgItemText(kFillItem, tab.fill && tab.fill != u' ' ? std::u16string(1, tab.fill) : std::u16string());
    if (auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kPositionItem)))
        edit->SetValue(ConvertPointsToRulerUnits(tab.position, mWindow.GetRulerUnits()));
    SetEditCtlSelection(*this, kPositionItem, 0, -1);
}

void CTabFormatDlog::ClearFields() {
    SetDlgItemText(kPositionItem, u"");
    SetDlgItemText(kFillItem, u"");
    // A full stop is put back as the alignment character, so the next tab has one even if none is
    // typed.
    SetDlgItemText(kAlignmentItem, u".");
    SetEditCtlSelection(*this, kPositionItem, 0, -1);
    mListCtrl->SelectNone();
}

double CTabFormatDlog::ReadPosition() const {
    // Here 0 stands for no position at all, which the OK step relies on to add nothing.
    if (GetDlgItemText(kPositionItem).empty()) return 0;
    return ConvertRulerUnitsToPoints(EditValue(*this, kPositionItem), mWindow.GetRulerUnits());
}

// Characters are cut to their first UTF-16 unit, with 0 for an empty field. The position comes
// back in points, ready to compare with the style's tabs.
ParagraphStyle::TabInfo CTabFormatDlog::ReadTab() const {
    ParagraphStyle::TabInfo tab;
    tab.alignment = 1;
    for (int item = kLeftTypeItem; item <= kDecimalTypeItem; ++item)
        if (IsDlgButtonChecked(item) == 1) tab.alignment = item - kLeftTypeItem + 1;
    const std::u16string fill = GetDlgItemText(kFillItem);
    const std::u16string alignment = GetDlgItemText(kAlignmentItem);
    tab.fill = fill.empty() ? 0 : fill.front();
    tab.decimal = alignment.empty() ? 0 : alignment.front();
    tab.position = ReadPosition();
    return tab;
}

// A row is returned only if mStyle has a tab for it, so callers can erase or show it after testing
// for -1 alone.
int32_t CTabFormatDlog::SelectedRow() const {
    const int32_t row = mListCtrl->GetNextSelection(-1);
    return row >= 0 && size_t(row) < mStyle.GetTabs().size() ? row : -1;
}

// Positions are compared in points with some slack, since a trip through ruler units need not come
// back exact: 72.004 clashes with 72, 72.01 does not. Set passes its own row as `except` so a tab
// can keep its place; -1 excludes no row.
bool CTabFormatDlog::IsTaken(double position, int32_t except) const {
    const std::vector<ParagraphStyle::TabInfo>& tabs = mStyle.GetTabs();
    for (size_t i = 0; i < tabs.size(); ++i)
        if (int32_t(i) != except && std::abs(tabs[i].position - position) < 0.005) return true;
    return false;
}

void CTabFormatDlog::Insert(const ParagraphStyle::TabInfo& tab) {
    std::vector<ParagraphStyle::TabInfo> tabs = mStyle.GetTabs();
    // The new tab goes before the first one further right, which keeps the list ascending: 72
    // added to 36 and 108 lands between them. If none is further right, it goes to the end.
    const auto at = std::find_if(tabs.begin(), tabs.end(), [&](const ParagraphStyle::TabInfo& each) {
        return each.position > tab.position;
    });
    tabs.insert(at, tab);
    mStyle.SetTabs(std::move(tabs));
}

// Set needs both a position and a selected row, New a position and room below the limit, and the
// alignment character is open for decimal tabs alone.
void CTabFormatDlog::UpdateButtons() {
    const bool selected = SelectedRow() >= 0;
    const double position = GetDlgItemText(kPositionItem).empty() ? 0 : EditValue(*this, kPositionItem);
    const bool placed = position >= kSmallestTab;
    EnableCtl(kClearItem, selected);
    EnableCtl(kNewItem, placed && mStyle.GetTabs().size() < kMaximumTabStops);
    EnableCtl(kAlignmentItem, IsDlgButtonChecked(kDecimalTypeItem) == 1);
    EnableCtl(kSetItem, placed && selected);
}

void CTabFormatDlog::OnCancel() {
    if (mApplied) UndoApplied(mWindow, mLayoutSteps);
    COVDialog::OnCancel();
}

BOOL CTabFormatDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = LOWORD(wParam);
    if (item >= kLeftTypeItem && item <= kDecimalTypeItem) {
        UpdateButtons();
        // UpdateButtons has run by now, so the character field is already enabled when a decimal
        // tab sends the focus there.
        GotoDlgCtrl(item == kDecimalTypeItem ? int(kAlignmentItem) : int(kPositionItem));
        return TRUE;
    }
    if (item == kPositionItem) {
        UpdateButtons();
        return COVDialog::OnCommand(wParam, lParam);
    }
    if (item == kListItem) {
        // Losing the selection counts as a change too and empties the fields. Other notices from
        // the list are swallowed.
        if (HIWORD(wParam) == kSelectionChanged) {
            const int32_t row = SelectedRow();
            if (row >= 0)
                ShowTab(row);
            else
                ClearFields();
            UpdateButtons();
        }
        return TRUE;
    }
    switch (item) {
    case kNewItem: {
        const ParagraphStyle::TabInfo tab = ReadTab();
        if (tab.position < kSmallestTab || mStyle.GetTabs().size() >= kMaximumTabStops) return TRUE;
        if (IsTaken(tab.position, -1)) {
            ReportError(Quarn::DBError(kTakenAlert));
            return TRUE;
        }
        Insert(tab);
        Refresh();
        // Insert may have put the tab anywhere in the order, so it is found again by value to be
        // selected.
        const std::vector<ParagraphStyle::TabInfo>& tabs = mStyle.GetTabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == tab) ShowTab(int32_t(i));
        UpdateButtons();
        return TRUE;
    }
    case kSetItem: {
        const int32_t row = SelectedRow();
        if (row < 0) return TRUE;
        const ParagraphStyle::TabInfo tab = ReadTab();
        if (IsTaken(tab.position, row)) {
            ReportError(Quarn::DBError(kTakenAlert));
            return TRUE;
        }
        // The tab is taken out and inserted anew rather than overwritten, so the order holds when
        // its position changes: moving 36 to 90 in 36, 72, 108 gives 72, 90, 108.
        std::vector<ParagraphStyle::TabInfo> tabs = mStyle.GetTabs();
        tabs.erase(tabs.begin() + row);
        mStyle.SetTabs(std::move(tabs));
        Insert(tab);
        Refresh();
        const std::vector<ParagraphStyle::TabInfo>& now = mStyle.GetTabs();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] == tab) ShowTab(int32_t(i));
        UpdateButtons();
        return TRUE;
    }
    case kClearItem: {
        const int32_t row = SelectedRow();
        if (row < 0) return TRUE;
        std::vector<ParagraphStyle::TabInfo> tabs = mStyle.GetTabs();
        tabs.erase(tabs.begin() + row);
        mStyle.SetTabs(std::move(tabs));
        Refresh();
        if (!mStyle.GetTabs().empty()) {
            ShowTab(int32_t(mStyle.GetTabs().size()) - 1);
            GotoDlgCtrl(kClearItem);
        } else {
            ClearFields();
            // Item 2 is Cancel by Windows convention. The focus leaves Clear because UpdateButtons
            // disables it next.
            GotoDlgCtrl(2);
        }
        UpdateButtons();
        return TRUE;
    }
    case kApplyItem: {
        if (!HasParagraphTarget(mWindow)) return TRUE;
        // The limiting is done on a copy, so the style being edited keeps its attributes while the
        // dialog stays open.
        ParagraphStyle applied = mStyle;
        std::vector<ParagraphStyle::TabInfo> tabs = applied.GetTabs();
        applied.DisableAll();
        applied.SetTabs(std::move(tabs));
        mApplied = ApplyToTypedText(mWindow, applied) || mApplied;
        if (TargetGone(mWindow)) EndDialog(2);
        return TRUE;
    }
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

// The Format menu's openers.

bool RunParagraphFormatDialog(DSDocWindow& window, bool focusMargins) {
    ParagraphStyle style;
    // False means there was no text to work on; a cancelled dialog still returns true.
    if (!ReadTargetStyle(window, style)) return false;
    CParagraphFormatDlog dialog(window, focusMargins, true, style, TypedTextWidth(window));
    bool tabsAsked = false;
    if (!dialog.Run(tabsAsked)) return true;
    (void)ApplyToTypedText(window, style);
    // By now the paragraph settings are in the text, so the tab dialog's own read of the style
    // starts from them.
    if (tabsAsked) (void)RunTabFormatDialog(window, -1);
    return true;
}

bool RunTabFormatDialog(DSDocWindow& window, int32_t tabShown) {
    ParagraphStyle style;
    if (!ReadTargetStyle(window, style)) return false;
    CTabFormatDlog dialog(window, tabShown, true, style);
    // A result of 2 comes from Cancel, or from Apply when the text has gone; either way the style
    // is not written.
    if (dialog.DoModal() == 2) return true;
    (void)ApplyToTypedText(window, style);
    return true;
}
