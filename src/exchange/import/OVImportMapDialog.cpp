/*
 * Lets the user pair source columns with target fields, preview records and choose how an import
 * treats existing records. Entry i of the options' field map belongs to source column i, so
 * ordering the map is what changes the pairing. Records flow from the translator through
 * ShowRecord into a cache and on to the list rows, while edits to the map pass through
 * RefreshList, which checks the entries again and redraws. A change to how the source is read goes
 * through ReRead, which empties the cache and applies the arrangement again. The dialog writes
 * straight into the manager's options, so OnCancel puts back a copy taken at opening.
 */
#include "exchange/import/OVImportMapDialog.h"

#include "basekit/Unicode.h"
#include "constants/SharedConstants.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/import/OVImportTargetTableAliasPopup.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

#include <algorithm>
#include <string>

using namespace Quarn;

namespace {

// Arrives in the high word of wParam when one of the pop-ups reports a new choice; OnCommand
// ignores their other notifications.
constexpr int kSelectionChanged = 1;
constexpr int kBusyCursor = 4;
// Upper limit for one previewed value, applied after the value has been cut at its first line
// break.
constexpr size_t kShownLength = 500;
// Texts of the arrangement and character-set menus.
constexpr int32_t kArrangementTexts = 2010;
// Text numbers run on from here in character-set order, so set 0 uses 2045 and set 9 uses 2054.
constexpr int32_t kCharacterSetTexts = 2045;
constexpr int32_t kCharacterSetCount = 10;
// A mask of two bits (0x400 and 0x008); a field with either one counts in OnOK.
constexpr uint32_t kAutoEnterOptions = 0x408;

unistring Number(int64_t value) {
    return unistring::FromUTF8(std::to_string(value));
}

// Gives null for other kinds of translator and for a null pointer, so callers can test the result
// alone.
OVImportOVTable_Explicit* NativeSource(OVImportTranslator* translator) {
    return dynamic_cast<OVImportOVTable_Explicit*>(translator);
}

// The character-set pop-up is offered for these file types alone; OnInitDialog hides it for
// others.
bool IsText(QuadChar type) {
    return type == OVTranslationData::FTCommaSep || type == OVTranslationData::FTTabSep ||
           type == OVTranslationData::FTMerge;
}

// The mapping images, drawn for the project: the field, import, skip,
// match, import into a field that takes nothing.
const XImageList* MappingImages() {
    // Built on first use and then shared by later dialogs. If an image fails to load, nothing is
    // kept, so the next call tries again.
    static std::unique_ptr<XImageList> made;
    if (made) return made.get();
    auto images = std::make_unique<XImageList>();
    // The order matters: GetItemImage finds the picture for an entry by adding 1 to its kind,
    // which steps over the field image at the front.
    for (uint32_t number : {1511u, 1531u, 1530u, 1532u, 1533u})
        if (!images->AddResourceImage(number)) return nullptr;
    made = std::move(images);
    return made.get();
}

} // namespace

// Works out which action is still possible and which error to report, without touching the dialog.
// For example, action 1 on a table with records, with edit but not create, becomes action 2 with
// error 205. An error of 0 means there is nothing to report.
ImportAccess ImportAccessRule(int32_t action, bool records, bool create, bool edit, bool noSource) {
    ImportAccess allowed{action, 0};
    if (!records) {
        // With no records there is nothing to update, so the action falls back to adding (1),
        // unless the source has no fixed columns. The edit right plays no part here.
        if (!create) allowed.error = 723;
        else if (!noSource) allowed.action = 1;
    } else if (!create) {
        if (edit) {
            allowed.error = 205;
            if (allowed.action == 1) allowed.action = 2;
        } else {
            allowed.error = 723;
        }
    } else if (!edit) {
        // Records may be added but not changed, so the action is forced to 1 whatever was asked
        // for.
        allowed.error = 725;
        allowed.action = 1;
    }
    return allowed;
}

// Record 0 stands for the row of field names; data records count from 1. A negative count means
// the total is not known yet, and text 1285 then takes the place of the number.
unistring ImportRecordLabel(int64_t record, int64_t count, bool firstRowNames) {
    if (record != 0) {
        unistring text = XGetResString(329, 1284);
        ReplaceParamToken(text, SharedConstants::kPlaceholderTexts[2], Number(record));
        ReplaceParamToken(text, SharedConstants::kPlaceholderTexts[3], count < 0 ? XGetResString(329, 1285) : Number(count));
        return text;
    }
    // For the names row, a count of 0 still gets a label if the first row holds names, while a
    // negative count leaves the label empty.
    return count > 0 || (count == 0 && firstRowNames) ? XGetResString(329, 1286) : unistring();
}

// ---- the rows -----------------------------------------------------------------------

OVImpUserFieldListData::OVImpUserFieldListData(OVImportOptions& options, OVImportMapDialog& dialog)
    : mOptions(options), mDialog(dialog) {}

// Column 1 is the value of the record on show and column 0 the field name. The map can be longer
// than the record, so rows past the last value come back empty, as do entries without a field.
unistring OVImpUserFieldListData::GetItemText(int32_t row, int32_t subItem) const {
    const std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    if (subItem == 1) return row >= 0 && size_t(row) < mValues.size() ? mValues[size_t(row)] : unistring();
    if (subItem != 0 || row < 0 || size_t(row) >= map.size() || map[size_t(row)].fieldKey == KUnknown) return {};
    DBFieldCatalog* fields = mOptions.GetFieldCatalog();
    return fields ? fields->GetMemberName(map[size_t(row)].fieldKey) : unistring();
}

int32_t OVImpUserFieldListData::GetItemImage(int32_t row, int32_t subItem) const {
    if (subItem == 0) return kFieldImage;
    if (subItem != 2) return -2;
    const std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    if (row < 0 || size_t(row) >= map.size()) return kSkipImage;
    const OVImportFieldMapEntry& entry = map[size_t(row)];
    // The warning image replaces the import image only; a skipped or matched entry keeps its own
    // image even if the field cannot take data.
    if (entry.kind == OVImportFieldMapEntry::kImport && entry.cannotTakeData) return kCannotTakeImage;
    return entry.kind + 1;
}

// Swaps the two entries instead of shifting those between them: moving row 0 to row 2 in A, B, C
// gives C, B, A. The kind travels with its field, while the source columns stay where they are.
bool OVImpUserFieldListData::MoveItem(int32_t from, int32_t to) {
    std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    if (from < 0 || to < 0 || size_t(from) >= map.size() || size_t(to) >= map.size() || from == to) return false;
    std::swap(map[size_t(from)], map[size_t(to)]);
    mDialog.MappingChangedByHand();
    return true;
}

// ---- the dialog ---------------------------------------------------------------------

OVImportMapDialog::OVImportMapDialog(OVImportManagerUI& manager, bool definition)
    : COVDialog(kTemplate), mManager(manager), mOptions(manager.GetOptions()), mTranslator(manager.GetTranslator()),
      mOpening(manager.GetOptions()), mDefinition(definition) {
    // A missing translator is tolerated here because OnInitDialog then closes the dialog. The
    // first-row answer lives in the translator, not in the options, so it has to be remembered
    // separately for OnCancel.
    if (mTranslator) {
        mOpeningFirstRowIsData = mTranslator->FirstRowIsData();
        mTranslator->SetMappingDialogUp(true);
    }
}

// Runs however the dialog ended, so the translator's flag is withdrawn in each case. The manager
// and the translator must outlive the dialog.
OVImportMapDialog::~OVImportMapDialog() {
    if (mTranslator) mTranslator->SetMappingDialogUp(false);
    // A table made for the pop-up but not kept goes with the dialog.
    if (DBSchema* schema = mManager.GetSchema(); schema && schema->IsOpen()) (void)schema->Abort();
}

// Rebuilt whenever the source is read again or the mapping is changed by hand, since both can
// change which commands are available.
void OVImportMapDialog::BuildArrangementMenu() {
    XMenu menu(10010);
    for (int32_t item = 1; item <= kCustomOrder; ++item)
        menu.AppendItem(UINT(item), XGetResString(329, kArrangementTexts + item));
    menu.EnableCommand(kByNames, mDefinition || (mTranslator && mTranslator->HasHeaderNames()));
    menu.EnableCommand(kCustomOrder, !mCustomOrder.empty());
    // Header names can vanish, for instance when the first row is declared to be data. The choice
    // then drops to the last order before the pop-up is filled, and ReRead, which calls this
    // first, applies the corrected arrangement.
    if (mArrangement == kByNames && !menu.IsCommandEnabled(kByNames)) mArrangement = kLastOrder;
    mArrangePopup->SetItems(0, mArrangement, menu);
}

// Menu commands count from 1 and character sets from 0, hence the + 1 here and the - 1 in
// OnCommand.
void OVImportMapDialog::BuildCharacterSetMenu() {
    XMenu menu(45);
    for (int32_t set = 0; set < kCharacterSetCount; ++set)
        menu.AppendItem(UINT(set + 1), XGetResString(329, kCharacterSetTexts + set));
    // A Unicode set is read by its signature only.
    const bool signature = mTranslator && OVTranslationManager::CheckForUnicodeHeader(mTranslator->GetSourceFile(), 0) != 0;
    if (!signature) {
        menu.EnableCommand(OVCharacterSet::kUTF16LE + 1, false);
        menu.EnableCommand(OVCharacterSet::kUTF16BE + 1, false);
    }
    mCharSetPopup->SetItems(kCharSetLabel, mOptions.GetCharacterSet() + 1, menu);
    // A signature settles the character set, so the user is left no choice.
    EnableCtl(kCharSetPopup, !signature);
    EnableCtl(kCharSetLabel, !signature);
}

BOOL OVImportMapDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    EnableCtl(kHidden, false);
    ShowCtl(kHidden, false);
    // The list control is given a pointer to the row data, so the data must be made first and must
    // stay alive as long as the control is in use.
    mListData = std::make_unique<OVImpUserFieldListData>(mOptions, *this);
    mListCtrl = std::make_unique<CWinListCtrl>(mListData.get());
    mListCtrl->SetImageList(MappingImages());
    mListCtrl->SetColumnWidths({0, 20, 200});
    auto* targetCtl = AttachPopupCtl(*this, kTargetPopup);
    auto* sourceCtl = AttachPopupCtl(*this, kSourceTablePopup);
    mArrangePopup = AttachPopupCtl(*this, kArrangePopup);
    mCharSetPopup = AttachPopupCtl(*this, kCharSetPopup);
    // The code below uses these pop-ups and the translator without further tests, so the dialog
    // ends here if one of them is missing.
    if (!mTranslator || !targetCtl || !sourceCtl || !mArrangePopup || !mCharSetPopup ||
        !AttachListCtrl(*this, kList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return result;
    }
    // Saved before matching by name reorders the map; otherwise the "last order" choice could not
    // bring back the mapping the dialog opened with.
    mLastOrder = mOptions.GetFieldMap();
    if (mOptions.HasFlag(OVImportOptions::kMatchNames)) {
        mArrangement = kByNames;
        (void)mManager.ReorderByNameMatching();
    } else {
        mArrangement = kLastOrder;
    }
    BuildArrangementMenu();
    // Character set: text sources only; a signature decides for itself.
    const QuadChar type = mTranslator->GetFileType();
    if (IsText(type)) {
        // A signature overrides the stored set. Without one, a stored UTF-16 choice falls back to
        // UTF-8, because the menu disables both UTF-16 commands in that case.
        const int32_t header = OVTranslationManager::CheckForUnicodeHeader(mTranslator->GetSourceFile(), 0);
        if (header != 0) mOptions.SetCharacterSet(OVCharacterSet::FromUnicodeHeader(header));
        else if (mOptions.GetCharacterSet() == OVCharacterSet::kUTF16LE || mOptions.GetCharacterSet() == OVCharacterSet::kUTF16BE)
            mOptions.SetCharacterSet(OVCharacterSet::kUTF8);
        ApplyCharacterSet(mOptions.GetCharacterSet());
        BuildCharacterSetMenu();
    } else {
        ShowCtl(kCharSetPopup, false);
        ShowCtl(kCharSetLabel, false);
    }
    ShowCtl(kSourceName, true);
    ShowCtl(kSourceTablePopup, false);
    mSourcePopup = std::make_unique<OVTableAliasPopup>(*sourceCtl);
    FillSourceTables();
    // The box must be set before ChooseAction, which reads it back and writes the flag from it.
    CheckDlgButton(kAddRemaining, mOptions.HasFlag(OVImportOptions::kAddRemaining));
    const int32_t action = mOptions.GetAction();
    ChooseAction(action == OVImportOptions::kUpdateExisting ? 2 : action == OVImportOptions::kUpdateMatching ? 3 : 1);
    CheckDlgButton(kFirstRowNames, !mTranslator->FirstRowIsData());
    EnableCtl(kFirstRowNames, type != OVTranslationData::FTNone && mTranslator->AllowsFirstRowQuestion());
    mTargetPopup = std::make_unique<OVImportTargetTableAliasPopup>(*targetCtl);
    mTargetPopup->Setup(mManager, mDefinition);
    // With a new table preselected, the options still point to another table key, so they are
    // moved to the new one and the map is built for its fields.
    if (mTargetPopup->IsNewTableSelected()) {
        mOptions.SetTableAliasKey(mTargetPopup->GetNewTableKey());
        mOptions.SetOrderChanged(true);
        TargetChange(mTargetPopup->GetNewTableKey());
    }
    ApplyAccessRules();
    SetCtlText(kSourceName, mTranslator->GetDataSourceName());
    if (mDefinition) SetCtlText(IDOK, XGetResString(129, 551));
    (void)mTranslator->RestartData();
    ShowRecord(0);
    // Matching by name has already been done above, so only the other arrangements are applied
    // here.
    if (mArrangement != kByNames) ApplyArrangement(mArrangement);
    UpdateOK();
    GotoDlgCtrl(kList);
    // FALSE tells Windows to leave the focus where it was just put, on the list.
    return FALSE;
}

bool OVImportMapDialog::TargetHasFields() const {
    DBFieldCatalog* fields = mOptions.GetFieldCatalog();
    return fields && fields->GetOrderCount(KList) > 0;
}

// OK needs at least one field in the target, or, in definition mode, a new table as the target.
void OVImportMapDialog::UpdateOK() {
    EnableCtl(IDOK, TargetHasFields() || (mDefinition && mTargetPopup && mTargetPopup->IsNewTableSelected()));
}

// Changes the translator first and the options only after the file was read successfully. On
// failure the old set is restored, the file is read again, and the pop-up returns to the options'
// value, which is still the earlier one.
void OVImportMapDialog::ApplyCharacterSet(int32_t characterSet) {
    if (characterSet == mTranslator->GetCharacterSet()) {
        mOptions.SetCharacterSet(characterSet);
        return;
    }
    const int32_t old = mTranslator->GetCharacterSet();
    mTranslator->SetCharacterSet(characterSet);
    if (DBError error = ReRead(); error.IsError()) {
        mTranslator->SetCharacterSet(old);
        (void)ReRead();
        ReportError(error);
        if (mCharSetPopup) mCharSetPopup->SetSelectedItem(mOptions.GetCharacterSet() + 1);
        return;
    }
    mOptions.SetCharacterSet(characterSet);
}

// Starts the source over after a change in how it is read. If the restart fails, the translator's
// error is cleared and returned, and the dialog's record, cache and menus stay as they were.
DBError OVImportMapDialog::ReRead() {
    if (DBError error = mTranslator->RestartFile(true); error.IsError()) {
        mTranslator->ClearError();
        return error;
    }
    if (mArrangePopup) BuildArrangementMenu();
    mRecord = 0;
    // The cached values were split and decoded under the earlier settings, so they cannot be used
    // again; the end mark goes with them.
    mCache.clear();
    mReadToEnd = false;
    if (mTargetPopup) mTargetPopup->RefreshNewTable();
    // The source's columns may differ now, so a new table needs its map built afresh before the
    // arrangement is applied below.
    if (mTargetPopup && mTargetPopup->IsNewTableSelected()) TargetChange(mTargetPopup->GetNewTableKey());
    ApplyArrangement(mArrangement);
    ShowRecord(0);
    return DBError();
}

// The translator is read forward only, so records are kept in the cache to allow stepping back.
// Asking for record 6 with five cached reads one more, while asking for record 3 reads nothing.
// The cursor pushed here must be popped again, so do not add an early return.
void OVImportMapDialog::ShowRecord(int64_t record) {
    PushCursor(kBusyCursor);
    // If the first row is data there is no names row to show, so 0 is raised to 1.
    if (record == 0 && mTranslator->FirstRowIsData()) record = 1;
    DelimitedRow row;
    while (int64_t(mCache.size()) < record && !mReadToEnd) {
        const OVImportTranslator::Next next = mTranslator->GetNextRecord(row);
        if (next == OVImportTranslator::Next::kEnd) {
            mReadToEnd = true;
            break;
        }
        // A row that is not a proper record is cached as an empty one, which keeps cache position
        // and record number in step. For the others only the first repetition of each value is
        // kept.
        std::vector<unistring> values;
        if (next == OVImportTranslator::Next::kRecord)
            for (const std::vector<unistring>& value : row.values)
                values.push_back(value.empty() ? unistring() : value.front());
        mCache.push_back(std::move(values));
    }
    // A request past the end leaves the current record in place. The label is still updated,
    // because the exact count has just become known.
    if (record <= int64_t(mCache.size())) {
        mRecord = record;
        std::vector<unistring>& shown = mListData->GetValues();
        shown.clear();
        const std::vector<unistring>& source =
            record == 0 ? mTranslator->GetHeaderNames() : mCache[size_t(record - 1)];
        // Each value is copied, so cutting it for display leaves the cached record whole.
        for (unistring value : source) {
            const size_t cr = value.find_first_of(u"\r\n");
            if (cr != unistring::npos) value.resize(cr);
            if (value.size() > kShownLength) value.resize(kShownLength);
            shown.push_back(value);
        }
    }
    mListData->NotifyDependents(XListDataNotification::kReloaded);
    UpdateRecordLabel();
    PopCursor();
}

void OVImportMapDialog::UpdateRecordLabel() {
    // Once the end has been reached, the cache size is the true count; until then the translator's
    // figure is used, which may be negative for unknown.
    const int64_t count = mReadToEnd ? int64_t(mCache.size()) : mTranslator->GetRecordCount();
    const bool freeColumns = mTranslator->GetFileType() == OVTranslationData::FTNone || mTranslator->HasFreeColumns();
    SetCtlText(kRecordLabel, freeColumns ? unistring() : ImportRecordLabel(mRecord, count, !mTranslator->FirstRowIsData()));
    const bool previous = mTranslator->FirstRowIsData() ? mRecord > 1 : mRecord > 0;
    // With an unknown count the button stays enabled, and reading on finds the end.
    const bool next = !freeColumns && (count < 0 || mRecord < count);
    for (int item : {kPrevious, kPrevious2})
        EnableCtl(item, previous);
    for (int item : {kNext, kNext2})
        EnableCtl(item, next);
}

// Brings the map into line with the current source and action, then redraws. With beyondColumns
// set, imports that have no source column are switched off: with 5 columns, entries 5 and up
// become "do not import".
void OVImportMapDialog::RefreshList(bool beyondColumns) {
    const int32_t columns = mTranslator->GetColumnCount();
    mOptions.SetColumnCount(columns);
    std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    for (size_t i = 0; i < map.size(); ++i) {
        OVImportFieldMapEntry& entry = map[i];
        entry.cannotTakeData = mOptions.FieldCannotTakeData(entry.fieldKey);
        // Matching exists only under action 3. When another action is chosen, a match entry
        // returns to its field's default, or to no import if it has no column.
        if (mAction != 3 && entry.kind == OVImportFieldMapEntry::kMatch)
            entry.kind = int32_t(i) < columns ? mOptions.GetDefaultMapping(entry.fieldKey) : OVImportFieldMapEntry::kDoNotImport;
        if (beyondColumns && entry.kind == OVImportFieldMapEntry::kImport && int32_t(i) >= columns)
            entry.kind = OVImportFieldMapEntry::kDoNotImport;
    }
    mListData->SetItemCount(int32_t(map.size()));
    mListData->NotifyDependents(XListDataNotification::kReloaded);
}

// A click moves a row to its next kind. Under action 3 the round is skip, import, match, skip;
// otherwise it switches between skip and import. Rows past the last source column do not react
// unless the columns are free.
void OVImportMapDialog::ClickRow(int32_t row) {
    std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    const bool free = mTranslator->GetFileType() == OVTranslationData::FTNone || mTranslator->HasFreeColumns();
    auto reachable = [&](int32_t i) {
        return i >= 0 && size_t(i) < map.size() && (i < mTranslator->GetColumnCount() || free);
    };
    if (!reachable(row)) return;
    auto nextKind = [&](int32_t i) {
        const OVImportFieldMapEntry& entry = map[size_t(i)];
        if (entry.kind == OVImportFieldMapEntry::kDoNotImport) return int32_t(OVImportFieldMapEntry::kImport);
        if (entry.kind == OVImportFieldMapEntry::kMatch || mAction != 3) return int32_t(OVImportFieldMapEntry::kDoNotImport);
        // Containers and global fields cannot be matched on, so their round goes from import
        // straight back to skip.
        DBFieldCatalog* fields = mOptions.GetFieldCatalog();
        const bool container = mTranslator->GetColumnDataType(i) == DBField::kDataContainer ||
                               (fields && fields->MemberExists(entry.fieldKey) &&
                                (DBField(*fields, entry.fieldKey).GetDataType() == DBField::kDataContainer ||
                                 DBField(*fields, entry.fieldKey).HasAnyOfOptions(DBField::kOptionGlobal)));
        return int32_t(container ? OVImportFieldMapEntry::kDoNotImport : OVImportFieldMapEntry::kMatch);
    };
    if (mListCtrl->IsItemSelected(row)) {
        // One of several selected rows: the first one changes and the others follow.
        const int32_t first = mListCtrl->GetNextSelection(-1);
        // The kind is worked out once, from the first selected row, so a mixed selection ends up
        // uniform.
        const int32_t kind = nextKind(first);
        for (int32_t i = first; i >= 0; i = mListCtrl->GetNextSelection(i))
            if (reachable(i)) map[size_t(i)].kind = kind;
    } else {
        map[size_t(row)].kind = nextKind(row);
    }
    MappingChangedByHand();
}

void OVImportMapDialog::MappingChangedByHand() {
    // Stored before the menu is rebuilt, because the custom command is enabled only if this order
    // is not empty. It is stored again at the end, since RefreshList may have changed entries.
    mCustomOrder = mOptions.GetFieldMap();
    if (mArrangePopup) {
        if (mArrangement != kCustomOrder) mArrangement = kCustomOrder;
        BuildArrangementMenu();
    }
    RefreshList(false);
    mCustomOrder = mOptions.GetFieldMap();
}

// Button is 1 to 3: add, update existing, update matching. Choosing the current one again only
// copies the add-remaining box into the options, which OnCommand and TakeUserChoices rely on.
void OVImportMapDialog::ChooseAction(int32_t button) {
    const bool boxChecked = IsDlgButtonChecked(kAddRemaining) != 0;
    if (button == mAction) {
        mOptions.SetFlag(OVImportOptions::kAddRemaining, button != 1 && boxChecked);
        return;
    }
    mAction = button;
    // The three buttons must have consecutive control numbers in this order; OnCommand turns a
    // control number back into an action the same way.
    for (int32_t b = 1; b <= 3; ++b)
        CheckDlgButton(kAddButton + b - 1, b == button);
    mOptions.SetAction(button == 2 ? OVImportOptions::kUpdateExisting
                       : button == 3 ? OVImportOptions::kUpdateMatching
                                     : OVImportOptions::kAddRecords);
    const bool canCreate = !mManager.GetTargetFile().IsReadOnly();
    EnableCtl(kAddRemaining, button != 1 && canCreate);
    EnableCtl(kMatchOnly1, button == 3);
    EnableCtl(kMatchOnly2, button == 3);
    // For action 1 the flag is off although the box keeps its tick, so going back to an update
    // action turns the flag on again.
    mOptions.SetFlag(OVImportOptions::kAddRemaining, button != 1 && boxChecked);
    if (mListData) RefreshList(false);
}

void OVImportMapDialog::ApplyAccessRules() {
    OVFileUser& file = mManager.GetTargetFile();
    const KTSerialKey<9> alias = mOptions.GetTableAliasKey();
    bool records = false;
    if (mOptions.GetFieldCatalog()) {
        RefCountedObjPtr<DBRowSet> all;
        // A failed search counts as an empty table, as does a target without a field catalog.
        records = !file.FindAll(alias, all).IsError() && all && all->GetRowCount() > 0;
    }
    const DataEntryView& window = mManager.GetWindowModel();
    const bool modify = !file.IsReadOnly() && file.GetLayoutAccess(window.GetLayoutKey()).records == kModifyAccess;
    // One access level covers creating and editing records here.
    const bool create = modify;
    const bool edit = modify;
    const bool noSource = mTranslator->GetFileType() == OVTranslationData::FTNone || mTranslator->HasFreeColumns();
    EnableCtl(kAddButton, create);
    EnableCtl(kUpdateButton, noSource || (edit && records));
    EnableCtl(kMatchButton, noSource || (edit && records));
    EnableCtl(kAddRemaining, create && mAction != 1);
    EnableCtl(IDOK, create || edit);
    const ImportAccess allowed = ImportAccessRule(mAction, records, create, edit, noSource);
    // The corrected action goes through ChooseAction so that the buttons, options and list follow
    // it.
    ChooseAction(allowed.action);
    if (allowed.error != 0) ReportError(DBError(allowed.error));
}

void OVImportMapDialog::ApplyArrangement(int32_t arrangement) {
    mArrangement = arrangement;
    switch (arrangement) {
    case kByNames: (void)mManager.ReorderByNameMatching(); break;
    // An empty saved order does not wipe out a map that has entries.
    case kLastOrder: if (!mLastOrder.empty() || mOptions.GetFieldMap().empty()) mOptions.GetFieldMap() = mLastOrder; break;
    // These three share one call, which expects the menu command less 2.
    case kCreationOrder: case kByName: case kByType: mOptions.RebuildOrder(arrangement - 2); break;
    case kCustomOrder: mOptions.GetFieldMap() = mCustomOrder; break;
    default: break;
    }
    if (mArrangePopup) mArrangePopup->SetSelectedItem(mArrangement);
    RefreshList(false);
}

void OVImportMapDialog::SetFirstRowNames(bool names) {
    if (!mTranslator->AllowsFirstRowQuestion()) return;
    CheckDlgButton(kFirstRowNames, names);
    // The box asks whether the row holds names and the translator whether it is data, hence the
    // negation. The change shifts record numbering by one, so the file has to be read again.
    mTranslator->SetFirstRowIsData(!names);
    if (DBError error = ReRead(); error.IsError()) ReportError(error);
    SetDefaultButton(IDOK);
}

// The options must switch tables first, because the access rules and the rebuilt order below work
// on the table set there.
void OVImportMapDialog::TargetChange(const KTAbstractKey& key) {
    mOptions.SetTable(key, true);
    if (key == KUnknown) mOptions.GetFieldMap().clear();
    ApplyAccessRules();
    if (mTargetPopup && mTargetPopup->IsNewTableSelected()) {
        mOptions.RebuildOrder(1);
        RefreshList(false);
    }
    // Both saved orders hold fields of the previous table, so they are replaced by the new map.
    // For the same reason a custom arrangement becomes the last order below.
    mLastOrder = mOptions.GetFieldMap();
    mCustomOrder = mOptions.GetFieldMap();
    ApplyArrangement(mArrangement == kCustomOrder || mArrangement == kLastOrder ? kLastOrder : mArrangement);
    UpdateOK();
}

void OVImportMapDialog::FillSourceTables() {
    OVImportOVTable_Explicit* native = NativeSource(mTranslator);
    DBFileUser* source = native ? native->GetSourceFileUser() : nullptr;
    // With fewer than two tables there is nothing to choose, and the plain source name stays
    // visible.
    if (!source || source->GetTableAliasCatalog().GetOrder(KList).size() < 2) return;
    ShowCtl(kSourceName, false);
    ShowCtl(kSourceTablePopup, true);
    if (const CWnd* popup = GetDlgItem(kSourceTablePopup); !popup || !::IsWindowEnabled(popup->m_hWnd)) return;
    mSourcePopup->SetCatalog(source->GetTableAliasCatalog());
    mSourcePopup->SelectKey(native->GetTableKey());
}

void OVImportMapDialog::OnSourceTableChange() {
    OVImportOVTable_Explicit* native = NativeSource(mTranslator);
    if (!native || !mSourcePopup) return;
    mSourcePopup->UpdateSelectedTableAlias();
    KTSerialKey<9> key(KUnknown);
    // Picking the current table again does nothing, so the mapping made so far survives.
    if (!mSourcePopup->GetSelectedKey(key) || key == native->GetTableKey()) return;
    ResetSourceFields(key);
}

void OVImportMapDialog::ResetSourceFields(const KTAbstractKey& tableAliasKey) {
    // The caller has already checked that the source is of this kind; the pointer is used here
    // without a test.
    OVImportOVTable_Explicit* native = NativeSource(mTranslator);
    if (DBError error = native->ResetFieldList(tableAliasKey); error.IsError()) {
        ReportError(error);
        mSourcePopup->SelectKey(native->GetTableKey());
        return;
    }
    // The other table's fields, matched to the target's by name.
    (void)mManager.ReorderByNameMatching();
    mLastOrder = mOptions.GetFieldMap();
    // A custom order was made for the other table's columns. This must change before ReRead, which
    // applies the arrangement in force.
    if (mArrangement == kCustomOrder) mArrangement = kLastOrder;
    if (DBError error = ReRead(); error.IsError()) ReportError(error);
    // The other table may have fewer columns, so imports beyond its last one are switched off.
    RefreshList(true);
}

void OVImportMapDialog::OnTargetChange() {
    const bool rebuilt = mTargetPopup->OnSelectionChange();
    KTSerialKey<9> key(KUnknown);
    (void)mTargetPopup->GetSelectedKey(key);
    // A rebuilt pop-up forces the change through even if the key is the same, since the table
    // behind it may differ.
    if (!rebuilt && key == mOptions.GetTableAliasKey()) return;
    TargetChange(key);
}

void OVImportMapDialog::TakeUserChoices() {
    const bool names = IsDlgButtonChecked(kFirstRowNames) != 0;
    // Names and data are opposites, so equal values mean that box and translator disagree. A
    // ticked box with a first row still read as data, for example, is applied here.
    if (names == mTranslator->FirstRowIsData()) SetFirstRowNames(names);
    for (int32_t b = 1; b <= 3; ++b)
        if (IsDlgButtonChecked(kAddButton + b - 1) && b != mAction) ChooseAction(b);
    ChooseAction(mAction);
}

BOOL OVImportMapDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kNext:
    case kNext2:
        // No upper check is needed, since ShowRecord stays on the current record when the source
        // has ended.
        ShowRecord(mRecord + 1);
        return TRUE;
    case kPrevious:
    case kPrevious2:
        if (mRecord > 0) ShowRecord(mRecord - 1);
        return TRUE;
    case kAddButton:
    case kUpdateButton:
    case kMatchButton:
        if (code == BN_CLICKED) ChooseAction(id - kAddButton + 1);
        return TRUE;
    case kAddRemaining:
        ChooseAction(mAction);
        return TRUE;
    case kFirstRowNames:
        if (code == BN_CLICKED) SetFirstRowNames(IsDlgButtonChecked(kFirstRowNames) != 0);
        return TRUE;
    case kArrangePopup:
        if (code == kSelectionChanged) ApplyArrangement(mArrangePopup->GetSelectedItem());
        return TRUE;
    case kCharSetPopup:
        if (code == kSelectionChanged) ApplyCharacterSet(mCharSetPopup->GetSelectedItem() - 1);
        return TRUE;
    case kTargetPopup:
        if (code == kSelectionChanged) OnTargetChange();
        return TRUE;
    case kSourceTablePopup:
        if (code == kSelectionChanged) OnSourceTableChange();
        return TRUE;
    default:
        break;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void OVImportMapDialog::OnOK() {
    TakeUserChoices();
    // Taking over the choices can read the source again and change the target's state, so the
    // button is tested afterwards.
    if (const CWnd* ok = GetDlgItem(IDOK); ok && !::IsWindowEnabled(ok->m_hWnd)) return;
    DBFieldCatalog* fields = mOptions.GetFieldCatalog();
    const bool newTable = mTargetPopup && mTargetPopup->IsNewTableSelected();
    // A table is never imported into itself.
    if (OVImportOVTable_Explicit* native = NativeSource(mTranslator);
        native && native->GetSourceFileUser() == &mManager.GetTargetFile() && !newTable) {
        // Two table keys can stand for the same base table, so the base tables are compared and
        // not the keys. Both keys are tested for existence before they are looked up.
        DBTableAliasCatalog& occurrences = mManager.GetTargetFile().GetTableAliasCatalog();
        if (occurrences.MemberExists(native->GetTableKey()) && occurrences.MemberExists(mOptions.GetTableAliasKey()) &&
            occurrences.GetBaseTableKey(native->GetTableKey()) == occurrences.GetBaseTableKey(mOptions.GetTableAliasKey())) {
            ReportError(DBError(733));
            return;
        }
    }
    const bool adding = mAction == 1 || mOptions.HasFlag(OVImportOptions::kAddRemaining);
    bool autoEnter = false;
    bool repetitions = false;
    bool imported = false;
    bool matched = false;
    const std::vector<OVImportFieldMapEntry>& map = mOptions.GetFieldMap();
    for (size_t i = 0; i < map.size() && fields; ++i) {
        const OVImportFieldMapEntry& entry = map[i];
        // Entries without a field, or whose field is no longer in the catalog, count for nothing
        // below.
        if (entry.fieldKey == KUnknown || !fields->MemberExists(entry.fieldKey)) continue;
        const DBField field(*fields, entry.fieldKey);
        // Fields whose values are entered for them say whether they still are.
        if (entry.kind != OVImportFieldMapEntry::kDoNotImport && field.HasAnyOfOptions(kAutoEnterOptions))
            autoEnter = true;
        if (entry.kind == OVImportFieldMapEntry::kImport && !entry.cannotTakeData) {
            imported = true;
            // The question about repetitions matters only if records are added and both the column
            // and the field hold more than one.
            if (adding && mTranslator->GetRepetitionCount(int32_t(i)) > 1 && field.GetMaxRepetitions() > 1)
                repetitions = true;
        }
        if (entry.kind == OVImportFieldMapEntry::kMatch) matched = true;
    }
    int32_t error = 0;
    // A new table may go ahead with nothing marked for import; an existing one may not. Action 3
    // also needs at least one match field.
    if (!imported && !newTable) error = 409;
    else if (mAction == 3 && !matched) error = 2020;
    if (error != 0) {
        ReportError(DBError(error));
        return;
    }
    // Read back by OnInitDialog, so the next opening starts with matching by name if it was in use
    // now.
    mOptions.SetFlag(OVImportOptions::kMatchNames, mArrangement == kByNames);
    if (autoEnter || repetitions) {
        CImportOptionsDlog options(mOptions, autoEnter, repetitions, false);
        // Cancelling the options leaves this dialog open with its mapping intact.
        if (options.DoModal() != IDOK) return;
    } else {
        // The question was not put, so answers left from an earlier import must not apply.
        mOptions.SetFlag(OVImportOptions::kSplitRepetitions | OVImportOptions::kAutoEnter |
                             OVImportOptions::kContainerReference,
                         false);
    }
    // Replaces the temporary table's key before the schema change that holds the table is dropped
    // on the next line.
    if (newTable) mOptions.SetTableAliasKey(OVImportOptions::KNewTable);
    if (DBSchema* schema = mManager.GetSchema(); schema && schema->IsOpen()) (void)schema->Abort();
    EndDialog(IDOK);
}

void OVImportMapDialog::OnCancel() {
    // Cancel leaves the options and the source as they were when the dialog opened.
    mOptions = mOpening;
    // The file is read again only if the first-row answer was changed.
    if (mTranslator && mTranslator->FirstRowIsData() != mOpeningFirstRowIsData) {
        mTranslator->SetFirstRowIsData(mOpeningFirstRowIsData);
        (void)mTranslator->RestartFile(true);
    }
    EndDialog(IDCANCEL);
}
