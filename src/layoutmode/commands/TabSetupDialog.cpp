/*
 * Lets the user edit a tab control's tabs, default tab, justification and tab width, and changes
 * the control only after OK. RunTabSetupDialog copies the control's settings into TabSetup::Values
 * and runs CTabSetupDlog on them. Each create, rename, delete or move changes the list on screen
 * and adds a matching edit to a queue. After OK the settings are written to the control and
 * ApplyTabPanelEdits replays the queue on the real panels. List and queue must change together and
 * in the same order, because an edit holds the row as it was at that moment.
 */
#include "layoutmode/commands/TabSetupDialog.h"

#include "dbcore/DBResource.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/TabPanelOperations.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "ovengine/TabLayoutObject.h"
#include "platkit/XMenu.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/LayoutUnits.h"
#include "ui/dialogs/TablePropertiesDialog.h"

#include <algorithm>
#include <cmath>

using Quarn::LayoutObject;
using Quarn::OVStyle;
using Quarn::TabLayoutObject;

namespace TabSetup {

namespace {
// Widths are kept as int16_t, and this is the most that type can hold.
constexpr double kMostPoints = 32767;
} // namespace

// For a unit of 72 points the limit is 32767 / 72 = 455.0972, shown as 455.097. That converts back
// to 32766.98 points and rounds to 32767, still within range.
double MaximumInUnits(int32_t units) {
    if (units == kPointsRulerUnit) return kMostPoints;
    // Cut, not rounded, to the three decimals shown: the maximum shown is one
    // the control can keep.
    return std::floor(ConvertPointsToRulerUnits(kMostPoints, units) * 1000) / 1000;
}

// A stored width that is negative or above the limit is shown as the nearest value the field
// accepts.
double PointsToShown(double points, int32_t units) {
    const double shown = units == kPointsRulerUnit ? points : ConvertPointsToRulerUnits(points, units);
    return std::clamp(shown, 0.0, MaximumInUnits(units));
}

int16_t ShownToPoints(double shown, int32_t units) {
    const double points = units == kPointsRulerUnit ? shown : ConvertRulerUnitsToPoints(shown, units);
    return int16_t(std::clamp<long>(std::lround(points), 0, long(kMostPoints)));
}

// The style counts from 0 here, one less than its entry in the popup. It decides whether the width
// and units fields are shown at all.
bool WidthStyleTakesValue(int32_t style) {
    return style != 0 && style != 2;
}

// Rows count from 0. With the default at row 1, moving row 3 to 0 pushes it to 2; with the default
// at row 2, moving row 0 to 3 pulls it up to 1. A move that does not cross the default leaves it
// alone, and so does a default of -1, which stands for none.
int32_t DefaultAfterMove(int32_t defaultRow, int32_t from, int32_t to) {
    if (defaultRow == from) return to;
    if (to < from && to <= defaultRow && defaultRow < from) return defaultRow + 1;
    if (to > from && from < defaultRow && defaultRow <= to) return defaultRow - 1;
    return defaultRow;
}

// The entry counts from 1 with 0 for none, while the row counts from 0. With three tabs and entry
// 3, deleting row 0 gives entry 2. Deleting row 2, the default itself, falls back to entry 1, or
// to 0 when no tab is left. Deleting a row after the default keeps the entry.
int32_t DefaultAfterDelete(int32_t entry, int32_t row, int32_t rowsLeft) {
    if (row + 1 < entry) return std::min(entry - 1, rowsLeft);
    if (row + 1 == entry) return rowsLeft > 0 ? 1 : 0;
    return std::min(entry, rowsLeft);
}

} // namespace TabSetup

namespace {

constexpr int32_t kTexts = 329, kFirstJustificationText = 2406, kFirstWidthStyleText = 2410;
constexpr int32_t kJustifications = 4, kWidthStyles = 5;
constexpr int32_t kLabelCalcKind = 0;
constexpr UINT kPicked = 1;

// Null when the item is missing or is not a popup; callers then fall back to the value they
// already have or do nothing.
COVPopupCtl* Popup(const CTabSetupDlog& dialog, int item) {
    return dynamic_cast<COVPopupCtl*>(dialog.GetCtl(item));
}

// The texts have consecutive ids: the four justifications are read from 2406 to 2409. Their order
// gives the popup entries, which count from 1.
std::vector<COVPopupCtl::Entry> ResourceEntries(int32_t first, int32_t count) {
    std::vector<COVPopupCtl::Entry> entries;
    for (int32_t i = 0; i < count; ++i)
        entries.push_back({Quarn::DBResource::GetResourceString(kTexts, first + i)});
    return entries;
}

} // namespace

// The list moves first, because OnRowMoved refills the default popup from the rows in their new
// order. A move the list refuses queues no edit.
bool OVTabControlListData::MoveItem(int32_t from, int32_t to) {
    if (!XListData::MoveItem(from, to)) return false;
    mDialog.OnRowMoved(from, to);
    return true;
}

// The queue and the values belong to the caller, which reads them after the dialog has closed, so
// both must outlive it.
CTabSetupDlog::CTabSetupDlog(OVDocWindow& window, std::vector<std::unique_ptr<TabPanelEditOp>>& queue,
                             TabLayoutObject& control, TabSetup::Values& values, bool isNew)
    : COVDialog(kTemplate), mWindow(window), mQueue(queue), mControl(control), mValues(values),
      mIsNew(isNew) {}

CTabSetupDlog::~CTabSetupDlog() = default;

BOOL CTabSetupDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    COVPopupCtl* justification = AttachPopupCtl(*this, kJustification);
    COVPopupCtl* defaultTab = AttachPopupCtl(*this, kDefaultTab);
    COVPopupCtl* widthStyle = AttachPopupCtl(*this, kWidthStyle);
    COVPopupCtl* units = AttachPopupCtl(*this, kWidthUnits);
    mListData = std::make_unique<OVTabControlListData>(*this);
    mPanelList = std::make_unique<CWinListCtrl>(mListData.get());
    // Without one of these controls the dialog closes as if cancelled, so nothing is applied.
    if (!justification || !defaultTab || !widthStyle || !units ||
        !AttachListCtrl(*this, kTabList, *mPanelList)) {
        EndDialog(IDCANCEL);
        return result;
    }
    // The justification is stored counting from 1, as the popup counts, so it is used as it is and
    // a stored 0 becomes the first entry. The width style below is stored counting from 0 and
    // needs one added.
    justification->SetItems(std::max(1, mValues.justification),
                            ResourceEntries(kFirstJustificationText, kJustifications));
    CheckDlgButton(kOption, mValues.option ? BST_CHECKED : BST_UNCHECKED);
    // The lock is read before the steps below, since setting the default button, the width fields
    // and the default popup all depend on it.
    mLocked = mControl.IsLocked();
    mPanelList->SetDragEnabled(!mLocked);
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const Quarn::KTSerialKey<9> occurrence = layout ? layout->GetTableAliasKey() : Quarn::KTSerialKey<9>();
    AttachCalculationEditCtl(*this, kTabName, &mWindow.GetFileUser(), occurrence, kLabelCalcKind, kSpecify,
                             kNameLimit, false, false, 0);
    widthStyle->SetItems(mValues.widthStyle + 1, ResourceEntries(kFirstWidthStyleText, kWidthStyles));
    // The unit picks a menu entry and steers each conversion, so a stored value outside 0 to 2 is
    // brought into range first.
    mUnits = std::clamp<int32_t>(mValues.widthUnits, 0, 2);
    mUnitsMenu = BuildRulerUnitsMenu(CTablePropertiesDlog::kUnitsMenu);
    units->SetItems(0, mUnits + 1, *mUnitsMenu);
    AttachRealEditCtl(*this, kWidthValue, 0, 0, TabSetup::MaximumInUnits(mUnits),
                      mUnits == kPointsRulerUnit ? 0 : 3);
    ShowWidth(mValues.widthModifier);
    // This may move the focus to the width field; when the control is not locked, the steps below
    // bring it back to the name field.
    OnWidthStyleChanged();
    EnableCtl(kRename, false);
    EnableCtl(kDelete, false);
    // OK stays off until the list holds a tab.
    EnableCtl(IDOK, false);
    SetDefault(IDCANCEL);
    // A locked control can still be looked at: its tabs are listed, but the fields are disabled
    // and OK stays off, so nothing is queued or applied.
    if (mLocked) {
        if (layout)
            for (const TabLayoutObject::Panel* panel : mControl.GetPanels(layout->GetObjectStore()))
                mListData->InsertItem(mListData->GetItemCount(), panel->GetText());
        for (int item : {int(kTabList), int(kJustification), int(kDefaultTab), int(kWidthStyle),
                         int(kWidthUnits), int(kTabName), int(kWidthValue), int(kCreate), int(kRename),
                         int(kDelete), int(kSpecify), int(kOption), 111, 112, 113, 115, 116})
            EnableCtl(item, false);
    } else if (!mIsNew && layout) {
        // A control set up again starts from the tabs it has.
        for (const TabLayoutObject::Panel* panel : mControl.GetPanels(layout->GetObjectStore()))
            mListData->InsertItem(mListData->GetItemCount(), panel->GetText());
        EnableCtl(IDOK, mListData->GetItemCount() > 0);
        GotoDlgCtrl(kTabName);
    } else {
        GotoDlgCtrl(kTabName);
    }
    // The rows have to be in the list by now, because the popup is filled from them. A default
    // index of 2 then selects entry 3, or the last entry if there are fewer rows.
    RefreshDefaultPopup();
    SelectDefaultEntry(std::min(mValues.defaultIndex + 1, mListData->GetItemCount()));
    // FALSE tells Windows that the focus has been set here; TRUE would let it move to the first
    // control.
    return mLocked ? result : FALSE;
}

// A locked dialog keeps Cancel as its default button whatever the caller asks for.
void CTabSetupDlog::SetDefault(int id) {
    SetDefaultButton(mLocked ? IDCANCEL : id);
}

void CTabSetupDlog::ShowWidth(double points) {
    auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kWidthValue));
    if (!edit) return;
    // Range and precision are set for the current unit before the value, which is converted to
    // that same unit.
    edit->SetRange(0, TabSetup::MaximumInUnits(mUnits));
    edit->SetPrecision(mUnits == kPointsRulerUnit ? 0 : 3);
    edit->SetValue(TabSetup::PointsToShown(points, mUnits));
}

// Entry n stands for row n - 1, and 0 means that no tab is chosen or the popup is missing.
int32_t CTabSetupDlog::DefaultEntry() const {
    const COVPopupCtl* popup = Popup(*this, kDefaultTab);
    return popup ? popup->GetSelectedItem() : 0;
}

void CTabSetupDlog::SelectDefaultEntry(int32_t entry) {
    if (COVPopupCtl* popup = Popup(*this, kDefaultTab)) (void)popup->SetSelectedItem(entry);
}

void CTabSetupDlog::RefreshDefaultPopup() {
    COVPopupCtl* popup = Popup(*this, kDefaultTab);
    if (!popup) return;
    const int32_t rows = mListData->GetItemCount();
    // The choice is read before the popup is cleared, which would lose it. It is kept by number,
    // not by name: entry 3 with two rows left becomes 2, and no choice becomes the first tab as
    // soon as there is one.
    int32_t entry = popup->GetSelectedItem();
    popup->ClearItems();
    for (int32_t row = 0; row < rows; ++row)
        popup->AppendItem(mListData->GetItemText(row, 0));
    entry = std::min(entry, rows);
    if (entry == 0 && rows > 0) entry = 1;
    (void)popup->SetSelectedItem(entry);
    EnableCtl(kDefaultTab, rows > 0 && !mLocked);
}

// The name is handed over only after the calculation field has validated it. An empty name passes
// no further than this, so a tab cannot be created or renamed without a label.
bool CTabSetupDlog::TakeValidName(Quarn::unistring& name) {
    auto* edit = dynamic_cast<COVCalculationEditCtl*>(GetCtl(kTabName));
    if (!edit || !edit->Validate()) return false;
    name = edit->GetText();
    mNameText = name;
    return !name.empty();
}

void CTabSetupDlog::OnCreate() {
    if (mLocked) return;
    Quarn::unistring name;
    if (!TakeValidName(name)) return;
    // A new tab goes at the end of the list. The edit is queued only when the list took the row,
    // so the replay inserts the panel at the same index.
    const int32_t row = mListData->InsertItem(mListData->GetItemCount(), name);
    if (row < 0) return;
    mPanelList->SelectItem(row);
    mSelectedRow = row;
    // The selected row now has the very text in the name field, so there is nothing to rename.
    EnableCtl(kRename, false);
    mQueue.push_back(std::make_unique<TabPanelInsert>(int16_t(row), name));
    RefreshDefaultPopup();
    EnableCtl(IDOK, true);
    GotoDlgCtrl(kTabName);
    SetDefault(IDOK);
}

void CTabSetupDlog::OnRename() {
    if (mLocked || mPanelList->GetSelectedCount() != 1) return;
    Quarn::unistring name;
    if (!TakeValidName(name)) return;
    // Starting from -1 searches from the top, and as one row is selected this finds it.
    const int32_t row = mPanelList->GetNextSelection(-1);
    (void)mListData->SetItemText(row, 0, name);
    EnableCtl(kRename, false);
    mQueue.push_back(std::make_unique<TabPanelRename>(int16_t(row), name));
    SetDefault(IDOK);
    GotoDlgCtrl(kTabName);
    SetEditCtlSelection(*this, kTabName, int32_t(name.size()), int32_t(name.size()));
    // The default popup shows the tab names, so it is refilled after a rename.
    RefreshDefaultPopup();
}

void CTabSetupDlog::OnDelete() {
    if (mLocked) return;
    int32_t row = mPanelList->GetNextSelection(-1);
    int32_t last = row;
    // Each edit is queued with the row as it stands after the earlier deletions. With A B C D E
    // and rows 1 and 3 selected, B goes as row 1; D has then moved up to row 2, so the queue holds
    // deletions of 1 and 2. The row count taken at the start bounds the loop.
    for (int32_t rows = mListData->GetItemCount(); row >= 0 && rows > 0; --rows) {
        (void)mListData->DeleteItem(row);
        // The default is worked out from the old choice and set before the popup is refilled, as
        // the refill starts from whatever is selected.
        SelectDefaultEntry(TabSetup::DefaultAfterDelete(DefaultEntry(), row, mListData->GetItemCount()));
        RefreshDefaultPopup();
        mQueue.push_back(std::make_unique<TabPanelDelete>(int16_t(row)));
        last = row;
        // The rows after it moved up one: the next selected one is at or after it.
        row = mPanelList->GetNextSelection(row - 1);
    }
    const int32_t rows = mListData->GetItemCount();
    // With no tab left OK goes off, until OnCreate adds one and turns it on again.
    if (rows == 0) {
        SetDlgItemText(kTabName, {});
        mNameText.clear();
        EnableCtl(kRename, false);
        EnableCtl(kDelete, false);
        EnableCtl(IDOK, false);
        SetDefaultButton(IDCANCEL);
        GotoDlgCtrl(kTabName);
        return;
    }
    if (last >= 0) {
        // The row that moved into the place of the last deleted one is selected, or the last row
        // if there is none: after deleting row 3 of four, row 2.
        mSelectedRow = std::min(last, rows - 1);
        mPanelList->SelectItem(mSelectedRow);
        OnListSelectionChanged();
    }
    SetDefault(IDOK);
}

void CTabSetupDlog::OnRowMoved(int32_t from, int32_t to) {
    const int32_t entry = DefaultEntry();
    // The popup entry counts from 1 and the rows from 0, so one is taken off before the
    // calculation and added again below.
    const int32_t defaultRow = TabSetup::DefaultAfterMove(entry - 1, from, to);
    mQueue.push_back(std::make_unique<TabPanelMove>(int16_t(from), int16_t(to)));
    SelectDefaultEntry(std::min(defaultRow + 1, mListData->GetItemCount()));
    RefreshDefaultPopup();
}

void CTabSetupDlog::OnListSelectionChanged() {
    if (mLocked) return;
    EnableCtl(kRename, false);
    const int32_t selected = mPanelList->GetSelectedCount();
    // Several rows share no single name, so the field is emptied and Rename stays off, while
    // Delete works on all of them.
    if (selected >= 2) {
        EnableCtl(kDelete, true);
        SetDlgItemText(kTabName, {});
        SetDefault(IDOK);
    } else if (selected == 0) {
        SetDlgItemText(kTabName, {});
        EnableCtl(kDelete, false);
        SetDefault(kCreate);
        GotoDlgCtrl(kTabName);
    } else {
        // The field gets the row's own text, so Rename stays off until OnNameChanged sees a
        // different one.
        mSelectedRow = mPanelList->GetNextSelection(-1);
        EnableCtl(kDelete, true);
        SetDlgItemText(kTabName, mListData->GetItemText(mSelectedRow, 0));
        SetEditCtlSelection(*this, kTabName, 0, -1);
        SetDefault(IDOK);
        GotoDlgCtrl(kTabList);
    }
}

void CTabSetupDlog::OnNameChanged() {
    // Rename needs exactly one selected row whose text differs from the field. This test also
    // guards the row lookup below, which would have no row to read otherwise.
    const bool one = mPanelList && mPanelList->GetSelectedCount() == 1;
    const Quarn::unistring text = GetDlgItemText(kTabName);
    EnableCtl(kRename,
              one && !mLocked && text != mListData->GetItemText(mPanelList->GetNextSelection(-1), 0));
    // Once a name is being typed, Enter creates a tab with it instead of closing the dialog.
    SetDefault(kCreate);
}

void CTabSetupDlog::OnSpecify() {
    if (mLocked) return;
    Quarn::unistring formula = GetDlgItemText(kTabName);
    Quarn::OVLayout* layout = mWindow.GetLayout();
    const Quarn::KTSerialKey<9> occurrence = layout ? layout->GetTableAliasKey() : Quarn::KTSerialKey<9>();
    SpecifyCalcModel model(mWindow.GetFileUser(), formula, 1, occurrence, layout, false);
    // Cancelling the calculation dialog leaves the name field as it was.
    if (!EditCalculationFormula(formula, &model)) return;
    SetDlgItemText(kTabName, formula);
    // Called directly so that Rename and the default button follow the new formula.
    OnNameChanged();
}

void CTabSetupDlog::OnWidthStyleChanged() {
    const COVPopupCtl* popup = Popup(*this, kWidthStyle);
    const int32_t style = popup ? std::max(0, popup->GetSelectedItem() - 1) : mValues.widthStyle;
    // Whether the fields are shown depends on the style alone, but enabling them also needs an
    // unlocked control, so a locked one still shows its width.
    const bool takes = TabSetup::WidthStyleTakesValue(style) && !mLocked;
    for (int item : {int(kWidthUnits), int(kWidthValue)}) {
        ShowCtl(item, TabSetup::WidthStyleTakesValue(style));
        EnableCtl(item, takes);
    }
    if (takes) {
        GotoDlgCtrl(kWidthValue);
        SetEditCtlSelection(*this, kWidthValue, 0, -1);
    }
}

void CTabSetupDlog::OnUnitsChanged() {
    const COVPopupCtl* popup = Popup(*this, kWidthUnits);
    const int32_t units = popup ? popup->GetSelectedItem() - 1 : mUnits;
    // The same unit chosen again is ignored, which spares the value a needless rounding to whole
    // points.
    if (units < 0 || units > 2 || units == mUnits) return;
    const auto* edit = dynamic_cast<COVRealEditCtl*>(GetCtl(kWidthValue));
    // The number on screen is still in the old unit, so it is turned into points before mUnits
    // changes. Going from a unit of 72 points to plain points, 1.5 becomes 108.
    const double points = edit ? TabSetup::ShownToPoints(edit->GetValue(), mUnits) : 0;
    mUnits = units;
    ShowWidth(points);
}

BOOL CTabSetupDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The handlers below use the list, which OnInitDialog builds; commands arriving before that go
    // to the base class.
    if (!mPanelList) return COVDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kCreate:
        if (code == BN_CLICKED) OnCreate();
        return TRUE;
    case kRename:
        if (code == BN_CLICKED) OnRename();
        return TRUE;
    case kDelete:
        if (code == BN_CLICKED) OnDelete();
        return TRUE;
    case kSpecify:
        if (code == BN_CLICKED) OnSpecify();
        return TRUE;
    case kTabName:
        if (code == EN_CHANGE) OnNameChanged();
        return TRUE;
    case kTabList:
        if (code == kPicked) OnListSelectionChanged();
        return TRUE;
    case kWidthStyle:
        OnWidthStyleChanged();
        return TRUE;
    case kWidthUnits:
        OnUnitsChanged();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CTabSetupDlog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, kTabList);
        key && IsListDeleteKey(*key)) {
        // The Delete key in the list does the same as the Delete button; OnDelete checks the lock
        // itself and removes nothing when no row is selected.
        OnDelete();
        return TRUE;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void CTabSetupDlog::DoDataExchange(CDataExchange* pDX) {
    // An empty name field is no formula to check: the tabs are in the list.
    if (!GetDlgItemText(kTabName).empty()) COVDialog::DoDataExchange(pDX);
    // The values are written only when saving, and only if the checks passed, so otherwise the
    // caller's values stay as they were.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    const COVPopupCtl* justification = Popup(*this, kJustification);
    const COVPopupCtl* widthStyle = Popup(*this, kWidthStyle);
    const auto* width = dynamic_cast<COVRealEditCtl*>(GetCtl(kWidthValue));
    mValues.justification =
        justification ? std::max(1, justification->GetSelectedItem()) : mValues.justification;
    // Entry 1 becomes index 0, and no choice also becomes 0.
    mValues.defaultIndex = std::max(0, DefaultEntry() - 1);
    mValues.widthStyle =
        int16_t(widthStyle ? std::max(0, widthStyle->GetSelectedItem() - 1) : mValues.widthStyle);
    mValues.widthUnits = int16_t(mUnits);
    // The width is saved whatever the style, so the number is kept even when the chosen style
    // hides the field.
    if (width) mValues.widthModifier = TabSetup::ShownToPoints(width->GetValue(), mUnits);
    mValues.option = IsDlgButtonChecked(kOption) == BST_CHECKED;
}

// Carries out the queued edits on the control and then makes the chosen tab both its default and
// its visible one. The index refers to the list as it was at OK, so it is looked up only after the
// replay. False when an edit stopped the replay or the control is gone.
bool ApplyTabPanelEdits(OVDocWindow& window, const Quarn::KTAbstractKey& key,
                        const std::vector<std::unique_ptr<TabPanelEditOp>>& queue, int32_t defaultIndex,
                        bool isNew) {
    // For a new control with rows A and B the queue inserts at 0 and 1. Were the placeholder still
    // there, it would end up as a third tab behind them.
    bool replayed = true;
    // The placeholder tab creation gave goes first: the list started empty.
    if (isNew) (void)TabPanelDelete(0).Apply(window, key);
    // The order must be kept, since an index is right only after the edits before it have been
    // made.
    for (const auto& edit : queue) {
        if (!edit->Apply(window, key)) {
            replayed = false;
            break;
        }
    }
    // The control is looked up afresh by key, as the edits have changed the store in between.
    Quarn::OVLayout* layout = window.GetLayout();
    auto* control = layout ? dynamic_cast<TabLayoutObject*>(layout->GetObjectStore().Get(key)) : nullptr;
    if (!control) return false;
    // After a replay cut short the index may name no panel: the default stays.
    if (const TabLayoutObject::Panel* panel = control->GetPanelAt(layout->GetObjectStore(), defaultIndex)) {
        (void)control->MakePanelDefault(layout->GetObjectStore(), *panel);
        (void)layout->GetObjectStore().SetVisiblePanel(*control, *panel);
    }
    return replayed;
}

bool RunTabSetupDialog(OVDocWindow& window, const Quarn::KTAbstractKey& key, bool isNew) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    TabLayoutObject* control = nullptr;
    // The key may name the control itself or something inside it: the object is tried first, then
    // its ancestors, and the first tab control found is kept. If that gives none, the selection
    // decides.
    if (LayoutObject* object = store.Get(key)) {
        control = dynamic_cast<TabLayoutObject*>(object);
        for (LayoutObject* up : store.GetAncestors(*object))
            if (!control) control = dynamic_cast<TabLayoutObject*>(up);
    }
    if (!control) control = FindSelectedTabControl(store);
    if (!control) return false;
    TabSetup::Values values;
    values.justification = control->GetTabJustification();
    // A default panel whose index cannot be found counts as the first tab.
    if (const TabLayoutObject::Panel* shownFirst = control->GetDefaultPanel(store))
        values.defaultIndex = std::max(0, control->GetPanelIndex(store, *shownFirst));
    values.widthStyle = control->GetTabWidthStyle();
    values.widthUnits = control->GetTabWidthUnits();
    values.widthModifier = control->GetTabWidthModifier();
    // Shown as set, so that confirming the dialog again keeps it.
    values.option = control->HasTabFlag(TabLayoutObject::kShareTabWidthsFlag);
    std::vector<std::unique_ptr<TabPanelEditOp>> queue;
    CTabSetupDlog dialog(window, queue, *control, values, isNew);
    // Cancel leaves before the first setter, so the control is untouched and the queued edits are
    // dropped.
    if (dialog.DoModal() != IDOK) return false;
    const Quarn::KTSerialKey<9> controlKey = control->GetKey();
    // The justification is kept as the text alignment of the control's own style, not as a tab
    // setting like the width.
    control->EditOwnStyle().Set(OVStyle::kTextAlign, int32_t(values.justification));
    control->SetTabWidthStyle(values.widthStyle);
    control->SetTabWidthUnits(values.widthUnits);
    control->SetTabWidthModifier(values.widthModifier);
    control->SetTabFlag(TabLayoutObject::kShareTabWidthsFlag, values.option);
    (void)ApplyTabPanelEdits(window, controlKey, queue, values.defaultIndex, isNew);
    // The caller builds the views again once it is done with the ones it holds.
    layout->SetDirty(true);
    // True means that OK was pressed, even when the replay stopped early. NewPanelControl takes a
    // new control away again on false.
    return true;
}
