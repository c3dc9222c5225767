/*
 * Edits a summary field's definition through radio buttons for the kind, a list of fields to
 * summarise and, when the option calls for it, a second list with its table occurrence pop-up. The
 * two list classes ask the dialog which kind is in force and which field is being defined, so the
 * enabled rows follow the buttons without being stored. OnInitDialog opens the field and loads its
 * definition; after that OnCommand passes user changes through UpdateControls and UpdateOK. OnOK
 * settles the controls once more, writes the definition and commits it, while OnCancel abandons
 * the open field.
 */
#include "definitions/SummaryDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XMenu.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FieldDefinitionWatcher.h"
#include "ui/dialogs/LockConflictHandler.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

using namespace Quarn;
using Summary = DBField::SummaryDef;

namespace {

// What a list item and a drop-down say when the user picks a row.
constexpr UINT kSelectionChanged = 1;
constexpr int32_t kClientTexts = 329;
constexpr int32_t kAllTogetherText = 1574, kIndividuallyText = 1575;
// Loops over the kinds run from 100 to 107, so the kinds' item numbers must stay consecutive and
// nothing else may use a number between them.
constexpr int kFirstKind = CSummaryDlog::kTotal, kLastKind = CSummaryDlog::kList;

struct KindRow {
    int item;
    int32_t type;
    int32_t optionText; // 0: the kind has no option
};

// Ties each radio button to its summary type and to the caption its option box takes. SaveToField
// reads the table from item to type, LoadFromField from type to item.
constexpr KindRow kKinds[] = {
    {CSummaryDlog::kTotal, Summary::kTotal, 511},
    {CSummaryDlog::kAverage, Summary::kAverage, 512},
    {CSummaryDlog::kCount, Summary::kCount, 513},
    {CSummaryDlog::kMinimum, Summary::kMinimum, 0},
    {CSummaryDlog::kMaximum, Summary::kMaximum, 0},
    {CSummaryDlog::kStandardDeviation, Summary::kStandardDeviation, 518},
    {CSummaryDlog::kFraction, Summary::kFractionOfTotal, 514},
    {CSummaryDlog::kList, Summary::kList, 0},
};

// Null for an item that is no kind, including the 0 that GetKindItem returns when nothing is
// checked.
const KindRow* RowOfItem(int item) {
    for (const KindRow& row : kKinds)
        if (row.item == item) return &row;
    return nullptr;
}

// A type without a row gives 0, which leaves every kind button unchecked after loading.
int ItemOfType(int32_t type) {
    for (const KindRow& row : kKinds)
        if (row.type == type) return row.item;
    return 0;
}

// These two kinds also have the restart box; their second field is asked for only when that box is
// checked as well as the option.
bool TakesGrouping(int item) {
    return item == CSummaryDlog::kTotal || item == CSummaryDlog::kCount;
}

// The kinds whose second field may come from another table occurrence.
bool TakesOccurrence(int item) {
    return TakesGrouping(item) || item == CSummaryDlog::kFraction;
}

// Shared test of both lists. False for a negative row, a row without a key, the field being
// defined or a field without type information; the two type results count only when it returns
// true.
bool TypeInfo(const OVFieldListData& list, const CSummaryDlog& dialog, int32_t row, int32_t& fieldType,
              int32_t& dataType) {
    uint32_t options = 0;
    KTSerialKey<9> key;
    return row >= 0 && list.GetMemberKey(row, key) && !dialog.IsDefinedField(list.GetCatalog(), key) &&
           list.GetFieldTypeInfo(row, fieldType, dataType, options);
}

bool IsSummarisable(int32_t fieldType) {
    return fieldType == DBField::kFieldTypeData || fieldType == DBField::kFieldTypeCalculation;
}

// The first occurrence of the table, the one its own fields are seen from.
KTSerialKey<9> OwnOccurrence(DBTableAliasCatalog& aliases, const KTSerialKey<9>& table) {
    for (const KTSerialKey<9>& key : aliases.GetOrdered(DBCatalog::kOrderByCreation))
        if (aliases.GetBaseTableKey(key) == table) return key;
    // With no occurrence of the table the key is unknown, and RetargetSecondList then shows no
    // related prefix.
    return KTSerialKey<9>(KUnknown);
}

} // namespace

// ---- the two field lists ---------------------------------------------------------

OVSummaryOfFieldListData::OVSummaryOfFieldListData(DBFieldCatalog* catalog, const CSummaryDlog& dialog)
    : OVFieldListData(catalog, nullptr, false, true), mDialog(dialog) {}

// The answer depends on the kind checked at the moment of the call, so a change of kind can
// disable the row already selected. UpdateControls looks for that.
bool OVSummaryOfFieldListData::IsItemEnabled(int32_t row) const {
    int32_t fieldType = 0, dataType = 0;
    if (!TypeInfo(*this, mDialog, row, fieldType, dataType) || !IsSummarisable(fieldType)) return false;
    switch (mDialog.GetKindItem()) {
    case CSummaryDlog::kCount:
        // Counting accepts any known data type, containers included, since nothing has to be added
        // up or compared.
        return dataType != 0;
    case CSummaryDlog::kList:
        return dataType != DBField::kDataContainer;
    default:
        // The remaining kinds take the span from number to timestamp, so a text field can be
        // counted or listed but not totalled. The test relies on the order of the data type
        // constants.
        return dataType >= DBField::kDataNumber && dataType <= DBField::kDataTimestamp;
    }
}

OVSummaryByFieldListData::OVSummaryByFieldListData(DBFieldCatalog* catalog, const CSummaryDlog& dialog)
    : OVFieldListData(catalog, nullptr, false, false), mDialog(dialog) {}

// The kind plays no part here: text qualifies as well as numbers, dates and times, whatever the
// summary does with the field.
bool OVSummaryByFieldListData::IsItemEnabled(int32_t row) const {
    int32_t fieldType = 0, dataType = 0;
    return TypeInfo(*this, mDialog, row, fieldType, dataType) && IsSummarisable(fieldType) &&
           dataType >= DBField::kDataText && dataType <= DBField::kDataTimestamp;
}

// ---- the dialog -------------------------------------------------------------------

CSummaryDlog::CSummaryDlog(DBField& field, bool untitled)
    : COVDialog(untitled ? kTemplateUntitled : kTemplate), mField(field) {}

CSummaryDlog::~CSummaryDlog() = default;

int32_t CSummaryDlog::SummaryTypeOfItem(int item) {
    const KindRow* row = RowOfItem(item);
    return row ? row->type : 0;
}

// The catalog is compared as well as the key, because the second list may show another table,
// where an equal key does not mean this field.
bool CSummaryDlog::IsDefinedField(const DBCatalog* catalog, const KTSerialKey<9>& key) const {
    return catalog == &mField.GetFieldCatalog() && key == mField.GetKey();
}

// Before the window exists only the remembered kind can answer. Afterwards a checked button other
// than mKind wins: with mKind at kTotal and both 100 and 102 checked, the result is 102. Only if
// there is no such button does mKind itself count, and 0 means nothing is checked.
int CSummaryDlog::GetKindItem() const {
    if (!m_hWnd) return mKind;
    for (int item = kFirstKind; item <= kLastKind; ++item)
        if (item != mKind && IsDlgButtonChecked(item) == 1) return item;
    return mKind != 0 && IsDlgButtonChecked(mKind) == 1 ? mKind : 0;
}

void CSummaryDlog::SettleKind() {
    // The kind must be read before the loop below, which clears the very checks GetKindItem
    // compares.
    mKind = GetKindItem();
    for (int item = kFirstKind; item <= kLastKind; ++item)
        CheckDlgButton(item, item == mKind ? 1 : 0);
}

BOOL CSummaryDlog::OnInitDialog() {
    // Everything later reads or writes the open field, so a field that will not open ends the
    // dialog before any control is set up.
    const DBError error = mField.Open();
    if (error.IsError()) {
        ReportError(error);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetParamTexts(mField.GetName());
    const BOOL result = COVDialog::OnInitDialog();

    DBFieldCatalog& fields = mField.GetFieldCatalog();
    mSummarised = std::make_unique<OVSummaryOfFieldListData>(&fields, *this);
    mSecond = std::make_unique<OVSummaryByFieldListData>(&fields, *this);
    mSummarisedCtrl = std::make_unique<CWinListCtrl>(mSummarised.get());
    mSecondCtrl = std::make_unique<CWinListCtrl>(mSecond.get());
    COVPopupCtl* tables = AttachPopupCtl(*this, kTablePopup);
    mRepetitions = AttachPopupCtl(*this, kRepetitionPopup);
    DBFileUser* fileUser = mField.GetFileUser();
    if (!AttachListCtrl(*this, kSummarisedList, *mSummarisedCtrl) || !AttachListCtrl(*this, kSecondList, *mSecondCtrl) ||
        !tables || !mRepetitions || !fileUser) {
        // The field was opened above, so giving up here has to abandon it as well as end the
        // dialog.
        mField.Abort();
        EndDialog(IDCANCEL);
        return result;
    }
    mSummarisedCtrl->SetColumnWidths({0});
    mSecondCtrl->SetColumnWidths({0});
    mTables = std::make_unique<OVTableAliasPopup>(*tables);
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    const KTSerialKey<9> own = OwnOccurrence(aliases, fields.GetBaseTableKey());
    mTables->SetRelationContext(own, false, true, true);
    mTables->SetCatalog(aliases);
    mTables->SelectTableAlias(own);
    mRepetitionMenu = std::make_unique<XMenu>(kRepetitionPopup, unistring());
    ShowCtl(kRepetitionPopup, true);
    // Loading fills the repetition menu and selects rows and an occurrence, so the lists, pop-ups
    // and menu above must exist by now. UpdateControls then shows what the loaded kind needs, and
    // UpdateOK judges the final selections.
    LoadFromField();
    UpdateControls();
    UpdateOK();
    return result;
}

void CSummaryDlog::LoadFromField() {
    Summary summary;
    const bool defined = !mField.GetSummaryDef(summary).IsError();
    mKind = defined ? ItemOfType(summary.GetSummaryType()) : 0;
    // A field that keeps no definition yet starts on the first kind.
    if (!defined) mKind = kTotal;
    // The buttons are set before any row is examined, since the enabled state of the rows below is
    // worked out from them.
    for (int item = kFirstKind; item <= kLastKind; ++item)
        CheckDlgButton(item, item == mKind ? 1 : 0);
    // One box stands for two flags: SaveToField writes the running flag for totals and counts and
    // the option flag for other kinds, so either one checks it.
    CheckDlgButton(kOption, defined && summary.HasFlags(Summary::kOptionFlag | Summary::kRunningFlag) ? 1 : 0);
    CheckDlgButton(kRestart, defined && summary.HasFlags(Summary::kRestartFlag) ? 1 : 0);

    mRepetitionMenu->DeleteAll();
    mRepetitionMenu->AppendItem(1, DBResource::GetResourceString(kClientTexts, kAllTogetherText));
    mRepetitionMenu->AppendItem(2, DBResource::GetResourceString(kClientTexts, kIndividuallyText));
    // Item 2, individually, stands for the repetitions flag; SaveToField compares with the same
    // number.
    mRepetitions->SetItems(0, defined && summary.HasFlags(Summary::kRepetitionsFlag) ? 2 : 1, *mRepetitionMenu);

    const DBFieldSpec& summarised = summary.GetField();
    if (!defined || summarised.GetFieldKey() == KTSerialKey<9>(KUnknown)) {
        // With no summarised field to restore, the first row that suits the kind is selected.
        for (int32_t row = 0; row < mSummarised->GetItemCount(); ++row)
            if (mSummarised->IsItemEnabled(row)) {
                mSummarisedCtrl->SelectItem(row);
                break;
            }
    } else if (const int32_t row = mSummarised->FindItemByKey(summarised.GetFieldKey()); row >= 0) {
        mSummarisedCtrl->SelectItem(row);
    }

    const DBFieldSpec& second = summary.GetAuxField();
    if (defined && !(second.GetFieldKey() == KTSerialKey<9>(KUnknown))) {
        // An unknown occurrence leaves the pop-up on the table's own one, selected in
        // OnInitDialog.
        if (!(second.GetTableAliasKey() == KTSerialKey<9>(KUnknown))) mTables->SelectTableAlias(second.GetTableAliasKey());
        // The list must show the right table before the key is looked up in it, and a change of
        // catalog clears the selection, so the row is selected last.
        RetargetSecondList();
        if (const int32_t row = mSecond->FindItemByKey(second.GetFieldKey()); row >= 0) mSecondCtrl->SelectItem(row);
    }
    UpdateOK();
}

// Average needs a weight and fraction a subtotal field as soon as the option is checked. A total
// or count needs one only with restart checked too, so a plain running total can be accepted
// without it.
bool CSummaryDlog::NeedsSecondField() const {
    const int kind = GetKindItem();
    if (IsDlgButtonChecked(kOption) != 1) return false;
    return kind == kAverage || kind == kFraction || (TakesGrouping(kind) && IsDlgButtonChecked(kRestart) == 1);
}

void CSummaryDlog::RetargetSecondList() {
    DBFileUser* fileUser = mField.GetFileUser();
    if (!fileUser || !mTables) return;
    DBFieldCatalog* catalog = &mField.GetFieldCatalog();
    bool prefix = false;
    KTSerialKey<9> chosen;
    if (TakesOccurrence(GetKindItem()) && mTables->GetSelectedKey(chosen)) {
        DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
        // If the chosen occurrence's table has no catalog, the list falls back to the fields of
        // the summary's own table.
        if (DBFieldCatalog* fields = fileUser->GetFieldCatalog(aliases.GetBaseTableKey(chosen))) catalog = fields;
        const KTSerialKey<9> context = mTables->GetContextKey();
        // Names get the related prefix only when the chosen occurrence differs from the known
        // context one.
        prefix = !(context == KTSerialKey<9>(KUnknown)) && !(context == chosen);
    }
    mSecond->SetRelatedPrefix(prefix);
    // The selection is dropped only when the table really changes, because a row number means
    // nothing in another catalog. Repeated calls for the same table therefore keep the user's
    // choice.
    if (catalog != mSecond->GetCatalog()) {
        mSecond->SetCatalog(catalog);
        mSecondCtrl->SelectNone();
    }
}

// Brings visibility, captions and selections into line with the checked buttons. It leaves the OK
// button alone, so callers follow it with UpdateOK.
void CSummaryDlog::UpdateControls() {
    const int kind = GetKindItem();
    const KindRow* row = RowOfItem(kind);
    bool secondShown = false;
    // Both captions start hidden and at most one comes back: the weight caption for an average,
    // the other for the remaining kinds with a second field.
    ShowCtl(kWeightedLabel, false);
    ShowCtl(kSecondLabel, false);
    if (!row || row->optionText == 0) {
        ShowCtl(kOption, false);
    } else {
        ShowCtl(kOption, true);
        SetDlgItemText(kOption, DBResource::GetResourceString(kClientTexts, row->optionText));
        if (NeedsSecondField()) {
            ShowCtl(kind == kAverage ? kWeightedLabel : kSecondLabel, true);
            secondShown = true;
        }
    }
    ShowCtl(kRestart, TakesGrouping(kind));
    // Restart has meaning only within the option, so its box is enabled only while the option is
    // checked.
    EnableCtl(kRestart, IsDlgButtonChecked(kOption) == 1);
    ShowCtl(kSecondList, secondShown);
    ShowCtl(kTablePopup, secondShown && TakesOccurrence(kind));
    RetargetSecondList();

    // The summarised field must suit the kind: else the first that does.
    const int32_t selected = SelectedRow(*mSummarisedCtrl);
    // A switch from count to total, for instance, can leave a text field selected. The loop then
    // offers each row in turn and stops at the first one the list reports as selected.
    if (selected < 0 || !mSummarised->IsItemEnabled(selected)) {
        mSummarisedCtrl->SelectNone();
        for (int32_t candidate = 0; candidate < mSummarised->GetItemCount(); ++candidate)
            if (GetDlgItem(kSummarisedList)->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(candidate), 0) == candidate)
                break;
    }
}

int32_t CSummaryDlog::SelectedRow(const CWinListCtrl& list) const {
    return list.GetNextSelection(-1);
}

// OK needs a summarised field and, where the kind asks for one, a second field. While either is
// lacking, Cancel becomes the default button so that Enter does not point at a disabled OK.
void CSummaryDlog::UpdateOK() {
    const bool ready =
        SelectedRow(*mSummarisedCtrl) >= 0 && (!NeedsSecondField() || SelectedRow(*mSecondCtrl) >= 0);
    EnableCtl(IDOK, ready);
    SetDefaultButton(ready ? IDOK : IDCANCEL);
}

// Builds the definition from the controls and hands it to the field without committing it. False
// means there was no usable row or the field refused the definition; only the refusal is reported.
bool CSummaryDlog::SaveToField() {
    const int32_t summarisedRow = SelectedRow(*mSummarisedCtrl);
    KTSerialKey<9> summarisedKey;
    if (summarisedRow < 0 || !mSummarised->GetMemberKey(summarisedRow, summarisedKey)) return false;
    const int32_t type = SummaryTypeOfItem(GetKindItem());
    const bool option = IsDlgButtonChecked(kOption) == 1;
    uint8_t flags = 0;
    if (mRepetitions->GetSelectedItem() == 2) flags |= Summary::kRepetitionsFlag;
    if (option) {
        // For totals and counts the option box means running, and restart is recorded only beneath
        // it.
        if (type == Summary::kTotal || type == Summary::kCount) {
            flags |= Summary::kRunningFlag;
            if (IsDlgButtonChecked(kRestart) == 1) flags |= Summary::kRestartFlag;
        } else if (type != Summary::kList) {
            flags |= Summary::kOptionFlag;
        }
    }
    DBFieldSpec second;
    const bool takesSecond = option && (type == Summary::kTotal || type == Summary::kAverage ||
                                        type == Summary::kFractionOfTotal ||
                                        (type == Summary::kCount && (flags & Summary::kRestartFlag)));
    KTSerialKey<9> secondKey;
    if (takesSecond && mSecondCtrl->GetNextSelection(-1) >= 0 &&
        mSecond->GetMemberKey(mSecondCtrl->GetNextSelection(-1), secondKey)) {
        KTSerialKey<9> occurrence(KUnknown);
        // A weight comes from the summary's own table, so an average leaves the occurrence
        // unknown; other kinds record the one chosen in the pop-up.
        if (type != Summary::kAverage) mTables->GetSelectedKey(occurrence);
        second = DBFieldSpec(occurrence, secondKey);
        // The option flag also marks that a second field is present: a running total that restarts
        // by a field carries the running, restart and option flags together.
        flags |= Summary::kOptionFlag;
    }
    Summary summary;
    summary.SetSummaryType(type);
    summary.SetField(DBFieldSpec(KTSerialKey<9>(KUnknown), summarisedKey));
    summary.SetAuxField(second);
    summary.SetFlags(flags);
    const DBError error = mField.SetSummaryDef(summary);
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

BOOL CSummaryDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Until OnInitDialog has built the lists, the handlers below would use null pointers, so
    // earlier commands go to the base class.
    if (!mSummarised) return COVDialog::OnCommand(wParam, lParam);
    if (id == kSummarisedList || id == kSecondList) {
        UpdateOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id >= kFirstKind && id <= kLastKind) {
        // The kind is settled first, because UpdateControls and the lists' enabled rows both read
        // the buttons.
        SettleKind();
        UpdateControls();
        UpdateOK();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kOption || id == kRestart)) {
        // Unchecking the option also clears restart, so checking the option again starts without
        // it.
        if (id == kOption && IsDlgButtonChecked(kOption) != 1) CheckDlgButton(kRestart, 0);
        UpdateControls();
        UpdateOK();
        return TRUE;
    }
    if (code == kSelectionChanged && id == kTablePopup) {
        // The pop-up takes in the new choice before RetargetSecondList asks it for the selected
        // key.
        mTables->UpdateSelectedTableAlias();
        RetargetSecondList();
        UpdateControls();
        UpdateOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CSummaryDlog::OnOK() {
    // Checks set without a click reach here unexamined.
    SettleKind();
    if (IsDlgButtonChecked(kOption) != 1) CheckDlgButton(kRestart, 0);
    UpdateControls();
    UpdateOK();
    // UpdateOK has just set the button from the settled controls, so its enabled state serves as
    // the final check before anything is written.
    if (!::IsWindowEnabled(GetDlgItem(IDOK)->m_hWnd) || !SaveToField()) return;
    // The commit runs inside CommitSchemaChange, which is given the file user and the key of the
    // table being changed. A cancelled result keeps the dialog open without a message; any other
    // error is reported first.
    const DBError error = CommitSchemaChange(mField.GetFileUser(), mField.GetFieldCatalog().GetBaseTableKey(),
                                             [this] { return mField.Commit(); });
    if (error.IsCancel()) return;
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    // Announced only after the commit has succeeded, so listeners are not told of a definition
    // that was refused.
    NotifyFieldDefinitionsChanged(false, {mField.GetName()});
    EndDialog(IDOK);
}

std::u16string CSummaryDlog::GetMainText() const {
    // Joins the checked button's caption and the selected row's text with a space; the field part
    // is left out before the list exists or when no row is selected.
    std::u16string text = GetDlgItemText(GetKindItem());
    if (mSummarisedCtrl)
        if (const int32_t row = mSummarisedCtrl->GetNextSelection(-1); row >= 0)
            text += u" " + std::u16string(mSummarised->GetItemText(row, 0));
    return text;
}

void CSummaryDlog::OnCancel() {
    COVDialog::OnCancel();
    mField.Abort();
}
