/*
 * Lets the user edit one portal's settings, applies them to the layout as a single undo step, and
 * computes the geometry of portal rows and of the fields placed in them. RunPortalSetupDialog
 * picks the portal and shows CPortalSetupDlog, which works on its own copies and gathers them into
 * a Settings value when OK is pressed. ApplyPortalSetup then writes that value through
 * ApplySettings and runs a format step, undoing the change if the step fails. The portal is
 * tracked by key across these stages rather than by pointer. The row and field arithmetic stands
 * apart from the dialog, so new portals use it too.
 */
#include "layoutmode/commands/PortalSetupDialog.h"

#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "definitions/SpecifyFieldsDialog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/SortDialog.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/views/NewObjectDefaults.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "platkit/XResource.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

#include <algorithm>
#include <cmath>

using namespace Quarn;

namespace PortalSetup {
namespace {

// A field in a portal's row is never narrower or wider than these.
constexpr double kMinFieldWidth = 25, kMaxFieldWidth = 253;

// Reads the portal's own style alone. A missing value, or one that is not an int32_t, counts as
// off.
bool OwnSwitch(const PortalLayoutObject& portal, OVStyle::Property property) {
    const OVStyle::Value* value = portal.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property);
    const int32_t* on = value ? std::get_if<int32_t>(value) : nullptr;
    return on && *on != 0;
}

// Written only when it changes, so that a portal that leaves the look to
// its style keeps doing so.
void SetOwnSwitch(PortalLayoutObject& portal, OVStyle::Property property, bool on) {
    // An absent switch and an explicit 0 both read as off, so turning off a switch that was never
    // set writes nothing.
    if (OwnSwitch(portal, property) == on) return;
    portal.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, property, int32_t(on ? 1 : 0));
}

} // namespace

void ApplySettings(PortalLayoutObject& portal, const Settings& settings) {
    portal.ApplyRowCount(settings.rows);
    portal.SetInitialRow(settings.firstRow);
    if (settings.sortChanged) portal.SetSortSpec(settings.sortSpec);
    if (settings.filterChanged)
        portal.SetFilterCalcText(settings.filterContext, settings.filterText, settings.filterLocale);
    // Only the bits in kDialogFlags (0x19D) are replaced. A portal with 0x45 and settings of 0x18
    // keeps 0x40 and ends with 0x58.
    portal.SetPortalFlags((portal.GetPortalFlags() & ~kDialogFlags) | (settings.flags & kDialogFlags));
    SetOwnSwitch(portal, OVStyle::kPortalAltBackground, settings.altRows);
    SetOwnSwitch(portal, OVStyle::kUsePortalCurrentRowStyle, settings.currentRow);
    portal.SetTableAliasKey(settings.tableAlias);
}

std::vector<CoordRect> FieldFrames(const CoordRect& row, double spacing, size_t count) {
    std::vector<CoordRect> frames;
    if (count == 0) return frames;
    // The height loses the spacing at top and bottom, but the width loses it only once, because
    // each slot already contains the gap to its right. With a row 304 wide, spacing 4 and three
    // fields, the slot is 300 / 3 = 100: the fields are 96 wide, start 4, 104 and 204 from the
    // row's left edge, and the last leaves 4 free at the right.
    const double height = double(row.height) - 2 * spacing;
    const double width = double(row.width) - spacing;
    // Twenty fields in that row would get 15 each, so the slot is raised to 25 and the slots
    // together take 500, past the edge. A single field's slot is cut from 300 to 253.
    const double slot = std::clamp(width / double(count), kMinFieldWidth, kMaxFieldWidth);
    // Spacing that uses up the whole row height would give zero or a negative height; each frame
    // stays at least 1 high.
    for (size_t i = 0; i < count; ++i)
        frames.push_back({double(row.x) + spacing + double(i) * slot, double(row.y) + spacing, slot - spacing,
                          std::max(1.0, height)});
    return frames;
}

Rows RowsFromSpacing(double height, double fieldHeight, double spacing) {
    Rows rows;
    rows.height = fieldHeight + 2 * spacing;
    // A row height of zero or less skips the division and leaves the count at 1. Otherwise only
    // whole rows count: height 100 with fields 14 high and spacing 2 gives rows of 18 and
    // floor(5.55) = 5, while height 10 gives 0, raised to 1.
    if (rows.height > 0)
        rows.count = int16_t(std::clamp(std::floor(height / rows.height), 1.0, double(kMaxRows)));
    return rows;
}

} // namespace PortalSetup

using namespace PortalSetup;

namespace {

constexpr int32_t kLockedSelection = 3312;
// The sort dialog only specifies an order here, for a list of related records.
constexpr uint16_t kPortalSortOptions = 138;
// The format step that settles the changed portal on the layout.
constexpr uint8_t kPortalFormatCode = 30;
// The scroll bar pop-up: shown always, or only while the rows scroll.
constexpr int32_t kScrollBarAlways = 1, kScrollBarWhileScrolling = 2;
// Texts of the scroll bar pop-up.
constexpr int32_t kPortalTexts = 329, kAlwaysText = 5980, kWhileScrollingText = 5981;

} // namespace

CPortalSetupDlog::CPortalSetupDlog(OVDocWindow& window, PortalLayoutObject& portal)
    : COVDialog(kTemplate), mWindow(window), mPortal(portal), mSortSpec(portal.GetSortSpec()) {
    // Together with mSortSpec this seeds the dialog's working copies, so the sort and filter
    // dialogs open on what the portal has now.
    portal.GetFilterCalcText(mFilterContext, mFilterText, mFilterLocale);
}

CPortalSetupDlog::~CPortalSetupDlog() = default;

void CPortalSetupDlog::SetChecked(int item, bool on) {
    CheckDlgButton(item, on ? 1 : 0);
}

bool CPortalSetupDlog::IsChecked(int item) {
    return IsDlgButtonChecked(item) == 1;
}

BOOL CPortalSetupDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    COVPopupCtl* tables = AttachPopupCtl(*this, kTablePopup);
    COVPopupCtl* when = AttachPopupCtl(*this, kScrollBarWhen);
    mRows = AttachWholeEditCtl(*this, kRows, mPortal.GetRowCount(), 1, kMaxRows, 255);
    mFirstRow = AttachWholeEditCtl(*this, kFirstRow, mPortal.GetInitialRow(), 1, kMaxRows, 255);
    // A missing control closes the dialog as cancelled before FillControls runs, so mTablePopup
    // stays null and OnCommand hands everything to the base class.
    if (!tables || !when || !mRows || !mFirstRow) {
        EndDialog(IDCANCEL);
        return result;
    }
    FillControls();
    UpdateItems();
    return result;
}

void CPortalSetupDlog::FillControls() {
    const KTSerialKey<9> context = mWindow.GetLayout()->GetTableAliasKey();
    mTablePopup = std::make_unique<OVTableAliasPopup>(*AttachPopupCtl(*this, kTablePopup));
    mTablePopup->SetRelationContext(context, true, true, false);
    mTablePopup->SetCatalog(mWindow.GetFileUser().GetTableAliasCatalog());
    mTablePopup->SelectTableAlias(mPortal.GetTableAliasKey());

    SetEditCtlSelection(*this, kRows, 0, -1);
    SetEditCtlSelection(*this, kFirstRow, 0, -1);
    SetChecked(kDeleteRows, mPortal.HasPortalFlag(kDeleteRowsFlag));
    SetChecked(kAltRows, OwnSwitch(mPortal, OVStyle::kPortalAltBackground));
    SetChecked(kCurrentRow, OwnSwitch(mPortal, OVStyle::kUsePortalCurrentRowStyle));
    SetChecked(kSort, mPortal.HasPortalFlag(kSortFlag));
    SetChecked(kFilter, mPortal.HasPortalFlag(kFilterFlag));
    const bool scrolls = mPortal.HasPortalFlag(kScrollsFlag);
    SetChecked(kScrolls, scrolls);
    // The flag says there is no scroll bar while the box says there is one, so the sense is
    // reversed here and again in CollectSettings. Without scrolling the box shows unticked
    // whatever the flag holds.
    SetChecked(kScrollBar, scrolls && !mPortal.HasPortalFlag(kNoScrollBarFlag));
    // The pop-up's items count from 1, so the two texts must stay in the order of kScrollBarAlways
    // and kScrollBarWhileScrolling; CollectSettings compares the selected item with the latter.
    const bool whileScrolling = scrolls && mPortal.HasPortalFlag(kScrollBarWhileScrollingFlag);
    // Filled without a choice of the user's being heard.
    AttachPopupCtl(*this, kScrollBarWhen)
        ->SetItems(whileScrolling ? kScrollBarWhileScrolling : kScrollBarAlways,
                   {{XGetResString(kPortalTexts, kAlwaysText)}, {XGetResString(kPortalTexts, kWhileScrollingText)}});
}

KTSerialKey<9> CPortalSetupDlog::ChosenTableAlias() {
    KTSerialKey<9> key(KUnknown);
    // The key is reset after a failed lookup, so callers get KUnknown whatever the call left in
    // it.
    if (mTablePopup && !mTablePopup->GetSelectedKey(key)) key = KTSerialKey<9>(KUnknown);
    return key;
}

void CPortalSetupDlog::UpdateItems() {
    const KTSerialKey<9> chosen = ChosenTableAlias();
    // A portal of the layout's own occurrence would list the record itself.
    const bool usable = !(chosen == KTSerialKey<9>(KUnknown)) && !(chosen == KTSerialKey<9>()) &&
                        !(chosen == mWindow.GetLayout()->GetTableAliasKey());
    for (int item : {int(IDOK), int(kScrolls), int(kAltRows), int(kFirstRowLabel), int(kRowsLabel), int(kRows),
                     int(kDeleteRows), int(kCurrentRow), int(kFormatLabel), int(kFirstRow), int(kSort),
                     int(kSpecifySort), int(kFilter), int(kSpecifyFilter)})
        EnableCtl(item, usable);
    // Cancel stays available even when the chosen occurrence is unusable and OK is disabled.
    EnableCtl(IDCANCEL, true);
    // The scroll bar items need both a usable occurrence and the scrolling box ticked, so this has
    // to run again after either changes.
    const bool scrolls = usable && IsChecked(kScrolls);
    for (int item : {int(kScrollBar), int(kScrollBarWhen), int(kScrollBarWhenLabel)}) EnableCtl(item, scrolls);
}

void CPortalSetupDlog::SpecifySort(bool ticked) {
    // By now the box already shows its new state, so an unticked box means the user switched
    // sorting off. The order stays in mSortSpec, and ticking the box again starts from it.
    if (ticked && !IsChecked(kSort)) return;
    // The sort dialog edits a copy, so cancelling it leaves mSortSpec as it was.
    DBSortSpec edited = mSortSpec;
    CSortDialog dialog(mWindow.GetFileUser(), ChosenTableAlias(), edited, kPortalSortOptions, nullptr);
    bool unsort = false;
    if (AnswerSortDialog(dialog.DoModal(), unsort)) {
        mSortSpec = edited;
        mSortChanged = true;
        // The box follows the result: an order left empty unticks it. On a cancel, a tick that
        // opened the dialog is taken back, while a press of the button leaves the box alone.
        SetChecked(kSort, !mSortSpec.IsEmpty());
    } else if (ticked) {
        SetChecked(kSort, false);
    }
}

void CPortalSetupDlog::SpecifyFilter(bool ticked) {
    // Works as in SpecifySort: unticking keeps the formula, and only a tick or the button opens
    // the calculation dialog.
    if (ticked && !IsChecked(kFilter)) return;
    const KTSerialKey<9> table = ChosenTableAlias();
    PortalFilterCalcModel model(mWindow.GetFileUser(), mFilterText, table);
    if (RunCalculationDialog(&model)) {
        mFilterChanged = true;
        mFilterText = model.GetFormula();
        // The formula was checked against the occurrence the rows come from.
        mFilterContext = table;
        SetChecked(kFilter, !mFilterText.empty());
    } else if (ticked) {
        SetChecked(kFilter, false);
    }
}

BOOL CPortalSetupDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    constexpr UINT kRowPicked = 1;
    // Notifications can arrive while the controls are still being set up; until FillControls has
    // made the pop-up there is no occurrence to judge them by.
    if (!mTablePopup) return COVDialog::OnCommand(wParam, lParam);
    if (id == kTablePopup && code == kRowPicked) {
        // The pop-up has to take in the new choice first, because UpdateItems reads it back
        // through ChosenTableAlias.
        mTablePopup->UpdateSelectedTableAlias();
        UpdateItems();
        return TRUE;
    }
    if (code != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kScrolls:
        // Unticking scrolling clears the scroll bar box too, so CollectSettings then sets
        // kNoScrollBarFlag. Ticking scrolling again does not bring the box back.
        if (!IsChecked(kScrolls)) SetChecked(kScrollBar, false);
        UpdateItems();
        return TRUE;
    case kAltRows:
        UpdateItems();
        return TRUE;
    case kSort:
    case kSpecifySort:
        SpecifySort(id == kSort);
        return TRUE;
    case kFilter:
    case kSpecifyFilter:
        SpecifyFilter(id == kFilter);
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CPortalSetupDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // Only the saving direction gathers the settings, while the controls still exist;
    // RunPortalSetupDialog reads them after DoModal has returned.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed) CollectSettings();
}

void CPortalSetupDlog::CollectSettings() {
    Settings settings;
    settings.tableAlias = ChosenTableAlias();
    // The clamp comes before the narrowing to int16_t, so an entry of 0 becomes 1 and 100000
    // becomes 1000 instead of wrapping.
    settings.rows = int16_t(std::clamp<int64_t>(mRows ? mRows->GetValue() : 1, 1, kMaxRows));
    settings.firstRow = int16_t(std::clamp<int64_t>(mFirstRow ? mFirstRow->GetValue() : 1, 1, kMaxRows));
    const auto flag = [this](int item, uint32_t bit) { return IsChecked(item) ? bit : 0u; };
    // An unticked scroll bar box adds a bit rather than leaving one out: scrolling and sorting
    // ticked without the bar gives 0x1 | 0x8 | 0x10 = 0x19.
    settings.flags = flag(kDeleteRows, kDeleteRowsFlag) | flag(kScrolls, kScrollsFlag) | flag(kSort, kSortFlag) |
                     flag(kFilter, kFilterFlag) | (IsChecked(kScrollBar) ? 0u : kNoScrollBarFlag);
    // The pop-up counts only while scrolling is ticked; otherwise the bit stays clear and
    // ApplySettings removes it from the portal.
    if (IsChecked(kScrolls) && AttachPopupCtl(*this, kScrollBarWhen)->GetSelectedItem() == kScrollBarWhileScrolling)
        settings.flags |= kScrollBarWhileScrollingFlag;
    settings.altRows = IsChecked(kAltRows);
    settings.currentRow = IsChecked(kCurrentRow);
    settings.sortChanged = mSortChanged;
    settings.sortSpec = mSortSpec;
    settings.filterChanged = mFilterChanged;
    settings.filterContext = mFilterContext;
    settings.filterText = mFilterText;
    settings.filterLocale = mFilterLocale;
    mSettings = std::move(settings);
}

namespace {

PortalLayoutObject* FindPortal(OVLayout& layout, const KTAbstractKey& key) {
    // The result is null both when the store has no such object and when the object is not a
    // portal.
    return dynamic_cast<PortalLayoutObject*>(layout.GetObjectStore().Get(KTSerialKey<9>(key)));
}

bool IsSelectionLocked(OVDocWindow& window, const PortalLayoutObject& portal) {
    return portal.IsLocked() ||
           (window.GetSelectionPropMgr().GetDefaultAttrs().GetObjectFlagValue() & LayoutObject::kLockedFlag) != 0;
}

// The settings as one undo step of the portal, taken back whole when the
// format step that settles them fails. The window's undo snapshots are left
// as they were found: a caller that records a step of its own around this
// one (a portal just drawn) keeps that step alone.
bool ApplyPortalSetup(OVDocWindow& window, const KTSerialKey<9>& key, const Settings& settings) {
    OVLayout* layout = window.GetLayout();
    PortalLayoutObject* portal = layout ? FindPortal(*layout, key) : nullptr;
    if (!portal) return false;
    // Checked before any snapshot is taken, so a refusal leaves the undo list untouched.
    if (IsSelectionLocked(window, *portal)) {
        ReportError(DBError(kLockedSelection));
        return false;
    }
    CommandManager& undo = window.GetLayoutUndoManager();
    const bool snapshotsWereOn = undo.IsSnapshotEnabled();
    // The push's own result is ignored; a count that has grown is what shows that a step was
    // recorded.
    const size_t steps = undo.GetUndoCount();
    undo.SetEnableSnapshot(true);
    (void)PushLayoutUndoSnapshot(window, kUndoFormat, 0, true, true);
    const bool recorded = undo.GetUndoCount() > steps;
    // Snapshots go off before the portal changes, so the one taken above stands for the settings
    // and the format step together.
    undo.SetEnableSnapshot(false);
    ApplySettings(*portal, settings);
    const bool formatted = RunFormattingCommand(window, kPortalFormatCode, 0, nullptr, 1).GetError() == 0;
    // Undoing is tied to recorded: without a new step, Undo would take back an earlier change of
    // the user's.
    if (!formatted) {
        // The step's snapshot brings the portal back as it was.
        if (recorded) (void)undo.Undo();
        undo.Clear(false);
    } else if (!snapshotsWereOn && recorded) {
        // Drops the step but not the change. If the caller came with 4 steps, the push made it 5
        // and this returns it to 4.
        undo.DeleteLastCommand(true, true);
    }
    undo.SetEnableSnapshot(snapshotsWereOn);
    return formatted;
}

PortalLayoutObject* FirstSelectedPortal(OVLayout& layout) {
    for (const auto& object : layout.GetObjectStore())
        if (object->IsSelected() && object->GetType() == LayoutObject::kPortalObject)
            return dynamic_cast<PortalLayoutObject*>(object.get());
    return nullptr;
}

} // namespace

bool RunPortalSetupDialog(OVDocWindow& window, PortalLayoutObject* portal, bool mayAddFields) {
    OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    if (!portal) portal = FirstSelectedPortal(*layout);
    // Comparing the pointers as well as the key rejects a portal that belongs to another layout
    // but has the same key there.
    if (!portal || FindPortal(*layout, portal->GetKey()) != portal) return false;
    const KTSerialKey<9> key = portal->GetKey();
    // Read before the settings are applied, as it is compared with the new count below.
    const int16_t rowsBefore = portal->GetRowCount();
    Settings settings;
    {
        CPortalSetupDlog dialog(window, *portal);
        if (dialog.DoModal() != IDOK) return false;
        settings = dialog.GetSettings();
    }
    if (!ApplyPortalSetup(window, key, settings)) return false;
    // The step may have put new objects in the store: the portal is found again.
    portal = FindPortal(*layout, key);
    if (!portal) return false;
    // The settings are already in place here, so the field dialog is given the occurrence just
    // chosen, and cancelling it still returns true.
    if (mayAddFields) {
        OVSpecifyFldsDialog fields(window.GetFileUser(), layout->GetTableAliasKey(), portal->GetTableAliasKey());
        if (fields.DoModal() == IDOK) {
            std::vector<DBFieldSpec> specs;
            for (int32_t i = 0; i < fields.GetFieldSpecCount(); ++i) specs.push_back(fields.GetFieldSpecAt(i));
            PlaceFieldsInPortal(window, *layout, *portal, specs);
        }
    }
    // A new row count changes the portal's height, so a group that holds it must refit its bounds.
    // For a portal outside a group the cast gives null and nothing happens.
    if (portal->GetRowCount() != rowsBefore)
        if (auto* group = dynamic_cast<GroupLayoutObject*>(layout->GetObjectStore().Get(portal->GetParentKey())))
            (void)group->UpdateBoundsBasedOnChildren(layout->GetObjectStore());
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    return true;
}

void ApplyPortalRowsFromSpacing(OVLayout& layout, PortalLayoutObject& portal) {
    constexpr double kPlainFieldHeight = 14, kPlainSpacing = 2;
    const KTSerialKey<9> theme = layout.GetThemeKey();
    double fieldHeight = kPlainFieldHeight, spacing = kPlainSpacing;
    // Both the empty key and KUnknown stand for no theme and keep the plain measures.
    if (!(theme == KTSerialKey<9>()) && !(theme == KTSerialKey<9>(KUnknown))) {
        const FieldPlacementMetrics metrics = ReadFieldPlacementMetrics(layout);
        fieldHeight = double(metrics.fieldHeight);
        spacing = double(metrics.verticalSpacing);
    }
    const Rows rows = RowsFromSpacing(double(portal.GetBounds().height), fieldHeight, spacing);
    // The count is set first and the row height second, and the portal then shrinks or grows to
    // fit. With the plain measures, a portal drawn 75 high gets 4 rows of 18 and ends 72 high.
    portal.SetRawRowCount(rows.count);
    portal.ApplyRowHeight(rows.height);
}

void PlaceFieldsInPortal(OVDocWindow& window, OVLayout& layout, PortalLayoutObject& portal,
                         const std::vector<DBFieldSpec>& fields) {
    if (fields.empty()) return;
    const double spacing = double(ReadFieldPlacementMetrics(layout).verticalSpacing);
    // Frames are made for the whole list, skipped entries included, so that frames[i] belongs to
    // fields[i].
    const std::vector<CoordRect> frames = FieldFrames(portal.CalcPortalFrame(1, 1), spacing, fields.size());
    const KTSerialKey<9> portalKey = portal.GetKey();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].GetFieldKey() == KTSerialKey<9>()) continue;
        LayoutObject& field = layout.AddFieldObject(fields[i], frames[i]);
        // The field is tied to the portal by key before it receives its defaults.
        field.SetParentKey(portalKey);
        GiveNewObjectDefaults(window, layout, field, ProLayoutViewController::kFieldTool);
    }
}
