/*
 * Lets the user choose an export's fields, their order, the character set and the fields that
 * summaries are grouped by, then writes the choice back to the export options. The dialog owns the
 * list models, and the picker moves fields from the source list to the export order, asking the
 * dialog for access rights and for the groups that count. OnInitDialog() fills the models from the
 * options, DoDataExchange() reads the controls on OK, and StoreResult() copies everything back
 * once DoModal() has returned IDOK. In definition mode the group-by list is edited freely;
 * otherwise it mirrors the sort order of the window's found set.
 */
#include "exchange/export/CExportMapDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XListData.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <algorithm>

using namespace Quarn;

namespace {

constexpr int32_t kContainerNamesOnlyText = 1978;
constexpr int kOrderNoteTemplate = 10000;
constexpr int kOrderNoteKind = 1;
// This and the next two are error numbers wrapped in a DBError: a move that met a field without
// access, OK pressed with an empty export order, and a field refused as a group.
constexpr int32_t kNoFieldAccess = 200;
constexpr int32_t kEmptyExportOrder = 410;
constexpr int32_t kNotAGroupField = 2039;

// A default-built key stands for no field at all, so a spec that carries one names nothing.
bool IsNull(const DBFieldSpec& fieldRef) {
    return fieldRef.GetFieldKey() == KTSerialKey<9>();
}

// The field's kinds; false when the occurrence or the field is gone.
bool FieldTypes(DBFileUser& file, const DBFieldSpec& fieldRef, int32_t& fieldType, int32_t& dataType) {
    // On false the two out values stay untouched, so callers must test the result before they use
    // them. The membership test has to come before the DBField is built from the same key.
    DBFieldCatalog* fields = fieldRef.GetFieldCatalog(file);
    if (!fields || !fields->MemberExists(fieldRef.GetFieldKey())) return false;
    const DBField field(*fields, fieldRef.GetFieldKey());
    fieldType = field.GetFieldType();
    dataType = field.GetDataType();
    return true;
}

// The one row list 112 shows for a found set that is not sorted.
class MessageListData : public XListDataSpec {
public:
    // The text sits on row 0 alone, which matches the single row FillGroupByList() sets for this
    // model.
    Quarn::unistring GetItemText(int32_t row, int32_t) const override {
        return row == 0 ? XGetResString(329, 1274) : Quarn::unistring();
    }
    bool IsItemEnabled(int32_t) const override { return false; }
};

} // namespace

// ---- the picker -------------------------------------------------------------------

CExpFieldListPicker::CExpFieldListPicker(CExportMapDialog& dialog, OVFileUser& fileUser, QuadChar type,
                                         OVUserFieldListData* groupBy)
    : CFieldListPicker(dialog, fileUser, {kTablePopup, kSourceList, kOrderList, kMove, kClear, kMoveAll}),
      mExportDialog(dialog), mType(type), mGroupBy(groupBy) {}

CExpFieldListPicker::~CExpFieldListPicker() = default;

bool CExpFieldListPicker::InitPicker(const KTAbstractKey& tableAliasKey, OVFieldListData& source,
                                     OVFieldListDataBySummary& order, OVUserFieldListData* layoutFields,
                                     OVLayout* layout) {
    // Borrowed from the dialog, which owns the model. It is kept under its own type because rows
    // here are pairs of a field and the field it is summarised by.
    mOrder = &order;
    return CFieldListPicker::InitPicker(tableAliasKey, tableAliasKey, source, order, layoutFields, layout, false);
}

// Only missing access refuses a field; a container passes after its note. The two flags hold each
// message to one showing until Moved() resets them, so a Move All over three containers raises a
// single alert.
bool CExpFieldListPicker::Allowed(const DBFieldSpec& fieldRef, int32_t dataType) {
    // A file of another format holds no pictures or files: a container's
    // column takes its file's name, and the user hears so once a move.
    if (dataType == DBField::kDataContainer && !(mType == OVTranslationData::FTOVPro) && !definitionMode) {
        if (!mContainerReported) {
            SetAlertMessageWithParam(329, kContainerNamesOnlyText, fieldRef.GetName(mFileUser));
            (void)COVAlert::Show(kOrderNoteTemplate, kOrderNoteKind);
        }
        mContainerReported = true;
    }
    if (mExportDialog.GetFieldAccess(fieldRef) == kNoAccess) {
        if (!mAccessReported) ReportError(DBError(kNoFieldAccess));
        mAccessReported = true;
        return false;
    }
    return true;
}

void CExpFieldListPicker::AddField(const DBFieldSpec& fieldRef) {
    int32_t fieldType = 0;
    int32_t dataType = 0;
    if (!FieldTypes(mFileUser, fieldRef, fieldType, dataType)) return;
    // A summary field gets one row for the whole export and one for each group that counts. With
    // two groups ticked and nothing present, one move adds three rows; a second move adds none,
    // and a move after ticking a third group adds just that group's row.
    if (fieldType == DBField::kFieldTypeSummary) {
        if (mOrder->FindItem(fieldRef, {}) < 0) mOrder->InsertItem(mOrder->GetItemCount(), fieldRef, {});
        for (const DBFieldSpec& group : mExportDialog.CountingGroups())
            if (mOrder->FindItem(fieldRef, group) < 0) mOrder->InsertItem(mOrder->GetItemCount(), fieldRef, group);
        return;
    }
    // The duplicate test comes first, so a field already in the order is passed over without
    // raising a message from Allowed().
    if (mOrder->FindItem(fieldRef, {}) >= 0 || !Allowed(fieldRef, dataType)) return;
    mOrder->InsertItem(mOrder->GetItemCount(), fieldRef, {});
}

// New rows are appended, so those from rowsBefore on are the ones just added: with 4 rows before
// and 2 added, rows 4 and 5 are selected. If all were duplicates or refused, nothing is selected
// and mOrderHasFocus becomes false.
void CExpFieldListPicker::Moved(int32_t rowsBefore, bool all) {
    mContainerReported = mAccessReported = false;
    GetSourceCtrl().SelectNone();
    GetOrderCtrl().SelectNone();
    for (int32_t row = all ? 0 : rowsBefore; row < mOrder->GetItemCount(); ++row)
        GetOrderCtrl().SelectItem(row, true, true);
    mOrderHasFocus = GetOrderCtrl().GetSelectedCount() > 0;
}

void CExpFieldListPicker::OnClear() {
    // Remembered before the rows go, to put the selection back near the same place. Removing rows
    // 3 and 4 of five gives first = 3 and count = 3, so row 2 is selected. An emptied list keeps
    // no selection.
    const int32_t first = GetOrderCtrl().GetNextSelection(-1);
    if (first < 0) return;
    mOrder->RemoveSelected(GetOrderCtrl());
    GetOrderCtrl().SelectNone();
    if (const int32_t count = mOrder->GetItemCount(); count > 0) GetOrderCtrl().SelectItem(std::min(first, count - 1));
    mOrderHasFocus = GetOrderCtrl().GetSelectedCount() > 0;
    EnableButtons();
}

void CExpFieldListPicker::OnClearAll() {
    CFieldListPicker::OnClearAll();
    // With the order empty the shared button has to turn back into Move All, and its label and
    // action both follow this flag.
    mOrderHasFocus = false;
    EnableButtons();
}

void CExpFieldListPicker::ToggleList() {
    mDialog.SetCtlText(kMoveAll, XGetResString(329, mOrderHasFocus ? 1289 : 1287));
}

void CExpFieldListPicker::EnableButtons() {
    ToggleList();
    CFieldListPicker::EnableButtons();
    // Set after the base call so that this rule has the last word: the shared button needs rows in
    // the list it would act on, the order for Clear All and the source for Move All.
    mDialog.EnableCtl(kMoveAll, mOrderHasFocus ? mOrder->GetItemCount() > 0 : GetSourceCtrl().GetItemCount() > 0);
}

void CExpFieldListPicker::Update(const XAspect& aspect) {
    // The signature test is what makes the cast below valid; other notifications are ignored.
    if (aspect.GetSigniture() != XWndNotification::kSigniture) return;
    const auto& note = static_cast<const XWndNotification&>(aspect);
    switch (note.GetControlId()) {
    case kSourceList:
        // Selecting in one list clears the other, so the two never compete for the shared button.
        // A notification that arrives with nothing selected changes neither, which keeps the
        // SelectNone() calls made here from bouncing back and flipping mOrderHasFocus.
        if (GetSourceCtrl().GetSelectedCount() > 0) {
            GetOrderCtrl().SelectNone();
            mOrderHasFocus = false;
            // A click here while an order is stored leaves the group-by list.
            if (definitionMode) mExportDialog.GetGroupByCtrl().SelectNone();
        }
        break;
    case kOrderList:
        if (GetOrderCtrl().GetSelectedCount() > 0) {
            GetSourceCtrl().SelectNone();
            mOrderHasFocus = true;
        }
        break;
    case kMoveAll:
        // One button for both: Clear All while the export order has the selection.
        if (note.GetKind() != XWndNotification::kButtonClicked) break;
        if (mOrderHasFocus)
            OnClearAll();
        else
            OnMoveAll();
        break;
    default:
        // The pop-up, Move and Clear as every field picker has them.
        CFieldListPicker::Update(aspect);
        break;
    }
    EnableButtons();
    mExportDialog.UpdateButtons();
}

// ---- the dialog -------------------------------------------------------------------

CExportMapDialog::CExportMapDialog(OVWindowModel& window, OVExportOptions& options, QuadChar type, bool definition,
                                   const OVLayout* layout, bool picker)
    : COVDialog(kTemplate), mWindow(window), mOptions(options), mType(type), mLayout(layout),
      mDefinition(definition), mPickerFlag(picker) {
    // The occurrence comes from the layout the window shows, not from the layout parameter, which
    // OnInitDialog() uses for the list of layout fields. Without a shown layout the key keeps its
    // initial value.
    const OVLayout* shown = window.GetLayout();
    if (shown) mTableAliasKey = shown->GetTableAliasKey();
    OVFileUser& file = window.GetFileUser();
    mSourceData = std::make_unique<OVFieldListData>(nullptr, nullptr, false);
    mOrderData = std::make_unique<OVFieldListDataBySummary>(file, nullptr, mTableAliasKey);
    mGroupByData = std::make_unique<OVUserFieldListData>(file, nullptr, mTableAliasKey);
    mMessageData = std::make_unique<MessageListData>();
    // Built last because it takes a raw pointer to the group-by model, which must exist by now.
    mPicker = std::make_unique<CExpFieldListPicker>(*this, file, type, mGroupByData.get());
}

CExportMapDialog::~CExportMapDialog() = default;

// The entries are the dialog's own numbering: OnInitDialog() adds them to 703 for the menu text
// and to kFirstCharacterSetCommand for the command. A type with one entry is marked fixed, which
// disables the pop-up; types not named here are offered all ten.
CExportMapDialog::CharacterSets CExportMapDialog::CharacterSetsOf(QuadChar type) {
    using T = OVTranslationData;
    if (type == T::FTMerge) return {{0, 1, 2, 6, 7, 8, 9}, 0, 0, false};
    if (type == T::FTDBase) return {{1, 6}, 1, 1, false};
    if (type == T::FTOVPro || type == T::FTExcel2007Export) return {{3}, 3, 3, true};
    // Text files are UTF-8 unless chosen otherwise: it holds every character.
    if (type == T::FTTabSep || type == T::FTCommaSep) return {{0, 1, 2, 3, 4, 6, 7, 8, 9}, 4, 4, false};
    if (type == T::FTHTML) return {{0, 2, 4, 5, 6, 7, 8, 9}, 5, 0, false};
    if (type == T::FTXMLExport) return {{4}, 4, 4, true};
    return {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, false};
}

int32_t CExportMapDialog::GetSelectedCharacterSetEntry() const {
    // Pop-up positions count from 1, and 0 means no pop-up or no choice. For dBase, with entries 1
    // and 6, position 2 gives entry 6, while position 0 gives the default entry.
    const int32_t position = mCharacterSetPopup ? mCharacterSetPopup->GetSelectedItem() : 0;
    if (position < 1 || position > static_cast<int32_t>(mShownEntries.size())) return CharacterSetsOf(mType).defaultEntry;
    return mShownEntries[static_cast<size_t>(position - 1)];
}

int32_t CExportMapDialog::GetFieldAccess(const DBFieldSpec&) const {
    // Privilege sets here rule the records of a layout as a whole: the
    // window's layout says what its fields may show.
    const OVLayout* layout = mWindow.GetLayout();
    // The field itself plays no part, so within one window all fields get the same answer; a
    // window without a layout restricts nothing.
    return layout ? layout->GetLayoutDataAccess() : kModifyAccess;
}

int CExportMapDialog::DoModal() {
    const int result = COVDialog::DoModal();
    // The window is gone by now, so this relies on the list models, which are members and still
    // alive, and on the control values DoDataExchange() saved.
    if (result == IDOK) StoreResult();
    return result;
}

BOOL CExportMapDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    OVFileUser& file = mWindow.GetFileUser();
    if (mDefinition) {
        // Keeps Allowed() from showing the container note while an order is being defined.
        mPicker->definitionMode = true;
        // Fields gone since the order was stored, or out of reach, leave it;
        // containers too, but for a file that takes them.
        const bool containers = mType == OVTranslationData::FTNone || mType == OVTranslationData::FTOVPro;
        std::erase_if(mOptions.GetFields(), [&](const ExportField& pair) {
            int32_t fieldType = 0;
            int32_t dataType = 0;
            if (!FieldTypes(file, pair.field, fieldType, dataType)) return true;
            if (GetFieldAccess(pair.field) == kNoAccess) return true;
            return !containers && dataType == DBField::kDataContainer;
        });
    }

    // The character sets the type offers.
    const CharacterSets sets = CharacterSetsOf(mType);
    mMenu = std::make_unique<XMenu>(kCharacterSetMenu);
    mShownEntries = sets.entries;
    for (int32_t entry : sets.entries)
        mMenu->AppendItem(UINT(kFirstCharacterSetCommand + entry), XGetResString(129, 703 + entry));
    mCharacterSetPopup = AttachPopupCtl(*this, kCharacterSetPopup);
    // Turns an entry into its 1-based place in the pop-up, or 0 when the type does not offer it:
    // for dBase entry 6 is at 2 and entry 4 at 0.
    const auto position = [&](int32_t entry) {
        const auto it = std::ranges::find(mShownEntries, entry);
        return it == mShownEntries.end() ? 0 : static_cast<int32_t>(it - mShownEntries.begin()) + 1;
    };
    if (mCharacterSetPopup) mCharacterSetPopup->SetItems(kCharacterSetLabel, position(sets.defaultEntry), *mMenu);
    EnableCtl(kCharacterSetPopup, !sets.fixed);
    EnableCtl(kCharacterSetLabel, !sets.fixed);

    // Forced before the box is set below, so that the disabled box shows the value that will
    // really be used.
    if (mType == OVTranslationData::FTDBase) {
        mOptions.SetFormatting(false);
        EnableCtl(kFormatBox, false);
    } else {
        EnableCtl(kFormatBox, true);
    }
    CheckDlgButton(kFormatBox, mOptions.GetFormatting() ? 1 : 0);
    if (mDefinition) SetCtlText(IDOK, XGetResString(129, 551));

    for (const ExportField& pair : mOptions.GetFields()) {
        int32_t fieldType = 0;
        int32_t dataType = 0;
        if (FieldTypes(file, pair.field, fieldType, dataType))
            mOrderData->InsertItem(mOrderData->GetItemCount(), pair.field, pair.summaryBy);
    }
    // A stored set this type does not offer gives way to the type's fallback. With entry 4 stored
    // and a dBase export, position() returns 0, so entry 1 is shown instead.
    const int32_t stored = EntryOfCode(mOptions.GetCharacterSet());
    const int32_t shown = position(stored) ? stored : sets.fallback;
    if (mCharacterSetPopup) mCharacterSetPopup->SetSelectedItem(position(shown));

    OVLayout* layout = const_cast<OVLayout*>(mLayout);
    if (!mDefinition && layout) {
        mLayoutFields = std::make_unique<OVUserFieldListData>(file, nullptr, layout->GetTableAliasKey());
        // An export's columns follow the layout as it reads.
        mLayoutFields->layoutOrder = true;
        mLayoutFields->SetLayout(layout);
    }
    // Until this point the control is null, which UpdateButtons() and IsShowingUnsortedMessage()
    // test for.
    mGroupByCtrl = std::make_unique<CWinListCtrl>(mGroupByData.get());
    mGroupByCtrl->SetImageList(CFieldListPicker::FieldImages());
    if (!mPicker->InitPicker(mTableAliasKey, *mSourceData, *mOrderData, mLayoutFields.get(),
                             mLayoutFields ? layout : nullptr) ||
        !AttachListCtrl(*this, kGroupByList, *mGroupByCtrl)) {
        // Ending with IDCANCEL keeps DoModal() from storing a half-built dialog's state in the
        // options.
        EndDialog(IDCANCEL);
        return result;
    }
    (void)mPickerFlag; // the pop-up lists every occurrence the same way

    FillGroupByList();
    ShowCtl(kAddGroupBy, mDefinition);
    ShowCtl(kRemoveGroupBy, mDefinition);
    ShowCtl(kDefinitionLabel, mDefinition);
    ShowCtl(kSortedLabel, !mDefinition);
    UpdateButtons();
    CenterWindow();
    return result;
}

// A definition lists the stored group-by fields. An export lists the fields the found set is
// sorted by, ticked where the options already group by them; with no sort order the control is
// switched to the message model instead.
void CExportMapDialog::FillGroupByList() {
    OVFileUser& file = mWindow.GetFileUser();
    if (mDefinition) {
        for (const ExportGroupBy& entry : mOptions.GetGroupBy())
            mGroupByData->InsertField(mGroupByData->GetFieldSpecCount(), entry.field);
        return;
    }
    const DBRowSet* rows = mWindow.GetRowSet();
    if (!rows || rows->GetSortSpec().IsEmpty()) {
        mMessageData->SetItemCount(1);
        mGroupByCtrl->SetModel(mMessageData.get());
        return;
    }
    for (const DBSortSpec::Entry& entry : rows->GetSortSpec().GetEntryVector()) {
        int32_t fieldType = 0;
        int32_t dataType = 0;
        // Sort fields that no longer exist or may not be seen are left out, so a row number here
        // need not match the place in the sort order.
        if (!FieldTypes(file, entry.field, fieldType, dataType) || GetFieldAccess(entry.field) <= kNoAccess) continue;
        const int32_t row = mGroupByData->InsertField(mGroupByData->GetFieldSpecCount(), entry.field);
        if (row >= 0) mGroupByData->SetCheck(row, mOptions.GroupByFieldSpecExists(entry.field));
    }
}

bool CExportMapDialog::IsShowingUnsortedMessage() const {
    // The model the control shows is the state itself; there is no separate flag to keep in step.
    return mGroupByCtrl && mGroupByCtrl->GetModel() == mMessageData.get();
}

// In a definition all listed fields count, since it has no ticks to go by; in an export just the
// ticked ones do.
std::vector<DBFieldSpec> CExportMapDialog::CountingGroups() const {
    std::vector<DBFieldSpec> groups;
    if (IsShowingUnsortedMessage()) return groups;
    for (int32_t row = 0; row < mGroupByData->GetFieldSpecCount(); ++row)
        if (mDefinition || mGroupByData->GetCheck(row)) groups.push_back(mGroupByData->GetFieldSpecAt(row));
    return groups;
}

void CExportMapDialog::RemoveSummariesBy(const DBFieldSpec& field) {
    // Runs from the bottom because a removal moves later rows up. Going down with matches at rows
    // 2 and 3, removing row 2 would put the other match in its place and the loop would step past
    // it.
    for (int32_t row = mOrderData->GetItemCount() - 1; row >= 0; --row)
        if (mOrderData->GetSummaryBySpec(row) == field) mOrderData->RemoveItem(row);
}

void CExportMapDialog::AddToGroupBy() {
    if (!mDefinition) return;
    OVFileUser& file = mWindow.GetFileUser();
    CWinListCtrl& source = mPicker->GetSourceCtrl();
    bool refused = false;
    for (int32_t row = source.GetNextSelection(-1); row >= 0; row = source.GetNextSelection(row)) {
        DBFieldSpec fieldRef;
        int32_t fieldType = 0;
        int32_t dataType = 0;
        const bool known = mPicker->GetSourceField(row, fieldRef) && FieldTypes(file, fieldRef, fieldType, dataType);
        bool present = false;
        for (int32_t g = 0; known && g < mGroupByData->GetFieldSpecCount(); ++g)
            present = present || mGroupByData->GetFieldSpecAt(g) == fieldRef;
        // The field's types mean something only when known is true, so that test stands first.
        // Summary and container fields cannot form groups, and a field is listed once. A refused
        // field does not stop the rest; one error after the loop covers them all.
        if (!known || IsNull(fieldRef) || fieldType == DBField::kFieldTypeSummary ||
            dataType == DBField::kDataContainer || present) {
            refused = true;
            continue;
        }
        const int32_t made = mGroupByData->InsertField(mGroupByData->GetFieldSpecCount(), fieldRef);
        if (made >= 0) mGroupByCtrl->SelectItem(made, true, true);
        GotoDlgCtrl(kGroupByList);
    }
    if (refused) ReportError(DBError(kNotAGroupField));
    source.SelectNone();
    UpdateButtons();
}

void CExportMapDialog::RemoveFromGroupBy() {
    if (!mDefinition) return;
    const int32_t row = mGroupByCtrl->GetNextSelection(-1);
    if (row < 0) return;
    // Must run before DeleteItem(), after which this row number would name another field or none.
    // The summary rows go too, because a summary by a field that is no longer a group must not
    // stay in the order.
    RemoveSummariesBy(mGroupByData->GetFieldSpecAt(row));
    mGroupByData->DeleteItem(row);
    mGroupByCtrl->SelectNone();
    if (const int32_t count = mGroupByData->GetItemCount(); count > 0) mGroupByCtrl->SelectItem(std::min(row, count - 1));
    GotoDlgCtrl(mGroupByCtrl->GetSelectedCount() > 0 ? kGroupByList : IDOK);
    UpdateButtons();
}

// Unticking a group drops its summary rows from the export order. Ticking it again does not bring
// them back; the summary field has to be moved once more.
void CExportMapDialog::PruneUncheckedGroups() {
    if (mDefinition || IsShowingUnsortedMessage()) return;
    for (int32_t row = 0; row < mGroupByData->GetFieldSpecCount(); ++row)
        if (!mGroupByData->GetCheck(row)) RemoveSummariesBy(mGroupByData->GetFieldSpecAt(row));
}

void CExportMapDialog::UpdateButtons() {
    // The two group-by buttons are hidden outside a definition, so there is nothing to update
    // then.
    if (!mDefinition || !mGroupByCtrl) return;
    EnableCtl(kAddGroupBy, mPicker->GetSourceCtrl().GetSelectedCount() > 0);
    EnableCtl(kRemoveGroupBy, mGroupByCtrl->GetSelectedCount() > 0);
    SetDefaultButton(IDOK);
}

BOOL CExportMapDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case kAddGroupBy:
        AddToGroupBy();
        return TRUE;
    case kRemoveGroupBy:
        RemoveFromGroupBy();
        return TRUE;
    case kFormatBox:
        // A third state is no choice: the box is ticked or it is not.
        CheckDlgButton(kFormatBox, IsDlgButtonChecked(kFormatBox) == 1 ? 1 : 0);
        return TRUE;
    case kGroupByList:
        if (code == kCheckChanged) {
            PruneUncheckedGroups();
        } else if (code == 2 /* double click */) {
            // Does nothing in an export, where RemoveFromGroupBy() returns at once.
            RemoveFromGroupBy();
        } else {
            // The counterpart of the source list's case in the picker's Update(): a selection
            // lives in one of the two lists, so Add and Remove are not both on offer.
            if (mDefinition && mGroupByCtrl && mGroupByCtrl->GetSelectedCount() > 0)
                mPicker->GetSourceCtrl().SelectNone();
            UpdateButtons();
        }
        return TRUE;
    default:
        break;
    }
    const BOOL handled = COVDialog::OnCommand(wParam, lParam);
    if (id == CExpFieldListPicker::kSourceList) UpdateButtons();
    return handled;
}

void CExportMapDialog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) return;
    if (mOrderData->GetItemCount() == 0) {
        ReportError(DBError(kEmptyExportOrder));
        // Fail() throws, so the lines below are skipped and the dialog stays open for the user to
        // add a field.
        pDX->Fail();
    }
    mChosenEntry = GetSelectedCharacterSetEntry();
    mChosenFormatting = IsDlgButtonChecked(kFormatBox) == 1;
}

void CExportMapDialog::OnCancel() {
    // Nothing the user did here reaches the options.
    EndDialog(IDCANCEL);
}

void CExportMapDialog::StoreResult() {
    // Read while the dialog stood; a result stored without OK reads the controls now.
    mOptions.SetFormatting(mChosenEntry >= 0 ? mChosenFormatting : IsDlgButtonChecked(kFormatBox) == 1);
    // An mChosenEntry below zero means the controls were never read on OK; the same test decides
    // for the formatting flag above.
    mOptions.SetCharacterSet(CodeOfEntry(mChosenEntry >= 0 ? mChosenEntry : GetSelectedCharacterSetEntry()));
    std::vector<ExportField>& fields = mOptions.GetFields();
    fields.clear();
    for (int32_t row = 0; row < mOrderData->GetFieldSpecCount(); ++row)
        fields.push_back({mOrderData->GetFieldSpecAt(row), mOrderData->GetSummaryBySpec(row)});
    // Cleared even for an unsorted found set, which therefore ends up with no groups. Unticked
    // fields are handed over as well, with false as their mark.
    mOptions.GetGroupBy().clear();
    if (!IsShowingUnsortedMessage())
        for (int32_t row = 0; row < mGroupByData->GetFieldSpecCount(); ++row)
            mOptions.AddGroupByFieldSpec(mGroupByData->GetFieldSpecAt(row),
                                         mDefinition || mGroupByData->GetCheck(row));
}
