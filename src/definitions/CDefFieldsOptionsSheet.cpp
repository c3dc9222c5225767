/*
 * Runs the dialog that edits one field's auto-enter, validation, storage and furigana options. The
 * sheet opens the field when it starts, and its four pages share that one open object: they fill
 * their controls from it and write their choices back in SaveToField. Formulas and the value list
 * key go into the field at once, before the page is left. OnOK applies the pages, commits the
 * field, announces the change and then moves container data if a move is owed. OnCancel aborts the
 * field, which drops whatever the pages wrote.
 */
#include "definitions/CDefFieldsOptionsSheet.h"

#include "basekit/Task.h"
#include "constants/SharedConstants.h"
#include "dbcore/DBBaseDirectoryCatalog.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValidation.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "definitions/ContainerStorageChangeSet.h"
#include "definitions/DefineValueListDialog.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FieldDefinitionWatcher.h"
#include "ui/dialogs/LockConflictHandler.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <optional>

using namespace Quarn;

namespace {

// What a drop-down or a list says when the user picks a row.
constexpr UINT kSelectionChanged = 1;
// Row i of a menu built here carries this command plus i, while the pop-ups count their selected
// item from 1. Code that goes from one to the other must shift by one.
constexpr UINT kFirstItemCommand = 0xA800;
constexpr uint32_t kTextLimit = 255;

// Shared by all sheets of the process: it holds the page last shown, so the next sheet opens
// there, for whichever field.
uint16_t sStartPage = 0;
// Null until SetLookupDialogRunner is called; while it is null the lookup controls stay disabled
// and RunLookup answers false.
LookupDialogRunner sLookupRunner = nullptr;

// A command message packs the control's id in the low word of wParam and the notification code in
// the high word, which CommandCode reads.
int CommandId(WPARAM wParam) {
    return LOWORD(wParam);
}
UINT CommandCode(WPARAM wParam) {
    return HIWORD(wParam);
}

// Checks exactly one radio button of a run of ids.
void CheckRadio(CDialog& page, int first, int last, int chosen) {
    for (int id = first; id <= last; ++id)
        page.CheckDlgButton(id, id == chosen ? 1 : 0);
}

// Compares with 1 because the call can also answer 2 for an indeterminate box, which counts as not
// checked here.
bool Checked(const CDialog& page, int id) {
    return page.IsDlgButtonChecked(id) == 1;
}

// Clears the bit as well as setting it, so it can be applied to a word whose other bits must be
// kept: unchecking a box really removes its option.
uint32_t WithBit(uint32_t word, uint32_t bit, bool on) {
    return on ? word | bit : word & ~bit;
}

/// The progress window of moving container data to where the field keeps it.
constexpr int32_t kTransferTask = 14115;

/// Where a container field keeps its data: its records' containers move
/// when it changes.
struct ContainerPlace {
    // With the defaults left in place this is the value of a field that does not store externally;
    // two such fields compare equal.
    uint32_t storage{0};
    uint32_t directory{0};
    unistring path;
    bool operator==(const ContainerPlace&) const = default;
};

ContainerPlace PlaceOf(const DBField& field) {
    const uint32_t storage =
        field.GetOptions() & (DBField::kOptionStoredExternally | DBField::kOptionOpenStorage);
    // Without external storage, a directory or open flag still kept on the field has no effect, so
    // it must not make two places look different.
    if (!(storage & DBField::kOptionStoredExternally)) return {};
    // The path counts only under open storage. Changing it on a field with secure storage
    // therefore does not cause a move.
    return {storage, field.GetBaseDirectoryID(),
            (storage & DBField::kOptionOpenStorage) ? field.GetOpenStoragePath() : unistring()};
}

/// Moves the field's containers to where it keeps them now, in the progress
/// window; a move cut short stays marked on the field and goes on the next
/// time the sheet is left with OK.
void MoveContainers(DBField& field) {
    DBFileUser* fileUser = field.GetFileUser();
    // Without a file user nothing is moved, and the field's pending mark stays as it is.
    if (!fileUser) return;
    const unistring name = field.GetName();
    Task task(kTransferTask, &name);
    uint64_t missing = 0;
    const DBError error = DBContainerStorage::MoveToStorage(
        *fileUser, field.GetFieldCatalog().GetBaseTableKey(), field.GetKey(), {},
        [&task](uint64_t done, uint64_t total) {
            // The total is handed over on each call, so the range is set again each time; the
            // returned value tells the mover whether to go on.
            task.SetRange(0, int64_t(total));
            task.SetCurrent(int64_t(done));
            return task.Continue();
        },
        missing);
    // A cancelled move is the user's own choice and gets no error message.
    if (error.IsError() && !error.IsCancel()) ReportError(error);
}

// Takes consecutive texts of one resource list. MenuFromTexts(5000, 523, 3) reads texts 523 to 525
// and gives them commands 0xA800 to 0xA802, so the texts must lie in the order the callers number
// their rows.
std::unique_ptr<XMenu> MenuFromTexts(int menuId, int firstText, int count) {
    auto menu = std::make_unique<XMenu>(menuId);
    for (int i = 0; i < count; ++i)
        menu->AppendItem(kFirstItemCommand + static_cast<UINT>(i), XGetResString(329, firstText + i));
    return menu;
}

// A formula of a field with none kept yet is read from its table's first occurrence.
KTSerialKey<9> FirstOccurrenceOf(DBField& field) {
    // The field must have a file user. The walk follows creation order, so the oldest occurrence
    // of the table wins; the empty key comes back when the table has none.
    DBTableAliasCatalog& aliases = field.GetFieldCatalog().GetFileUser()->GetTableAliasCatalog();
    const KTSerialKey<9> table = field.GetFieldCatalog().GetBaseTableKey();
    for (const KTSerialKey<9>& key : aliases.GetOrdered(DBCatalog::kOrderByCreation))
        if (aliases.GetBaseTableKey(key) == table) return key;
    return KTSerialKey<9>();
}

constexpr int32_t kDefinitionNotChanged = 8201;

// A storage path is most often a constant text, which the warnings would
// question every time: it is checked for faults only.
constexpr uint32_t kStoragePathFlags = 0;

// The range 0 to -1 is the edit control's way of saying the whole text, whatever its length.
void SelectAllText(XWndView& view, int item) {
    SetEditCtlSelection(view, item, 0, -1);
}

} // namespace

// ---- the sheet ---------------------------------------------------------------------

void SetLookupDialogRunner(LookupDialogRunner runner) {
    sLookupRunner = runner;
}

// True only when the sheet was left with OK, which OnOK allows only after the commit has
// succeeded. The change set may be null, and the storage page then records nothing.
bool RunFieldOptionsSheet(DBField& field, int /*option*/, ContainerStorageChangeSet* changes) {
    unistring caption = XGetResString(329, 918);
    ReplaceParamToken(caption, SharedConstants::kPlaceholderTexts[1], field.GetName());
    CDefFieldsOptionsSheet sheet(caption, field, changes);
    // The field's table stays this file user's to change while the sheet is up.
    std::optional<DBSchemaClaim> claim;
    if (DBFileUser* fileUser = field.GetFileUser())
        claim.emplace(*fileUser, field.GetFieldCatalog().GetBaseTableKey());
    // The claim is a local of this function, so it is held until the modal loop has ended and is
    // let go on return, however the sheet was closed.
    return sheet.DoModal() == IDOK;
}

uint16_t CDefFieldsOptionsSheet::GetStartPage() {
    return sStartPage;
}

void CDefFieldsOptionsSheet::SetStartPage(uint16_t page) {
    sStartPage = page;
}

CDefFieldsOptionsSheet::CDefFieldsOptionsSheet(const unistring& caption, DBField& field,
                                               ContainerStorageChangeSet* changes)
    : COVPropertySheet(caption, nullptr, nullptr, sStartPage, kTemplate), mAutoEnterPage(field),
      mValidationPage(field), mStoragePage(field, changes), mFuriganaPage(field), mField(&field) {
    // The order must match the numbers 0 to 3 that the pages' constructors pass to their base: the
    // number of the page last shown becomes the start page of the next sheet.
    AddPage(&mAutoEnterPage);
    AddPage(&mValidationPage);
    AddPage(&mStoragePage);
    AddPage(&mFuriganaPage);
}

CDefFieldsOptionsSheet::~CDefFieldsOptionsSheet() = default;

// The field is opened before the base class starts the sheet, because the pages edit it directly
// and a storage path is not stored in a field that is not open. If opening fails, the sheet ends
// as cancelled with nothing to abort.
BOOL CDefFieldsOptionsSheet::OnInitDialog() {
    const DBError error = mField->Open();
    if (error.IsError()) {
        ReportError(error);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return COVPropertySheet::OnInitDialog();
}

// The order matters: pages, comparison of places, commit, notification, move. Each early return
// leaves the sheet up with the field still open, so the user can correct a value or cancel. A page
// that was never shown has no window and is skipped, since it changed nothing.
void CDefFieldsOptionsSheet::OnOK() {
    // Every page puts its values into the field before the field is committed.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page->m_hWnd && !page->OnApply()) return;
    // A second object on the member reads the definition as kept, before the edit.
    const bool container =
        mField->GetFieldType() == DBField::kFieldTypeData && mField->GetDataType() == DBField::kDataContainer;
    // Must run before the commit, while the kept definition still differs from the edited one. A
    // field going from internal to external storage compares an empty place with one that has the
    // external bit, so it moves.
    const bool moves =
        container && !(PlaceOf(DBField(mField->GetFieldCatalog(), mField->GetKey())) == PlaceOf(*mField));
    // Marked with the change itself: a move cut short is known to be owed.
    if (moves) mField->SetOptions(mField->GetOptions() | DBField::kOptionTransferPending);
    const DBError error = CommitSchemaChange(mField->GetFileUser(), mField->GetFieldCatalog().GetBaseTableKey(),
                                             [this] { return mField->Commit(); });
    // Given up while another user held the definitions: the sheet stays, its changes open, for Cancel.
    if (error.IsCancel()) return;
    // Other errors are told, and the sheet likewise stays open with its edits.
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    // Sent only after a successful commit, so nobody is told of a definition that was given up.
    NotifyFieldDefinitionsChanged(false, {mField->GetName()});
    // Tests the mark on the field and not the local result, so a move left over from an earlier
    // session is taken up again even when the place did not change this time.
    if (container && mField->HasAnyOfOptions(DBField::kOptionTransferPending)) MoveContainers(*mField);
    EndDialog(IDOK);
}

// The abort also takes back what the pages wrote before any saving, such as formulas accepted in
// the calculation dialog and the chosen value list.
void CDefFieldsOptionsSheet::OnCancel() {
    COVPropertySheet::OnCancel();
    mField->Abort();
}

// The framework uses one call for both directions: the flag is true when the controls are to be
// saved and false when they are to be filled.
void CFieldOptionsPage::DoDataExchange(CDataExchange* pDX) {
    COVPropertyPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        SaveValues();
    else
        LoadValues();
}

// Recording the page at each activation, not at closing, means that the last page seen is
// remembered after Cancel too.
BOOL CFieldOptionsPage::OnSetActive() {
    const BOOL result = COVPropertyPage::OnSetActive();
    CDefFieldsOptionsSheet::SetStartPage(mPageIndex);
    OnShown();
    return result;
}

// ---- auto-enter --------------------------------------------------------------------

CAutoEnterOptionsPage::CAutoEnterOptionsPage(DBField& field) : CFieldOptionsPage(kTemplate, 0, field) {}

CAutoEnterOptionsPage::~CAutoEnterOptionsPage() = default;

// Both menus show the same five texts, but their rows stand for different variables: 0 to 4 on
// creation, 5 to 9 on modification. With firstVariable 5, row command 0xA803 stands for variable
// 8. The menu goes into a member so that it outlives this call.
XMenu* CAutoEnterOptionsPage::BuildValueMenu(int firstVariable) {
    auto menu = MenuFromTexts(kTemplate, 2275, 5);
    for (int i = 0; i < 5; ++i)
        menu->EnableCommand(kFirstItemCommand + static_cast<UINT>(i), mField.IsValidEntryVariable(firstVariable + i));
    std::unique_ptr<XMenu>& slot = firstVariable == 0 ? mCreationMenu : mModificationMenu;
    slot = std::move(menu);
    return slot.get();
}

BOOL CAutoEnterOptionsPage::OnInitDialog() {
    const BOOL result = CFieldOptionsPage::OnInitDialog();
    SetParamTexts(mField.GetName());
    const int32_t dataType = mField.GetDataType();
    // Both flags must be set before UpdateControls runs, as it decides from them which boxes the
    // type allows.
    notContainer = dataType != DBField::kDataContainer;
    textOrNumber = dataType == DBField::kDataText || dataType == DBField::kDataNumber;
    // Hidden while the page is filled and shown again once UpdateControls has settled their state.
    for (int id : {kCreationPopup, kModificationPopup, kSerialNextLabel, kSerialIncrementLabel})
        ShowCtl(id, false);

    mCreationPopup = AttachPopupCtl(*this, kCreationPopup);
    mModificationPopup = AttachPopupCtl(*this, kModificationPopup);
    // Row 1 is only a first selection; the field's own row is set further down, once it has been
    // worked out.
    if (mCreationPopup) mCreationPopup->SetItems(0, 1, *BuildValueMenu(0));
    if (mModificationPopup) mModificationPopup->SetItems(0, 1, *BuildValueMenu(5));
    EnableCtl(kCreationPopup, true);

    AttachWholeEditCtl(*this, kSerialIncrement, mField.GetSerialIncrement(), 1, 32767, kTextLimit);
    AttachEditCtl(*this, kSerialNext, kTextLimit);
    AttachEditCtl(*this, kConstantText, kTextLimit);

    const uint32_t options = mField.GetOptions();
    // Either serial bit checks the box; which of the two it is goes to the radio pair below.
    CheckDlgButton(kSerial, (options & (DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit)) ? 1 : 0);
    CheckDlgButton(kConstant, (options & DBField::kOptionEntryConstant) ? 1 : 0);
    CheckDlgButton(kPreviousValue, (options & kOptionPreviousValue) ? 1 : 0);
    CheckDlgButton(kCalculated, (options & DBField::kOptionEntryCalc) ? 1 : 0);
    CheckDlgButton(kLookup, (options & DBField::kOptionLookup) ? 1 : 0);
    CheckDlgButton(kProhibitModify, (options & kOptionProhibitModify) ? 1 : 0);
    // The box is the inverse of its bit: it is checked when the field does not carry the option.
    // SaveToField turns it back the same way.
    CheckDlgButton(kReplaceExisting, (options & DBField::kOptionKeepCalcOnEmpty) ? 0 : 1);
    CheckRadio(*this, kSerialOnCreate, kSerialOnCommit,
               (options & DBField::kOptionSerialOnCommit) ? kSerialOnCommit : kSerialOnCreate);

    // A date, time or timestamp field can take only its own kind of value,
    // whatever variable is kept.
    const int32_t variable = mField.GetEntryVariable();
    const bool onCreation = variable <= 4;
    // Turns a variable into a pop-up row. Creation variable 3 gives row 4 and modification
    // variable 7 gives row 3; SaveToField does the reverse.
    int item = 0;
    switch (dataType) {
    case DBField::kDataDate: item = 1; break;
    case DBField::kDataTime: item = 2; break;
    case DBField::kDataTimestamp: item = 3; break;
    default: item = onCreation ? variable + 1 : variable - 4;
    }
    const bool variableOn = (options & DBField::kOptionEntryVariable) != 0;
    CheckDlgButton(kCreation, variableOn && onCreation ? 1 : 0);
    CheckDlgButton(kModification, variableOn && !onCreation ? 1 : 0);
    // Both pop-ups get the same row, so the one not in use already offers the matching value when
    // its box is checked.
    if (mCreationPopup) mCreationPopup->SetSelectedItem(item);
    if (mModificationPopup) mModificationPopup->SetSelectedItem(item);

    SetDlgItemText(kSerialNext, mField.GetNextSerialValue());
    SetDlgItemText(kConstantText, mField.GetEntryConstant());
    // Comes after the boxes and texts are set, because it reads the boxes and selects the text of
    // the edits in use.
    UpdateControls();
    for (int id : {kCreationPopup, kModificationPopup, kSerialNextLabel, kSerialIncrementLabel})
        ShowCtl(id, true);

    // FALSE tells the dialog manager not to choose the focus itself, as the page has already
    // selected the text to edit.
    if (options & (DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit)) {
        SelectAllText(*this, kSerialNext);
        return FALSE;
    }
    if (options & DBField::kOptionEntryConstant) {
        SelectAllText(*this, kConstantText);
        return FALSE;
    }
    return result;
}

void CAutoEnterOptionsPage::DoDataExchange(CDataExchange* pDX) {
    // An increment outside its range is refused even after the focus left
    // its field: a serial number never counts by 0 or backwards.
    if (pDX->m_bSaveAndValidate && textOrNumber && Checked(*this, kSerial)) {
        // The check is skipped when no whole-number edit is attached to the control.
        auto* edit = dynamic_cast<COVWholeEditCtl*>(GetCtl(kSerialIncrement));
        if (edit && !edit->Validate()) {
            // Names the control at fault before the exchange is failed; the base exchange, which
            // would save the page, is not reached.
            pDX->PrepareCtrl(kSerialIncrement);
            pDX->Fail();
            return;
        }
    }
    CFieldOptionsPage::DoDataExchange(pDX);
}

// Derives each control's state from the field's type and the boxes, so it must run again after
// every change of a box, also one made by code. It also selects the whole constant or serial text
// when that entry is on.
void CAutoEnterOptionsPage::UpdateControls() {
    for (int id : {kCreation, kCreationPopup, kModification, kModificationPopup, kConstant})
        EnableCtl(id, notContainer);
    EnableCtl(kSerial, textOrNumber);
    const bool constant = notContainer && Checked(*this, kConstant);
    EnableCtl(kConstantText, constant);
    if (constant) SelectAllText(*this, kConstantText);
    const bool serial = Checked(*this, kSerial) && textOrNumber;
    for (int id : {kSerialIncrement, kSerialNext, kSerialNextLabel, kSerialIncrementLabel, kSerialGroupLabel,
                   kSerialOnCreate})
        EnableCtl(id, serial);
    if (serial) SelectAllText(*this, kSerialNext);
    // A shadow field can take its serial number on creation only.
    EnableCtl(kSerialOnCommit, serial && !mField.IsShadow());
    EnableCtl(kReplaceExisting, Checked(*this, kCalculated));
    EnableCtl(kLookup, sLookupRunner != nullptr);
    EnableCtl(kSpecifyLookup, sLookupRunner != nullptr);
}

bool CAutoEnterOptionsPage::RunLookup() {
    return sLookupRunner && sLookupRunner(mField);
}

// These five ways of filling a field exclude one another, so checking one clears the other four.
// Calculation and lookup are not among them; OnCommand keeps those two apart itself.
void CAutoEnterOptionsPage::ClearAllBut(int keep) {
    for (int id : {kCreation, kModification, kSerial, kPreviousValue, kConstant})
        if (id != keep) CheckDlgButton(id, 0);
}

// Accepting the dialog sets the option bit at once. On Cancel the box is cleared only if the field
// had no calculation in force, so cancelling the edit of an existing formula leaves it switched
// on.
void CAutoEnterOptionsPage::RunCalculation() {
    FieldCalcModel model(mField, DBField::kCalcAutoEnter);
    if (RunCalculationDialog(&model))
        mField.SetOptions(mField.GetOptions() | DBField::kOptionEntryCalc);
    else if (!mField.HasAnyOfOptions(DBField::kOptionEntryCalc))
        CheckDlgButton(kCalculated, 0);
}

BOOL CAutoEnterOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = CommandId(wParam);
    const UINT code = CommandCode(wParam);
    // Choosing a value implies wanting it: the box that owns the pop-up is checked and its rivals
    // are cleared.
    if (code == kSelectionChanged && (id == kCreationPopup || id == kModificationPopup)) {
        const int owner = id == kCreationPopup ? kCreation : kModification;
        ClearAllBut(owner);
        CheckDlgButton(owner, 1);
        UpdateControls();
        return TRUE;
    }
    if (code != BN_CLICKED) return CFieldOptionsPage::OnCommand(wParam, lParam);
    switch (id) {
    case kCreation:
    case kModification:
    case kSerial:
    case kPreviousValue:
    case kConstant:
        ClearAllBut(id);
        UpdateControls();
        if (id == kCreation) SetCtlFocus(kCreationPopup);
        if (id == kModification) SetCtlFocus(kModificationPopup);
        if (id == kSerial) SetCtlFocus(kSerialNext);
        if (id == kConstant) SetCtlFocus(kConstantText);
        return TRUE;
    case kCalculated:
        if (Checked(*this, kCalculated)) {
            CheckDlgButton(kLookup, 0);
            // Updated before the modal dialog, so the page behind it shows the new state, and
            // again afterwards, because a cancelled dialog may have cleared the box.
            UpdateControls();
            RunCalculation();
        } else {
            // The bit must go now and not only on saving: RunCalculation reads it on Cancel to
            // decide whether the box may stay checked.
            mField.SetOptions(mField.GetOptions() & ~DBField::kOptionEntryCalc);
        }
        UpdateControls();
        return TRUE;
    case kLookup:
        if (Checked(*this, kLookup)) {
            CheckDlgButton(kCalculated, 0);
            UpdateControls();
            // The lookup is edited while its box is already on; a false answer, also the one given
            // without a runner, takes the check back.
            if (!RunLookup()) CheckDlgButton(kLookup, 0);
        }
        UpdateControls();
        return TRUE;
    case kSpecifyLookup: {
        CheckDlgButton(kCalculated, 0);
        UpdateControls();
        // The box is checked before the dialog runs, so its earlier state is remembered:
        // cancelling a first lookup leaves it off, cancelling the change of an existing one leaves
        // it on.
        const bool wasOn = Checked(*this, kLookup);
        CheckDlgButton(kLookup, 1);
        if (!RunLookup()) CheckDlgButton(kLookup, wasOn ? 1 : 0);
        UpdateControls();
        return TRUE;
    }
    case kSpecifyCalc:
        // Checked first, so that RunCalculation has a box to clear if the dialog is cancelled.
        CheckDlgButton(kCalculated, 1);
        CheckDlgButton(kLookup, 0);
        UpdateControls();
        RunCalculation();
        UpdateControls();
        return TRUE;
    case kReplaceExisting:
    case kSerialOnCreate:
    case kSerialOnCommit:
        // The radio pair is switched by hand; the replace box is an ordinary check box and needs
        // only the update.
        if (id != kReplaceExisting) CheckRadio(*this, kSerialOnCreate, kSerialOnCommit, id);
        UpdateControls();
        return TRUE;
    default: return CFieldOptionsPage::OnCommand(wParam, lParam);
    }
}

void CAutoEnterOptionsPage::SaveToField() {
    // The masked bits are cleared first and come back only through a checked box, so unchecking
    // removes an option. Bits outside the mask keep their value unless a box below sets them.
    uint32_t options = mField.GetOptions() & ~uint32_t{0x79F};
    if (Checked(*this, kCreation) || Checked(*this, kModification)) options |= DBField::kOptionEntryVariable;
    if (Checked(*this, kSerial))
        options |= Checked(*this, kSerialOnCommit) ? DBField::kOptionSerialOnCommit : DBField::kOptionSerialOnCreate;
    if (Checked(*this, kPreviousValue)) options |= kOptionPreviousValue;
    if (Checked(*this, kConstant)) options |= DBField::kOptionEntryConstant;
    if (Checked(*this, kLookup)) options |= DBField::kOptionLookup;
    if (Checked(*this, kCalculated)) options |= DBField::kOptionEntryCalc;
    if (Checked(*this, kProhibitModify)) options |= kOptionProhibitModify;
    if (!Checked(*this, kReplaceExisting)) options |= DBField::kOptionKeepCalcOnEmpty;
    mField.SetOptions(options);

    // Without a serial number the field goes back to next value "1" and increment 1, and does not
    // keep the old count.
    unistring next = u"1";
    int32_t increment = 1;
    if (options & (DBField::kOptionSerialOnCreate | DBField::kOptionSerialOnCommit)) {
        next = GetDlgItemText(kSerialNext);
        if (auto* edit = dynamic_cast<COVWholeEditCtl*>(GetCtl(kSerialIncrement)))
            increment = static_cast<int32_t>(edit->GetValue());
    }
    mField.SetSerialIncrement(increment);
    mField.SetNextSerialValue(next);

    // The reverse of the row calculation in OnInitDialog: creation row 4 gives variable 3,
    // modification row 3 gives variable 7. With neither box checked it stays 0, which is also a
    // creation variable, so only the option bit tells whether it applies.
    int32_t variable = 0;
    if (Checked(*this, kCreation) && mCreationPopup)
        variable = mCreationPopup->GetSelectedItem() - 1;
    else if (Checked(*this, kModification) && mModificationPopup)
        variable = mModificationPopup->GetSelectedItem() + 4;
    mField.SetEntryVariable(variable);
    // Saved even while its box is off, so the text is still there when the box is checked again.
    mField.SetEntryConstant(GetDlgItemText(kConstantText));
}

// ---- validation ----------------------------------------------------------------------

CValidationOptionsPage::CValidationOptionsPage(DBField& field) : CFieldOptionsPage(kTemplate, 1, field) {}

CValidationOptionsPage::~CValidationOptionsPage() = default;

BOOL CValidationOptionsPage::OnInitDialog() {
    const BOOL result = CFieldOptionsPage::OnInitDialog();
    const int32_t dataType = mField.GetDataType();
    notContainer = dataType != DBField::kDataContainer;
    for (int id : {kStrictPopup, kValueListPopup, kRangeLabel})
        ShowCtl(id, false);

    mStrictMenu = MenuFromTexts(5000, 523, 3);
    // A row is offered only to fields whose type can hold such a value. A text or number field
    // gets all three rows, a date or timestamp field only row 2, a time field only row 3.
    mStrictMenu->EnableCommand(kFirstItemCommand, dataType == DBField::kDataText || dataType == DBField::kDataNumber);
    mStrictMenu->EnableCommand(kFirstItemCommand + 1, dataType == DBField::kDataText || dataType == DBField::kDataNumber ||
                                                          dataType == DBField::kDataDate ||
                                                          dataType == DBField::kDataTimestamp);
    mStrictMenu->EnableCommand(kFirstItemCommand + 2, dataType == DBField::kDataText ||
                                                          dataType == DBField::kDataNumber ||
                                                          dataType == DBField::kDataTime);
    mStrictPopup = AttachPopupCtl(*this, kStrictPopup);

    mValueListPopup = AttachPopupCtl(*this, kValueListPopup);
    // The pop-up must be attached by now, since FillValueLists hands it the finished menu.
    FillValueLists(mField.GetValidValueListKey());

    AttachEditCtl(*this, kMessageText, kTextLimit);
    // Containers have a limit of their own. The other limit is the largest 32-bit signed value, so
    // the cast in SaveToField cannot overflow.
    const int64_t maxLength = notContainer ? 2147483647 : kMaxContainerLength;
    const int32_t storedLength = mField.GetValidMaxDataLength();
    AttachWholeEditCtl(*this, kMaxLengthValue, storedLength <= 1 ? 1 : storedLength, 1, maxLength, kTextLimit);
    AttachEditCtl(*this, kRangeMin, 100);
    AttachEditCtl(*this, kRangeMax, 100);

    const uint32_t options = mField.GetValidationOptions();
    // A kept strict type decides the row. Without one, the row follows the field's type, so a date
    // field does not start on the disabled number row.
    int strictItem = 1;
    if (options & DBField::kValidStrictNumber)
        strictItem = 1;
    else if (options & DBField::kValidStrictDate)
        strictItem = 2;
    else if (options & DBField::kValidStrictTime)
        strictItem = 3;
    else if (dataType == DBField::kDataDate || dataType == DBField::kDataTimestamp)
        strictItem = 2;
    else if (dataType == DBField::kDataTime)
        strictItem = 3;
    if (mStrictPopup) mStrictPopup->SetItems(0, strictItem, *mStrictMenu);
    // The mask covers the three strict bits that SaveToField writes, 0x1000, 0x2000 and 0x4000:
    // any one of them means the rule is on.
    CheckDlgButton(kStrict, (options & 0x7000) ? 1 : 0);

    CheckDlgButton(kNotEmpty, (options & DBField::kValidNotEmpty) ? 1 : 0);
    CheckDlgButton(kUnique, (options & DBField::kValidUnique) ? 1 : 0);
    CheckDlgButton(kExisting, (options & DBField::kValidExisting) ? 1 : 0);
    CheckDlgButton(kRange, (options & DBField::kValidRange) ? 1 : 0);
    CheckDlgButton(kCalc, (options & DBField::kValidCalc) ? 1 : 0);
    CheckDlgButton(kValueList, (options & DBField::kValidValueList) ? 1 : 0);
    // Inverted like the replace box of the auto-enter page: the bit is set while the box is clear.
    CheckDlgButton(kAllowOverride, (options & DBField::kValidAllowOverride) ? 0 : 1);
    CheckDlgButton(kMessage, (options & DBField::kValidMessage) ? 1 : 0);
    CheckDlgButton(kMaxLength, (options & DBField::kValidMaxLength) ? 1 : 0);
    CheckRadio(*this, kAlways, kOnlyDuringEntry, (options & DBField::kValidAlways) ? kAlways : kOnlyDuringEntry);

    SetDlgItemText(kMessageText, mField.GetValidationMessage());
    if (options & DBField::kValidRange) {
        SetDlgItemText(kRangeMin, mField.GetValidRangeMinValue());
        SetDlgItemText(kRangeMax, mField.GetValidRangeMaxValue());
    }
    if (options & DBField::kValidMaxLength)
        SetDlgItemText(kMaxLengthValue, unistring::FromNumber(mField.GetValidMaxDataLength()));

    // Zero stands for no control clicked, so the message text is not selected.
    UpdateControls(0);
    for (int id : {kStrictPopup, kValueListPopup, kRangeLabel})
        ShowCtl(id, true);

    // The engine keeps containers as they come, and a shadow field's source
    // decides its own types.
    const bool shadowLocked = mField.IsShadow() && (dataType == DBField::kDataNumber || dataType == DBField::kDataTime);
    // UpdateControls leaves the strict controls alone, so disabling them once here holds for as
    // long as the page exists.
    if (!notContainer || shadowLocked) {
        EnableCtl(kStrictPopup, false);
        EnableCtl(kStrict, false);
    }
    EnableCtl(kValueListPopup, notContainer);

    if (options & DBField::kValidRange) {
        SelectAllText(*this, kRangeMin);
        return FALSE;
    }
    if (options & DBField::kValidMessage) {
        SelectAllText(*this, kMessageText);
        return FALSE;
    }
    return result;
}

// The file's value lists, the one given selected, then the row that manages them.
void CValidationOptionsPage::FillValueLists(const KTSerialKey<9>& selected) {
    // Menu rows and mValueListKeys are built in step: row n, counted from 1, belongs to key n - 1.
    // Folder markers are left out of both. If the wanted key is not found, row 0 is passed, which
    // selects nothing.
    mValueListMenu = std::make_unique<XMenu>(kTemplate);
    mValueListKeys.clear();
    int selectedList = 0;
    DBFileUser* fileUser = mField.GetFileUser();
    if (fileUser) {
        DBValueListCatalog& lists = fileUser->GetValueListCatalog();
        for (const KTSerialKey<9>& key : lists.GetOrdered(DBCatalog::kOrderByCreation)) {
            if (lists.GetMemberFlags(key) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)) continue;
            mValueListMenu->AppendItem(kFirstItemCommand + static_cast<UINT>(mValueListKeys.size()),
                                       lists.GetMemberName(key));
            mValueListKeys.push_back(key.GetValue());
            if (key == selected) selectedList = static_cast<int>(mValueListKeys.size());
        }
        if (!mValueListKeys.empty()) mValueListMenu->AppendSeparator();
        // Must stay the last row: OnCommand recognises it by its position. With three lists and
        // the separator it is row 5, and with no lists row 1.
        mValueListMenu->AppendItem(kDefineValueListsCommand, XGetResString(329, kDefineValueListsText));
        mValueListMenu->EnableCommand(kDefineValueListsCommand, !fileUser->IsReadOnly());
    }
    if (mValueListPopup) mValueListPopup->SetItems(0, selectedList, *mValueListMenu);
}

// The argument is the id of the control just clicked. It matters only for the message box; the
// rest is derived afresh from the boxes and the field.
void CValidationOptionsPage::UpdateControls(int changed) {
    const bool shadow = mField.IsShadow();
    if (!notContainer) SetDlgItemText(kMaxLength, XGetResString(329, 958));
    EnableCtl(kMaxLength, !shadow);
    const bool global = mField.HasAnyOfOptions(DBField::kOptionGlobal);
    // A global field, a container and a shadow field cannot be checked for unique or existing
    // values.
    EnableCtl(kUnique, !global && notContainer && !shadow);
    EnableCtl(kExisting, !global && notContainer && !shadow);
    EnableCtl(kValueList, notContainer);
    EnableCtl(kRange, notContainer);

    const bool range = Checked(*this, kRange) && notContainer;
    for (int id : {kRangeMax, kRangeMin, kRangeLabel})
        EnableCtl(id, range);
    if (range) {
        SelectAllText(*this, kRangeMax);
        SelectAllText(*this, kRangeMin);
    }
    const bool maxLength = Checked(*this, kMaxLength) && !shadow;
    EnableCtl(kMaxLengthValue, maxLength);
    if (maxLength) SelectAllText(*this, kMaxLengthValue);

    // A message makes sense only when some rule can fail. Once the last rule is unchecked the
    // message box is cleared as well, which keeps a message without a rule from being saved.
    bool anyRule = false;
    for (int id : {kStrict, kNotEmpty, kUnique, kExisting, kValueList, kRange, kCalc, kMaxLength})
        anyRule = anyRule || Checked(*this, id);
    EnableCtl(kMessage, anyRule);
    EnableCtl(kMessageText, anyRule && Checked(*this, kMessage));
    // Limited to a click on the message box itself, so changing another rule does not disturb the
    // message text.
    if (anyRule && changed == kMessage && Checked(*this, kMessage)) SelectAllText(*this, kMessageText);
    if (!anyRule) CheckDlgButton(kMessage, 0);
}

// Follows the calculation of the auto-enter page, but keeps its bit in the validation options:
// Cancel clears the box only when no validation formula was in force.
void CValidationOptionsPage::RunCalculation() {
    FieldCalcModel model(mField, DBField::kCalcValidation);
    if (RunCalculationDialog(&model))
        mField.SetValidationOptions(mField.GetValidationOptions() | DBField::kValidCalc);
    else if (!mField.HasAnyOfValidationOptions(DBField::kValidCalc))
        CheckDlgButton(kCalc, 0);
}

BOOL CValidationOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = CommandId(wParam);
    const UINT code = CommandCode(wParam);
    if (code == kSelectionChanged && id == kStrictPopup) {
        CheckDlgButton(kStrict, 1);
        UpdateControls(kStrict);
        return TRUE;
    }
    if (code == kSelectionChanged && id == kValueListPopup && mValueListPopup) {
        int32_t item = mValueListPopup->GetSelectedItem();
        if (item >= 1 && item == mValueListMenu->GetItemCount() && mField.GetFileUser()) {
            // The lists are managed, and the one chosen there (else the one
            // chosen before) is this field's.
            KTSerialKey<9> chosen = mField.GetValidValueListKey();
            if (RunDefineValueLists(*mField.GetFileUser(), chosen, &chosen) && chosen == KUnknown)
                chosen = mField.GetValidValueListKey();
            FillValueLists(chosen);
            // The rows were built anew, so the old row number means nothing now. If the chosen
            // list has gone, this gives no row and the rule is switched off below.
            item = mValueListPopup->GetSelectedItem();
        }
        // Only rows that have a key count as lists; the separator, the managing row or no
        // selection clear the box.
        if (item >= 1 && static_cast<size_t>(item) <= mValueListKeys.size()) {
            // The key goes into the field at once; SaveToField later writes only whether the rule
            // is on.
            mField.SetValidValueListKey(KTSerialKey<9>(mValueListKeys[static_cast<size_t>(item) - 1]));
            CheckDlgButton(kValueList, 1);
        } else {
            CheckDlgButton(kValueList, 0);
        }
        UpdateControls(kValueList);
        return TRUE;
    }
    if (code != BN_CLICKED) return CFieldOptionsPage::OnCommand(wParam, lParam);
    switch (id) {
    case kStrict:
        UpdateControls(kStrict);
        SetCtlFocus(kStrictPopup);
        return TRUE;
    case kNotEmpty:
    case kAllowOverride:
        UpdateControls(id);
        return TRUE;
    case kUnique:
    case kExisting:
        // Such a check needs an index, which this field may not build.
        if (Checked(*this, id) && mField.HasAnyOfOptions(kOptionNoAutoIndex) &&
            !mField.HasAnyOfOptions(kOptionIndexKept)) {
            // An index that is already kept is good enough, so only a field with neither is turned
            // down. The box is cleared whatever comes back from the alert.
            DBError error(8207);
            ShowCalcErrorAlert(error, mField.GetName(), {}, false);
            CheckDlgButton(id, 0);
        }
        UpdateControls(id);
        return TRUE;
    case kValueList:
        UpdateControls(kValueList);
        SetCtlFocus(kValueListPopup);
        return TRUE;
    case kRange:
        UpdateControls(kRange);
        if (Checked(*this, kRange)) SetCtlFocus(kRangeMin);
        return TRUE;
    case kCalc:
        if (Checked(*this, kCalc))
            RunCalculation();
        else
            mField.SetValidationOptions(mField.GetValidationOptions() & ~DBField::kValidCalc);
        UpdateControls(kCalc);
        return TRUE;
    case kSpecifyCalc:
        CheckDlgButton(kCalc, 1);
        RunCalculation();
        UpdateControls(kSpecifyCalc);
        return TRUE;
    case kMessage:
        UpdateControls(kMessage);
        if (Checked(*this, kMessage)) SetCtlFocus(kMessageText);
        return TRUE;
    case kMaxLength:
        UpdateControls(kMaxLength);
        if (Checked(*this, kMaxLength)) SetCtlFocus(kMaxLengthValue);
        return TRUE;
    case kAlways:
    // No update is needed here, as no other control depends on this pair.
    case kOnlyDuringEntry: CheckRadio(*this, kAlways, kOnlyDuringEntry, id); return TRUE;
    default: return CFieldOptionsPage::OnCommand(wParam, lParam);
    }
}

void CValidationOptionsPage::DoDataExchange(CDataExchange* pDX) {
    // A rule that cannot work as set is said when the page is left, and nothing of the page is kept.
    if (pDX->m_bSaveAndValidate && !CheckSettings()) {
        pDX->Fail();
        return;
    }
    CFieldOptionsPage::DoDataExchange(pDX);
}

// True when the page may be saved. The maximum length is tested first, and only while its box is
// on; the range is tested only for a checked rule on a field that is not a container.
bool CValidationOptionsPage::CheckSettings() {
    if (auto* edit = dynamic_cast<COVWholeEditCtl*>(GetCtl(kMaxLengthValue));
        edit && Checked(*this, kMaxLength) && !edit->Validate())
        return false;
    if (!Checked(*this, kRange) || !notContainer) return true;
    const unistring minimum = GetDlgItemText(kRangeMin);
    const unistring maximum = GetDlgItemText(kRangeMax);
    unistring bound;
    const DBError error = DBValidation::CheckRangeBounds(mField.GetDataType(), mField.GetIndexLanguage(),
                                                         minimum, maximum, bound);
    if (!error.IsError()) return true;
    // Finds the edit to send the user back to. With minimum "1" and maximum "abc", the bound that
    // comes back is "abc", which differs from the minimum, so the maximum gets the focus. A
    // missing bound is the maximum when the minimum has text. Otherwise it is the minimum.
    int item = kRangeMin;
    if (error.GetError() == DBValidation::kRangeBoundNotAValue) {
        SetAlertParams(bound, mField.GetName(), {}, {});
        if (bound != minimum) item = kRangeMax;
    } else {
        SetAlertParams(minimum, maximum, {}, {});
        if (error.GetError() == DBValidation::kRangeBoundMissing && !minimum.empty()) item = kRangeMax;
    }
    ReportError(error);
    SetCtlFocus(item);
    SelectAllText(*this, item);
    return false;
}

void CValidationOptionsPage::SaveToField() {
    // Starts from the kept word and sets or clears one bit per box, so bits this page does not
    // know survive.
    uint32_t options = mField.GetValidationOptions();
    options = WithBit(options, DBField::kValidNotEmpty, Checked(*this, kNotEmpty));
    options = WithBit(options, DBField::kValidUnique, Checked(*this, kUnique));
    options = WithBit(options, DBField::kValidExisting, Checked(*this, kExisting));
    options = WithBit(options, DBField::kValidCalc, Checked(*this, kCalc));
    options = WithBit(options, DBField::kValidRange, Checked(*this, kRange));
    options = WithBit(options, DBField::kValidValueList, Checked(*this, kValueList));
    options = WithBit(options, DBField::kValidAllowOverride, !Checked(*this, kAllowOverride));
    // The text is written only while the box is on; unchecking leaves the stored message in place
    // for later. The maximum length below is treated the same way.
    if (Checked(*this, kMessage)) mField.SetValidationMessage(GetDlgItemText(kMessageText));
    options = WithBit(options, DBField::kValidMessage, Checked(*this, kMessage));
    if (Checked(*this, kMaxLength)) {
        int64_t length = 1;
        if (auto* edit = dynamic_cast<COVWholeEditCtl*>(GetCtl(kMaxLengthValue))) length = edit->GetValue();
        mField.SetValidMaxDataLength(static_cast<int32_t>(length));
    }
    options = WithBit(options, DBField::kValidMaxLength, Checked(*this, kMaxLength));
    options = WithBit(options, DBField::kValidAlways, Checked(*this, kAlways));
    // All three strict bits are cleared before one is set, so the types exclude one another: row 1
    // gives 0x1000, row 2 gives 0x2000, row 3 gives 0x4000.
    options &= ~uint32_t{0x7000};
    if (Checked(*this, kStrict) && mStrictPopup) {
        const int32_t item = mStrictPopup->GetSelectedItem();
        if (item >= 1 && item <= 3) options |= uint32_t{0x1000} << (item - 1);
    }
    mField.SetValidationOptions(options);
    mField.SetValidRangeValues(GetDlgItemText(kRangeMin), GetDlgItemText(kRangeMax));
}

// ---- storage -------------------------------------------------------------------------

CStorageOptionsPage::CStorageOptionsPage(DBField& field, ContainerStorageChangeSet* changes)
    : CFieldOptionsPage(kTemplate, 2, field), mChanges(changes) {
    if (DBFileUser* fileUser = field.GetFileUser()) mLanguages.Load(*fileUser);
}

CStorageOptionsPage::~CStorageOptionsPage() = default;

// Enters the field in the change set as its storage stands now. While busy is set the page is
// changing values itself, which is not the user's doing and is not recorded. mNoted makes
// SaveToField enter the field again with its final storage.
void CStorageOptionsPage::NoteChange() {
    if (!mChanges || busy) return;
    mChanges->AddField(mField);
    mNoted = true;
}

// Relies on the three radio ids being consecutive: none is 0, minimal is 1, all is 2. With no
// button checked the answer is 0.
int CStorageOptionsPage::IndexChoice() const {
    for (int choice = 0; choice < 3; ++choice)
        if (IsDlgButtonChecked(kIndexNone + choice)) return choice;
    return 0;
}

BOOL CStorageOptionsPage::OnInitDialog() {
    // Covers the whole set-up, because CommitStoragePath below may store a path and would
    // otherwise record a change nobody made.
    busy = true;
    BOOL result = CFieldOptionsPage::OnInitDialog();
    SetParamTexts(mField.GetName());
    AttachWholeEditCtl(*this, kRepetitions, mField.GetMaxRepetitions(), 1, DBField::kMaxRepetitions, kTextLimit);
    // Remembered so that SaveToField touches the indexing only when the user picked another
    // choice.
    initialIndexChoice = mField.GetIndexingChoice();
    CheckRadio(*this, kIndexNone, kIndexAll, kIndexNone + initialIndexChoice);

    mLanguagePopup = AttachPopupCtl(*this, kLanguagePopup);
    if (mLanguagePopup) {
        // Set before the menu is built, since BuildMenu answers through its argument which row is
        // the selected one.
        mLanguages.SetSelectedLanguage(mField.GetIndexLanguage());
        uint16_t selected = 1;
        XMenu& menu = mLanguages.BuildMenu(selected);
        mLanguagePopup->SetItems(0, selected, menu);
    }
    const uint32_t options = mField.GetOptions();
    CheckDlgButton(kAutoIndex, (options & kOptionNoAutoIndex) ? 0 : 1);
    if (mField.GetMaxRepetitions() != 1) {
        SelectAllText(*this, kRepetitions);
        result = FALSE;
    }
    CheckDlgButton(kGlobal, (options & DBField::kOptionGlobal) ? 1 : 0);
    CheckDlgButton(kExternal, (options & DBField::kOptionStoredExternally) ? 1 : 0);
    CheckRadio(*this, kSecure, kOpen, mField.IsSecureContainer() ? kSecure : kOpen);

    // The file's base directories, the field's own selected.
    mDirectoryMenu = std::make_unique<XMenu>(10227);
    baseDirectoryIds.clear();
    // Row 1 stands when the field's directory is not in the catalog. Rows and baseDirectoryIds run
    // in step, row n having the id at n - 1.
    int selectedDirectory = 1;
    DBBaseDirectoryCatalog directories(mField.GetParentCatalog().GetFile());
    for (const KTSerialKey<9>& key : directories.GetOrdered(DBCatalog::kOrderByCreation)) {
        mDirectoryMenu->AppendItem(kFirstItemCommand + static_cast<UINT>(baseDirectoryIds.size()),
                                   directories.GetMemberName(key));
        baseDirectoryIds.push_back(static_cast<uint32_t>(key.GetValue()));
        if (baseDirectoryIds.back() == mField.GetBaseDirectoryID())
            selectedDirectory = static_cast<int>(baseDirectoryIds.size());
    }
    mDirectoryPopup = AttachPopupCtl(*this, kBaseDirectoryPopup);
    if (mDirectoryPopup) mDirectoryPopup->SetItems(0, selectedDirectory, *mDirectoryMenu);
    AttachEditCtl(*this, kStoragePath, 0);

    if (mField.GetDataType() == DBField::kDataContainer) {
        SetDlgItemText(kStoragePath, mField.GetOpenStoragePath());
        CommitStoragePath();
    }
    UpdateControls();
    busy = false;
    return result;
}

// Asking is also saving: the page's values are already in the field when this refuses, and the
// refusal only keeps the user on the page.
bool CStorageOptionsPage::IsOkayToSwitch() {
    return SaveToField();
}

BOOL CStorageOptionsPage::OnKillActive() {
    return IsOkayToSwitch() && CFieldOptionsPage::OnKillActive();
}

void CStorageOptionsPage::UpdateControls() {
    // A global field cannot be checked for unique or existing values, so while the validation page
    // demands either, the global box is cleared and locked.
    const bool globalAllowed = !mField.HasAnyOfValidationOptions(DBField::kValidUnique | DBField::kValidExisting);
    if (Checked(*this, kGlobal) && !globalAllowed) CheckDlgButton(kGlobal, 0);
    const bool global = Checked(*this, kGlobal);
    const bool container = mField.GetDataType() == DBField::kDataContainer;
    const bool indexing = !container && !global;
    // Choice 2 indexes everything already, which leaves nothing for automatic indexing to add.
    const bool autoIndex = indexing && IndexChoice() != 2;
    const bool shadow = mField.IsShadow();

    for (int id : {kGlobalLabel, kRepetitionsLabel, kRepetitions})
        EnableCtl(id, !shadow);
    EnableCtl(kGlobal, !shadow && globalAllowed);
    for (int id : {kIndexLabel, kIndexNote, kIndexGroup, kIndexAll, kIndexNone})
        EnableCtl(id, !shadow && indexing);
    EnableCtl(kIndexMinimal, !shadow && indexing && mField.GetDataType() == DBField::kDataText);
    EnableCtl(kAutoIndex, !shadow && autoIndex);

    // Index and language controls give way to the container controls further down; the field's
    // type decides which group is seen.
    for (int id : {kIndexLabel, kIndexNote, kIndexGroup, kIndexNone, kIndexMinimal, kIndexAll, kAutoIndex,
                   kLanguageLabel, kLanguageNote, kLanguagePopup})
        ShowCtl(id, !container);
    for (int id : {kLanguagePopup, kLanguageLabel, kLanguageNote})
        EnableCtl(id, !container);

    const bool external = Checked(*this, kExternal);
    for (int id : {kContainerGroup, kExternal, kExternalLabel, kBaseDirectoryPopup, kSecure, kOpen, kOpenLabel,
                   kStoragePath, kSpecifyPath})
        ShowCtl(id, container);
    for (int id : {kExternalLabel, kBaseDirectoryPopup, kSecure, kOpen})
        EnableCtl(id, external);
    // The path matters only with both external and open storage. The boxes keep their state when
    // external is unchecked, so both are tested.
    const bool open = external && Checked(*this, kOpen);
    EnableCtl(kStoragePath, open);
    EnableCtl(kSpecifyPath, open);
}

bool CStorageOptionsPage::SaveToField() {
    uint32_t options = mField.GetOptions();
    options = WithBit(options, kOptionNoAutoIndex, !Checked(*this, kAutoIndex));
    if (Checked(*this, kGlobal)) {
        options |= DBField::kOptionGlobal;
        // The reverse of the rule in UpdateControls: a field saved as global loses the two checks
        // it cannot have.
        if (mField.HasAnyOfValidationOptions(DBField::kValidUnique | DBField::kValidExisting))
            mField.SetValidationOptions(mField.GetValidationOptions() &
                                        ~(DBField::kValidUnique | DBField::kValidExisting));
    } else {
        options &= ~DBField::kOptionGlobal;
    }
    options = WithBit(options, DBField::kOptionStoredExternally, Checked(*this, kExternal));
    // Written before the directory and path are handled, as those calls work on the field itself.
    // The open bit is then added to a fresh reading of the options, so whatever changed in between
    // is kept.
    mField.SetOptions(options);
    busy = true;
    ChangeBaseDirectory();
    busy = false;
    CommitStoragePath();
    mField.SetOptions(WithBit(mField.GetOptions(), DBField::kOptionOpenStorage, Checked(*this, kOpen)));
    // A box clicked before the page wrote its choices left the storage of
    // then in the change set: it gets the storage written now.
    if (mNoted && mChanges) mChanges->AddField(mField);

    if (auto* edit = dynamic_cast<COVWholeEditCtl*>(GetCtl(kRepetitions)))
        mField.SetMaxRepetitions(static_cast<int32_t>(edit->GetValue()));
    // Without a selected language the field's own stays in force.
    if (!mLanguages.GetSelectedLanguage().empty()) mField.SetIndexLanguage(mLanguages.GetSelectedLanguage());
    if (IndexChoice() != initialIndexChoice) mField.SetIndexingChoice(IndexChoice());

    DBError error = mField.Validate();
    // Kept before the alert, which can change or clear the error it is given; the comparison below
    // shows whether it did.
    const int32_t code = error.GetError();
    if (error.IsError()) ShowCalcErrorAlert(error, mField.GetName(), {}, true);
    // Codes without a question of their own are told as they are; a
    // definition the engine refuses outright cannot be changed.
    if (error.IsError() && error.GetError() == code)
        ReportError(code == DBError::kInvalidRequest ? DBError(kDefinitionNotChanged) : error);
    return !error.IsError();
}

void CStorageOptionsPage::ChangeBaseDirectory() {
    if (!mDirectoryPopup) return;
    const int32_t position = mDirectoryPopup->GetSelectedItem();
    // Rows count from 1, so 0, nothing selected, is turned away together with rows past the end.
    if (position < 1 || static_cast<size_t>(position) > baseDirectoryIds.size()) return;
    const uint32_t id = baseDirectoryIds[static_cast<size_t>(position) - 1];
    // Choosing the same directory again is not a change and must not be recorded.
    if (id == mField.GetBaseDirectoryID()) return;
    mField.SetBaseDirectoryID(id);
    NoteChange();
}

// Runs when the edit loses the focus, before the formula dialog, on saving and at set-up. It does
// nothing while the text equals the stored formula, so repeated calls cost no new change. A
// refused text stays in the edit and is not stored.
void CStorageOptionsPage::CommitStoragePath() {
    KTSerialKey<9> context;
    unistring stored;
    mField.GetCalculationText(DBField::kCalcStoragePath, context, stored);
    const unistring text = GetDlgItemText(kStoragePath);
    if (text == stored) return;
    if (text.size() > kMaxPathLength) {
        SetAlertParams(unistring::FromNumber(static_cast<int64_t>(kMaxPathLength)));
        ReportError(DBError(kPathTooLong));
        SetCtlFocus(kStoragePath);
        return;
    }
    if (!mField.IsOpen()) return;
    // A new formula has no table occurrence to be read from yet, and one is needed to resolve its
    // field names.
    if (context == KUnknown) context = FirstOccurrenceOf(mField);
    DBError error = mField.SetCalculation(DBField::kCalcStoragePath, context, text, kStoragePathFlags, {});
    if (!error.IsError()) {
        // The formula is read back because storing may reword it. Showing the stored wording makes
        // the next comparison equal; otherwise each loss of focus would store it again.
        unistring normal;
        mField.GetCalculationText(DBField::kCalcStoragePath, context, normal);
        SetDlgItemText(kStoragePath, normal);
        NoteChange();
        return;
    }
    // A fault in the path's formula names its place there; others name the field.
    ShowCalcErrorAlert(error, DBScanError::Retrieve(error) ? text : mField.GetName(), {}, true);
    SetCtlFocus(kStoragePath);
}

BOOL CStorageOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = CommandId(wParam);
    const UINT code = CommandCode(wParam);
    if (code == kSelectionChanged && id == kLanguagePopup && mLanguagePopup) {
        mLanguages.SelectByIndex(static_cast<uint16_t>(mLanguagePopup->GetSelectedItem()));
        return TRUE;
    }
    if (code == kSelectionChanged && id == kBaseDirectoryPopup) {
        ChangeBaseDirectory();
        return TRUE;
    }
    if (code == EN_KILLFOCUS && id == kStoragePath) {
        CommitStoragePath();
        return TRUE;
    }
    if (code != BN_CLICKED) return CFieldOptionsPage::OnCommand(wParam, lParam);
    switch (id) {
    case kIndexNone:
    case kIndexMinimal:
    case kIndexAll:
        CheckRadio(*this, kIndexNone, kIndexAll, id);
        UpdateControls();
        return TRUE;
    case kGlobal: {
        const bool now = Checked(*this, kGlobal);
        DBField existing(mField.GetFieldCatalog(), mField.GetKey());
        // The question is asked only when the box differs from the field and a data field is
        // already kept in the file; a field just being created has no records to affect.
        if (now != mField.HasAnyOfOptions(DBField::kOptionGlobal) &&
            mField.GetFieldType() == DBField::kFieldTypeData && existing.Exists()) {
            DBError error(kGlobalChangeQuestion);
            ShowCalcErrorAlert(error, mField.GetName(), {}, true);
            // An error still set after the alert means the change was refused, so the box goes
            // back to its earlier state.
            if (error.IsError()) CheckDlgButton(kGlobal, now ? 0 : 1);
        }
        // A global field cannot be stored externally; the external box below refuses the opposite
        // order of clicks.
        if (Checked(*this, kGlobal)) CheckDlgButton(kExternal, 0);
        UpdateControls();
        return TRUE;
    }
    case kExternal:
        if (Checked(*this, kGlobal)) {
            ShowErrorAlert(DBError(DBField::kGlobalStoredExternally));
            CheckDlgButton(kExternal, 0);
            return TRUE;
        }
        NoteChange();
        UpdateControls();
        return TRUE;
    case kSecure:
    case kOpen:
        CheckRadio(*this, kSecure, kOpen, id);
        NoteChange();
        UpdateControls();
        return TRUE;
    case kSpecifyPath: {
        // Stores the typed text first, so the formula dialog opens with it and not with the
        // previous path.
        CommitStoragePath();
        FieldCalcModel model(mField, DBField::kCalcStoragePath);
        if (RunCalculationDialog(&model)) {
            KTSerialKey<9> context;
            unistring text;
            mField.GetCalculationText(DBField::kCalcStoragePath, context, text);
            SetDlgItemText(kStoragePath, text);
            NoteChange();
        }
        return TRUE;
    }
    default: return CFieldOptionsPage::OnCommand(wParam, lParam);
    }
}

// ---- furigana ------------------------------------------------------------------------

CEnterFuriganaPage::CEnterFuriganaPage(DBField& field) : CFieldOptionsPage(kTemplate, 3, field) {}

CEnterFuriganaPage::~CEnterFuriganaPage() = default;

// A field cannot be paired with itself, and only a text field holding data can take the reading. A
// row past the end is refused too.
bool CEnterFuriganaPage::IsRowEnabled(size_t row) const {
    if (row >= mRowKeys.size() || mRowKeys[row] == mField.GetKey().GetValue()) return false;
    DBField other(mField.GetFieldCatalog(), KTSerialKey<9>(mRowKeys[row]));
    return other.GetFieldType() == DBField::kFieldTypeData && other.GetDataType() == DBField::kDataText;
}

BOOL CEnterFuriganaPage::OnInitDialog() {
    const BOOL result = CFieldOptionsPage::OnInitDialog();
    const bool on = mField.HasAnyOfOptions(DBField::kOptionFurigana);
    int32_t form = 0;
    KTSerialKey<9> paired;
    // On failure both outputs are set back, so the page starts with the first form and no paired
    // field.
    if (!mField.GetYomiganaInput(form, paired)) {
        form = 0;
        paired = KTSerialKey<9>();
    }
    ShowCtl(kFieldLabel, false);
    ShowCtl(kFormLabel, false);

    DBFieldCatalog& fields = mField.GetFieldCatalog();
    mRowKeys.clear();
    int selected = -1;
    // Every field gets a row, also one that cannot be paired, so that the list's row number is the
    // index into mRowKeys.
    for (const KTSerialKey<9>& key : fields.GetOrdered(DBCatalog::kOrderByCreation)) {
        AddItemRow(kFieldList, fields.GetMemberName(key));
        if (paired != KUnknown && key == paired) selected = static_cast<int>(mRowKeys.size());
        mRowKeys.push_back(key.GetValue());
    }
    if (selected >= 0) SetItemSelection(kFieldList, selected);
    anyEnabled = false;
    // One usable row is enough, so the search stops at the first; with none, UpdateControls
    // disables the box.
    for (size_t row = 0; row < mRowKeys.size() && !anyEnabled; ++row)
        anyEnabled = IsRowEnabled(row);
    CheckDlgButton(kOn, on ? 1 : 0);

    mFormMenu = MenuFromTexts(13002, 2280, 6);
    mFormPopup = AttachPopupCtl(*this, kFormPopup);
    // Forms count from 0 and pop-up rows from 1, so form 2 is row 3; SaveToField subtracts the one
    // again.
    if (mFormPopup) mFormPopup->SetItems(0, form + 1, *mFormMenu);
    UpdateControls();
    ShowCtl(kFieldLabel, true);
    ShowCtl(kFormLabel, true);
    return result;
}

void CEnterFuriganaPage::UpdateControls() {
    EnableCtl(kOn, anyEnabled);
    const bool on = Checked(*this, kOn);
    for (int id : {kFieldLabel, kFormLabel, kFormPopup, kFieldList})
        EnableCtl(id, on);
}

void CEnterFuriganaPage::SaveToField() {
    uint32_t options = mField.GetOptions();
    const int row = GetItemSelection(kFieldList);
    KTSerialKey<9> key;
    // A row that cannot be paired leaves the key empty. The stored pair is then untouched and the
    // option is saved as off, even with the box checked.
    if (row >= 0 && IsRowEnabled(static_cast<size_t>(row))) {
        key = KTSerialKey<9>(mRowKeys[static_cast<size_t>(row)]);
        const int32_t form = mFormPopup ? mFormPopup->GetSelectedItem() - 1 : 0;
        // With nothing selected the row is 0 and the form would be -1; it is raised to the first
        // form.
        mField.SetYomiganaInput(form < 0 ? 0 : form, key);
    }
    options = WithBit(options, DBField::kOptionFurigana, Checked(*this, kOn) && key != KUnknown);
    mField.SetOptions(options);
}

BOOL CEnterFuriganaPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = CommandId(wParam);
    const UINT code = CommandCode(wParam);
    if ((code == BN_CLICKED && id == kOn) || (code == kSelectionChanged && (id == kFieldList || id == kFormPopup))) {
        UpdateControls();
        return TRUE;
    }
    return CFieldOptionsPage::OnCommand(wParam, lParam);
}
