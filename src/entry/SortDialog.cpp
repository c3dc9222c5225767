/*
 * Runs the Sort Records dialog, in which a sort order is built and changed in place. The picker
 * joins two lists, source fields and sort levels, to one set of option controls. With a level
 * selected those controls change that level; with a source field selected they hold the choices
 * that the next move will copy into a new level. Control messages come in through Update, go to
 * OnControl, and end by refreshing the dialog's buttons. The dialog around it decides which
 * buttons exist, validates the order before it closes, and turns the outcome into a
 * SortDialogResult for the caller.
 */
#include "entry/SortDialog.h"

#include "constants/StepFlags.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/SpecifyFieldDialog.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/RunningScript.h"
#include "ui/dialogs/lists/OVCatalogPopup.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

#include <cstdlib>

using namespace Quarn;

namespace {

constexpr int32_t kSortRecordsStep = 39;
constexpr int32_t kUnsortRecordsStep = 21;
constexpr int32_t kFieldInSortOrder = 4052;
constexpr int32_t kNoneSelected = -1;

// A default-made key stands for "none" here: no summary field, no value list, no table occurrence.
bool IsNullKey(const KTSerialKey<9>& key) {
    return key == KTSerialKey<9>();
}

// The level list's images, in the order of its image numbers: the field, the
// three orders, the two orders with a summary field, the lock. Made once for
// every later dialog; a list that could not be made is tried again next time,
// so a resource module loaded later still gives the images.
const XImageList* SortLevelImages() {
    static std::unique_ptr<XImageList> made;
    if (made) return made.get();
    auto images = std::make_unique<XImageList>();
    // The place in this list matters, not the size of the number, so 1510 comes last. One failed
    // image drops the whole list, since a gap would shift the images after it.
    for (uint32_t number : {1511u, 1560u, 1561u, 1562u, 1563u, 1564u, 1510u})
        if (!images->AddResourceImage(number)) return nullptr;
    made = std::move(images);
    return made.get();
}

} // namespace

// ---- the picker -------------------------------------------------------------------

OVSortGenFieldListPicker::OVSortGenFieldListPicker(COVDialog& dialog, DBFileUser& fileUser, DBSortSpec& sortSpec,
                                                   const KTAbstractKey& tableAliasKey, OVLayout* layout)
    : XUIBehavior(dialog), mDialog(dialog), mFileUser(fileUser), mSortSpec(sortSpec), mContextKey(tableAliasKey),
      mLayout(layout) {}

// The dialog holds a plain pointer to the broadcaster, so it is taken off before the member frees
// it. The other members then go in reverse order of declaration: the mediator before the lists and
// pop-up it points to, each list control before its data.
OVSortGenFieldListPicker::~OVSortGenFieldListPicker() {
    if (mBroadcaster) mDialog.RemoveBroadcaster(mBroadcaster.get());
}

// Makes the data objects first, then the controls on them, then the pop-ups and the mediator that
// ties them together. The lists exist even when this returns false, but the mediator and the
// pop-up objects do not, and no broadcaster has been added that could lead a message to them.
bool OVSortGenFieldListPicker::InitPicker() {
    // Levels are unlocked for the user here: the dialog edits every one.
    for (DBSortSpec::Entry& entry : mSortSpec.GetEntryVector())
        entry.applicationFlags &= ~DBSortSpec::Entry::kLocked;
    mFieldList = std::make_unique<OVFieldListData>(nullptr, nullptr, false);
    mSortList = std::make_unique<OVSortFieldListData>(mFileUser, nullptr, mSortSpec, mContextKey);
    mFieldCtrl = std::make_unique<CWinListCtrl>(mFieldList.get());
    mSortCtrl = std::make_unique<CWinListCtrl>(mSortList.get());
    mSortCtrl->SetImageList(SortLevelImages());
    // The name fills the first column; the second is just wide enough for the order's image.
    mSortCtrl->SetColumnWidths({0, 20});
    COVPopupCtl* tablePopup = AttachPopupCtl(mDialog, kTablePopup);
    COVPopupCtl* valueListPopup = AttachPopupCtl(mDialog, kValueListPopup);
    mLanguagePopup = AttachPopupCtl(mDialog, kLanguagePopup);
    if (!tablePopup || !valueListPopup || !mLanguagePopup || !AttachListCtrl(mDialog, kFieldList, *mFieldCtrl) ||
        !AttachListCtrl(mDialog, kSortList, *mSortCtrl))
        return false;

    // The layout's row (given one), the window's occurrence, then those
    // related to it and the rest.
    std::unique_ptr<TableAliasPopupModel> model;
    // Only the model differs between the two cases; the same pop-up class works on either.
    if (mLayout)
        model = std::make_unique<TableAliasLayoutPopupModel>();
    else
        model = std::make_unique<TableAliasPopupModel>();
    mTablePopup = std::make_unique<OVTableAliasPopup>(*tablePopup, std::move(model));
    // Without a layout mLayoutList stays null, and the mediator below is given that null pointer.
    if (mLayout) {
        mTablePopup->SetLayout(mLayout);
        mLayoutList = std::make_unique<OVUserFieldListData>(mFileUser, nullptr, mLayout->GetTableAliasKey());
        mLayoutList->SetLayout(mLayout);
    }
    mTablePopup->SetRelationContext(mContextKey, false, true, true);
    mTablePopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    mTablePopup->SelectTableAlias(mContextKey);
    mMediator = std::make_unique<OVFieldListLayoutMediator>(mFileUser, mTablePopup.get(), mFieldList.get(),
                                                            mLayoutList.get(), mContextKey);
    mMediator->SetTablePopup(mTablePopup.get());
    mMediator->ResetPopupSelection(mFieldCtrl.get());

    mValueListPopup = std::make_unique<OVCatalogPopup>(*valueListPopup);
    mValueListPopup->SetCatalog(mFileUser.GetValueListCatalog());
    mValueListPopup->SelectKey(mValueList);

    mLanguages.Load(mFileUser);
    mLanguages.SetSelectedLanguage(IndexLanguageList::kDefaultLanguage);
    uint16_t selected = 1;
    XMenu& menu = mLanguages.BuildMenu(selected);
    mLanguagePopup->SetItems(0, selected, menu);

    // kMove, 102, and kSummaryName, 123, are the lowest and highest ids in the picker's enum. This
    // comes after the mediator and pop-ups are made because OnControl uses them without a check.
    mBroadcaster = std::make_unique<XWndBroadcaster>(kMove, kSummaryName, *this);
    mDialog.AddBroadcaster(mBroadcaster.get());
    // Nothing is selected yet, so the level controls start disabled. Ascending is ticked all the
    // same, which gives the first moved field a defined order.
    EnableSortControls(false, 0, 0);
    mDialog.CheckDlgButton(kAscending, 1);
    mDialog.ShowCtl(kSummaryName, false);
    return true;
}

// The search starts at -1, before the first row, so row 0 can be found too. A negative result
// means no selection, also while the control has not been made.
int32_t OVSortGenFieldListPicker::SelectedLevel() const {
    return mSortCtrl ? mSortCtrl->GetNextSelection(-1) : kNoneSelected;
}

int32_t OVSortGenFieldListPicker::SelectedField() const {
    return mFieldCtrl ? mFieldCtrl->GetNextSelection(-1) : kNoneSelected;
}

// On false both outputs keep what the caller put in them, which is why callers start them at 0.
// The field must exist in its catalog before a DBField is made on it.
bool OVSortGenFieldListPicker::GetSourceFieldTypes(int32_t row, int32_t& fieldType, int32_t& dataType) const {
    DBFieldSpec fieldSpec;
    if (!mMediator->GetFieldSpec(row, fieldSpec)) return false;
    DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(mFileUser);
    if (!fields || !fields->MemberExists(fieldSpec.GetFieldKey())) return false;
    const DBField field(*fields, fieldSpec.GetFieldKey());
    fieldType = field.GetFieldType();
    dataType = field.GetDataType();
    return true;
}

// Finds the entry whose menu position equals the pop-up's selected item. The result is empty when
// no entry has that position, and callers then keep the language they had.
std::string OVSortGenFieldListPicker::ChosenLanguage() const {
    const int32_t item = mLanguagePopup ? mLanguagePopup->GetSelectedItem() : 0;
    for (const IndexLanguageEntry& entry : mLanguages.GetEntries())
        if (entry.position == item) return entry.locale;
    return {};
}

// Sets the state of every level control from the kind of field shown. Type 0 means the field could
// not be looked up: the order buttons may still be enabled, but the language controls are not.
void OVSortGenFieldListPicker::EnableSortControls(bool enabled, int32_t fieldType, int32_t dataType) {
    const bool summary = fieldType == DBField::kFieldTypeSummary;
    mDialog.EnableCtl(kAscending, enabled);
    mDialog.EnableCtl(kDescending, enabled);
    mDialog.EnableCtl(kSummaryName, enabled);
    mDialog.EnableCtl(kByValueList, enabled && !summary);
    // A summary field and a value list exclude each other, so the choice falls back to ascending.
    // This has to come before the value list pop-up is enabled below, as that reads the same
    // button. Only the buttons change here; OnSummaryButton changes the level itself.
    if (summary && mDialog.IsDlgButtonChecked(kByValueList)) {
        mDialog.CheckDlgButton(kByValueList, 0);
        mDialog.CheckDlgButton(kAscending, 1);
    }
    mDialog.EnableCtl(kValueListPopup, enabled && mDialog.IsDlgButtonChecked(kByValueList));
    mDialog.EnableCtl(kSummaryCheck, enabled);
    mDialog.EnableCtl(kSummarySpecify, enabled);
    // Only text is collated in a language.
    const bool language = enabled && fieldType != 0 && dataType == DBField::kDataText;
    mDialog.EnableCtl(kLanguageCheck, language);
    mDialog.EnableCtl(kLanguagePopup, language && mDialog.IsDlgButtonChecked(kLanguageCheck));
}

// Puts the name in curly quotes. An empty name is left without them, so that the test at the end
// can hide the text instead of showing an empty pair.
void OVSortGenFieldListPicker::ShowSummaryName(const DBFieldSpec& fieldSpec) {
    unistring name = fieldSpec.GetName(mFileUser, DBFieldSpec::kNameField);
    if (!name.empty()) name = u"\u201C" + name + u"\u201D";
    mDialog.SetCtlText(kSummaryName, name);
    mDialog.ShowCtl(kSummaryName, !name.empty());
}

// Loads the controls from a level. The order code is 0 for ascending, 1 for descending and 2 for a
// value list, so exactly one of the three buttons is ticked for these codes.
void OVSortGenFieldListPicker::ShowSortEntry(int32_t row) {
    KTSerialKey<9> valueList;
    const int32_t code = mSortList->GetOrderCode(row, valueList);
    mDialog.CheckDlgButton(kAscending, code == 0);
    mDialog.CheckDlgButton(kDescending, code == 1);
    mDialog.CheckDlgButton(kByValueList, code == 2);
    // For the other orders mValueList is kept, so ticking the value list button later brings back
    // the list last chosen.
    if (code == 2) {
        mValueList = valueList;
        mValueListPopup->SelectKey(valueList);
    }
    int32_t fieldType = 0;
    int32_t dataType = 0;
    mSortList->GetFieldTypes(row, fieldType, dataType);
    const DBFieldSpec summary = mSortList->GetSummarySpec(row);
    const bool hasSummary = !IsNullKey(summary.GetFieldKey());
    mDialog.CheckDlgButton(kSummaryCheck, hasSummary);
    // A level with a summary field is treated as a summary whatever its own field is, which turns
    // the value list off. The data type stays that of the field sorted, so a text field can still
    // have a language.
    if (hasSummary) fieldType = DBField::kFieldTypeSummary;
    ShowSummaryName(summary);
    const std::string locale = mSortList->GetLocaleOverride(row);
    mDialog.CheckDlgButton(kLanguageCheck, !locale.empty());
    // Without an override the pop-up keeps its earlier choice, ready for when the box is ticked
    // again.
    if (!locale.empty()) {
        mLanguages.SetSelectedLanguage(locale);
        mLanguagePopup->SetSelectedItem(mLanguages.GetSelectedIndex());
    }
    EnableSortControls(true, fieldType, dataType);
}

void OVSortGenFieldListPicker::ShowSourceField(int32_t row) {
    int32_t fieldType = 0;
    int32_t dataType = 0;
    GetSourceFieldTypes(row, fieldType, dataType);
    // The pending summary field would go with this field on a move, so the controls already follow
    // the summary rules, but only while its box is ticked.
    if (mDialog.IsDlgButtonChecked(kSummaryCheck) && !IsNullKey(mPendingSummary.GetFieldKey()))
        fieldType = DBField::kFieldTypeSummary;
    EnableSortControls(true, fieldType, dataType);
}

// Writes the chosen order into the selected level and does nothing without one. Descending on row
// 2, for example, sets row 2 to descending with a null value list key, which drops a list the
// level had before.
void OVSortGenFieldListPicker::ApplySortOrder(int button) {
    const int32_t row = SelectedLevel();
    if (row < 0) return;
    if (button == kByValueList)
        mSortList->SetEntryOrder(row, false, mValueList);
    else
        mSortList->SetEntryOrder(row, button == kDescending, KTSerialKey<9>());
}

// Handles both the summary box and its Specify button. The box is read after the click: unticked
// by its own click, it removes the summary field; in the other cases the field dialog is run. The
// target is the selected level or, without one, the pending summary for the next move.
void OVSortGenFieldListPicker::OnSummaryButton(int button) {
    const int32_t row = SelectedLevel();
    const bool checked = mDialog.IsDlgButtonChecked(kSummaryCheck);
    if (button == kSummaryCheck && !checked) {
        mPendingSummary = {};
        if (row >= 0) mSortList->SetSummarySpec(row, {});
    } else {
        DBFieldSpec fieldSpec = row >= 0 ? mSortList->GetSummarySpec(row) : mPendingSummary;
        // A spec without a table occurrence gets the dialog's context, so that the field dialog
        // has one to start from.
        if (IsNullKey(fieldSpec.GetTableAliasKey())) fieldSpec.Set(mContextKey, fieldSpec.GetFieldKey(), fieldSpec.GetRepetition());
        if (button == kSummarySpecify && !checked) mDialog.CheckDlgButton(kSummaryCheck, 1);
        // Only summary fields may order the groups.
        CSpecifyFieldDialog dialog(fieldSpec, mFileUser, false, false,
                                   {DBField::kFieldTypeData, DBField::kFieldTypeCalculation}, mContextKey, false);
        if (dialog.DoModal() == IDOK && dialog.IsFieldChosen()) {
            // Kept as pending even when a level is being edited, so a field moved later takes the
            // same summary field while the box is ticked.
            mPendingSummary = fieldSpec;
            if (row >= 0) {
                mSortList->SetSummarySpec(row, fieldSpec);
                // The level must be changed as well as the buttons. Without ApplySortOrder it
                // would keep its value list while the dialog showed ascending.
                if (mDialog.IsDlgButtonChecked(kByValueList)) {
                    mDialog.CheckDlgButton(kByValueList, 0);
                    mDialog.CheckDlgButton(kAscending, 1);
                    ApplySortOrder(kAscending);
                }
            }
        } else {
            // Undoes the tick when no field was chosen. A click on the box itself goes back to
            // unticked; Specify goes back to what the box showed before, ticked or not.
            mDialog.CheckDlgButton(kSummaryCheck, button == kSummaryCheck ? 0 : checked);
        }
    }
    if (row >= 0) {
        ShowSortEntry(row);
    } else {
        if (const int32_t field = SelectedField(); field >= 0) ShowSourceField(field);
        ShowSummaryName(mPendingSummary);
    }
}

// Appends the selected source field as a new level, with its options taken from the controls.
// Container and summary fields are passed over without a message, and a field already in the order
// is reported and not added. In each case the controls are then disabled and the source selection
// is cleared.
void OVSortGenFieldListPicker::OnMove() {
    const int32_t row = SelectedField();
    int32_t fieldType = 0;
    int32_t dataType = 0;
    if (row >= 0 && GetSourceFieldTypes(row, fieldType, dataType) && dataType != DBField::kDataContainer &&
        fieldType != DBField::kFieldTypeSummary) {
        // The same codes as in ShowSortEntry. Code 1 makes a descending entry; 0 and 2 both make
        // an ascending one, and 2 adds the value list key.
        const int32_t code = mDialog.IsDlgButtonChecked(kByValueList) ? 2 : mDialog.IsDlgButtonChecked(kDescending);
        DBFieldSpec fieldSpec;
        mMediator->GetFieldSpec(row, fieldSpec);
        int32_t existing = -1;
        if (mSortList->FindField(fieldSpec, existing)) {
            ReportError(DBError(kFieldInSortOrder));
        } else {
            DBSortSpec::Entry entry(fieldSpec, code != 1, code == 2 ? mValueList : KTSerialKey<9>());
            if (mDialog.IsDlgButtonChecked(kSummaryCheck)) entry.summaryField = mPendingSummary;
            if (mDialog.IsDlgButtonChecked(kLanguageCheck)) entry.locale = ChosenLanguage();
            mSortList->InsertField(mSortList->GetItemCount(), fieldSpec, &entry);
        }
    }
    EnableSortControls(false, 0, 0);
    mFieldCtrl->SelectNone();
}

// InitPicker took the lock off the levels that were there at the start, so these are cleared along
// with the ones added since.
void OVSortGenFieldListPicker::OnClearAll() {
    mSortList->ClearUnlocked();
    EnableSortControls(false, 0, 0);
}

// The signature is compared first because the static_cast does no check of its own.
void OVSortGenFieldListPicker::Update(const XAspect& aspect) {
    if (aspect.GetSigniture() != XWndNotification::kSigniture) return;
    const auto& note = static_cast<const XWndNotification&>(aspect);
    OnControl(note.GetControlId());
}

// The two lists share one set of controls, so selecting a row in one clears the selection in the
// other. A list left without a selection disables the controls only if the other has none either;
// otherwise they still belong to the other list's row.
void OVSortGenFieldListPicker::OnControl(int id) {
    switch (id) {
    case kTablePopup:
        mMediator->OnPopupChanged(mFieldCtrl.get());
        break;
    case kFieldList:
        mLastList = kFieldList;
        if (const int32_t row = SelectedField(); row >= 0) {
            mSortCtrl->SelectNone();
            ShowSourceField(row);
        } else if (SelectedLevel() < 0) {
            EnableSortControls(false, 0, 0);
        }
        ShowSummaryName(mPendingSummary);
        break;
    case kSortList:
        mLastList = kSortList;
        if (const int32_t row = SelectedLevel(); row >= 0) {
            mFieldCtrl->SelectNone();
            ShowSortEntry(row);
        } else if (SelectedField() < 0) {
            EnableSortControls(false, 0, 0);
            mDialog.SetCtlText(kSummaryName, {});
        }
        break;
    case kValueListPopup:
        // The key is remembered even when no level is selected, as OnMove uses it for the next
        // level sorted by value list.
        if (KTSerialKey<9> key; mValueListPopup->GetSelectedKey(key)) {
            mValueList = key;
            ApplySortOrder(kByValueList);
        }
        break;
    case kLanguagePopup:
        if (const std::string locale = ChosenLanguage(); !locale.empty()) {
            mLanguages.SetSelectedLanguage(locale);
            if (const int32_t row = SelectedLevel(); row >= 0) mSortList->SetLocaleOverride(row, locale);
        }
        break;
    case kAscending:
    case kDescending:
    case kByValueList:
        // While the source list was used last, the buttons only hold the choice for the next move
        // and leave the levels alone.
        if (mLastList == kSortList) ApplySortOrder(id);
        mDialog.EnableCtl(kValueListPopup, id == kByValueList);
        break;
    case kSummaryCheck:
    case kSummarySpecify:
        OnSummaryButton(id);
        break;
    case kLanguageCheck: {
        const bool checked = mDialog.IsDlgButtonChecked(kLanguageCheck);
        mDialog.EnableCtl(kLanguagePopup, checked);
        // An empty locale means no override, which is also how ShowSortEntry reads it.
        if (const int32_t row = SelectedLevel(); row >= 0)
            mSortList->SetLocaleOverride(row, checked ? ChosenLanguage() : std::string());
        break;
    }
    case kMove:
        OnMove();
        break;
    case kClearAll:
        OnClearAll();
        break;
    default:
        break;
    }
    // The picker accepts any COVDialog, and only a CSortDialog has these buttons. The refresh
    // follows each control message because a move or a clear can change whether there are levels
    // to sort by.
    if (auto* dialog = dynamic_cast<CSortDialog*>(&mDialog)) dialog->UpdateButtons();
}

// ---- the dialog -------------------------------------------------------------------

CSortDialog::CSortDialog(DBFileUser& fileUser, const KTAbstractKey& tableAliasKey, DBSortSpec& sortSpec,
                         uint16_t flags, OVLayout* layout)
    : ModalDialogWin(kTemplate), mFileUser(fileUser), mTableAliasKey(tableAliasKey), mSortSpec(sortSpec),
      mOriginal(sortSpec), mFlags(flags), mLayout(layout) {}

// The picker is a member, so it is destroyed before the dialog's base class, and its destructor
// can still take its broadcaster off the dialog.
CSortDialog::~CSortDialog() = default;

// The sign of the step id is dropped before comparing, so 39 and -39 both answer Sort. An answer
// given this way opens no window and leaves the order as it was, without validating it.
int CSortDialog::DoModal() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    if (runtime && runtime->HasFlag(StepFlags::kNoDialog)) {
        const int32_t step = std::abs(runtime->GetStepID());
        if (step == kSortRecordsStep) return kSortDialogSort;
        if (step == kUnsortRecordsStep) return kSortDialogUnsort;
        return kSortDialogCancel;
    }
    return ModalDialogWin::DoModal();
}

// The picker has to be ready before UpdateButtons counts levels and fields. FALSE tells Windows
// that the focus has already been set, here to the table pop-up; TRUE would move it to the default
// control.
BOOL CSortDialog::OnInitDialog() {
    const BOOL result = ModalDialogWin::OnInitDialog();
    // What the caller gave may name fields gone since; Sort says so.
    (void)mSortSpec.Validate(mFileUser);
    mPicker = std::make_unique<OVSortGenFieldListPicker>(*this, mFileUser, mSortSpec, mTableAliasKey, mLayout);
    if (!mPicker->InitPicker()) {
        EndDialog(kSortDialogCancel);
        return result;
    }
    CheckDlgButton(kKeepSorted, !mSortSpec.HasFlags(DBSortSpec::kKeepOnChange));
    UpdateButtons();
    GotoDlgCtrl(OVSortGenFieldListPicker::kTablePopup);
    return FALSE;
}

// Specify-only mode shows OK in place of Sort and Unsort. With levels present the default is OK or
// Sort by mode; with none it is Cancel, even where kHideCancel hides that button.
void CSortDialog::UpdateButtons() {
    const bool levels = mPicker && mPicker->GetSortList().HasEntries();
    const bool specifyOnly = mFlags & kSpecifyOnly;
    ShowCtl(kSort, !specifyOnly);
    ShowCtl(kUnsort, !specifyOnly);
    ShowCtl(IDOK, specifyOnly);
    EnableCtl(specifyOnly ? IDOK : kSort, levels);
    EnableCtl(kUnsort, !specifyOnly);
    SetDefaultButton(levels ? (specifyOnly ? IDOK : kSort) : IDCANCEL);
    ShowCtl(IDCANCEL, !(mFlags & kHideCancel));
    EnableCtl(OVSortGenFieldListPicker::kMove, mPicker && mPicker->GetFieldListCtrl().GetItemCount() > 0);
}

// The box and the flag are opposites: ticked clears kKeepOnChange, unticked sets it. The other
// flags of the order are kept.
void CSortDialog::TakeKeepSorted() {
    uint32_t flags = mSortSpec.GetFlags();
    if (IsDlgButtonChecked(kKeepSorted))
        flags &= ~DBSortSpec::kKeepOnChange;
    else
        flags |= DBSortSpec::kKeepOnChange;
    mSortSpec.SetFlags(flags);
}

// On an invalid order it reports the error and returns false with the dialog still open, so the
// user can correct the levels.
bool CSortDialog::ValidateAndEnd(int result) {
    // The box as it stands when the order is confirmed, however it was set.
    TakeKeepSorted();
    if (const DBError error = mSortSpec.Validate(mFileUser); error.IsError()) {
        ReportError(error);
        return false;
    }
    EndDialog(result);
    return true;
}

// Sort and Unsort count as handled even in specify-only mode, where they do nothing. Unsort skips
// validation, since the order is not going to be used.
BOOL CSortDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case kSort:
        if (!(mFlags & kSpecifyOnly)) ValidateAndEnd(kSortDialogSort);
        return TRUE;
    case kUnsort:
        if (!(mFlags & kSpecifyOnly)) EndDialog(kSortDialogUnsort);
        return TRUE;
    case kKeepSorted:
        TakeKeepSorted();
        return TRUE;
    default:
        break;
    }
    return ModalDialogWin::OnCommand(wParam, lParam);
}

// Outside specify-only mode an OK command is swallowed, so the dialog cannot end with a result its
// mode does not have.
void CSortDialog::OnOK() {
    if (mFlags & kSpecifyOnly) ValidateAndEnd(kSortDialogOK);
}

void CSortDialog::OnCancel() {
    // The copy was taken in the constructor, before InitPicker unlocked the levels, so the lock
    // marks come back too. In the sorting mode the edits stay in the caller's order.
    if (mFlags & kSpecifyOnly) mSortSpec = mOriginal;
    EndDialog(kSortDialogCancel);
}

// Gives true for 1, 100 and 103, with unsort set only for 103. Cancel, 2, and not made, -1, give
// false, and unsort is written in those cases too.
bool AnswerSortDialog(int32_t result, bool& unsort) {
    unsort = result == kSortDialogUnsort;
    return result == kSortDialogSort || result == kSortDialogOK || unsort;
}
