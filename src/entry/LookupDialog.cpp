/*
 * Lets the user define a field's lookup and stores it. OnInitDialog opens the dialog's own field
 * definition, builds the two occurrence popups, the field list and the mediator between them, and
 * then LoadLookup puts the stored lookup into the controls. From then on the controls hold the
 * state: OnCommand passes each choice to UpdateControls, which works out afresh what is enabled
 * and shown. OnOK reads the controls back into a new definition and commits it, while OnCancel
 * aborts the open definition.
 */
#include "entry/LookupDialog.h"

#include "basekit/Unicode.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LockConflictHandler.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

using namespace Quarn;

namespace {

// What a list or a drop-down says when the user picks a row.
constexpr UINT kLookupPicked = 1;
constexpr uint32_t kLookupConstantLimit = 255;

bool RadioOn(const CDialog& dialog, int id) {
    return dialog.IsDlgButtonChecked(id) == 1;
}

} // namespace

CLookupDlog::CLookupDlog(DBField& field) : COVDialog(kTemplate), mField(field) {}

CLookupDlog::~CLookupDlog() = default;

// A popup without a selection gives KUnknown, whatever GetSelectedKey may have left in the key.
// The callers compare with KUnknown to see whether anything is chosen.
KTSerialKey<9> CLookupDlog::ChosenKey(OVTableAliasPopup& popup) const {
    KTSerialKey<9> key(KUnknown);
    if (!popup.GetSelectedKey(key)) return KTSerialKey<9>(KUnknown);
    return key;
}

BOOL CLookupDlog::OnInitDialog() {
    // The definition is opened here, apart from any sheet that holds the same
    // field open: OK commits only what this dialog set, Cancel drops only that.
    if (DBError error = mField.Open(); error.IsError()) {
        ReportError(error);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    mHasLookup = mField.GetLookupDef(mLookup);
    SetParamTexts(mField.GetName());
    const BOOL result = COVDialog::OnInitDialog();

    DBFileUser* fileUser = mField.GetFileUser();
    mFieldList = std::make_unique<OVFieldListData>(nullptr, nullptr, false);
    mListCtrl = std::make_unique<CWinListCtrl>(mFieldList.get());
    COVPopupCtl* sourceCtl = AttachPopupCtl(*this, kSourcePopup);
    COVPopupCtl* contextCtl = AttachPopupCtl(*this, kContextPopup);
    if (!fileUser || !sourceCtl || !contextCtl || !AttachListCtrl(*this, kFieldList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    CheckDlgButton(kKeep, 0);
    AttachEditCtl(*this, kConstantText, kLookupConstantLimit);

    // The occurrence to start from is one of the field's own table; without a
    // stored one, the first of them.
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    const KTSerialKey<9> baseTable = mField.GetFieldCatalog().GetBaseTableKey();
    // Stays KUnknown if the catalog has no occurrence of the field's table; the context popup then
    // starts without a known choice.
    KTSerialKey<9> firstAlias(KUnknown);
    for (const KTSerialKey<9>& key : aliases.GetOrdered(DBCatalog::kOrderByCreation))
        if (aliases.GetBaseTableKey(key) == baseTable) {
            firstAlias = key;
            break;
        }
    // A stored context counts only while its occurrence still exists and still belongs to the
    // field's table. Otherwise the first occurrence found above takes its place.
    const bool contextStored = mHasLookup && !(mLookup.context == KTSerialKey<9>(KUnknown)) &&
                               aliases.MemberExists(mLookup.context) &&
                               aliases.GetBaseTableKey(mLookup.context) == baseTable;
    const KTSerialKey<9> context = contextStored ? mLookup.context : firstAlias;

    mContext = std::make_unique<OVTableAliasPopup>(*contextCtl);
    mContext->GetModel().SetBaseTableFilter(baseTable, KLocalToFile);
    mContext->SetCatalog(aliases);
    mContext->SelectTableAlias(context);

    mSource = std::make_unique<OVTableAliasPopup>(*sourceCtl);
    mSource->SetRelationContext(context, false, true, true);
    mSource->SetCatalog(aliases);
    // Without a stored lookup the source is unknown, and UpdateControls then keeps the controls
    // that depend on it disabled.
    mSource->SelectTableAlias(mHasLookup ? mLookup.source.GetTableAliasKey() : KTSerialKey<9>(KUnknown));

    mMediator = std::make_unique<OVFieldListMediator>(*fileUser, mSource.get(), mFieldList.get(), context);
    mMediator->SetTablePopup(mSource.get());
    // Has to come before LoadLookup, which searches the field list for the stored field's row.
    mMediator->OnPopupChanged(mListCtrl.get());

    LoadLookup();
    UpdateControls(true);
    // FALSE tells Windows that the focus has been set already. With a constant, UpdateControls may
    // have moved it to the text, and TRUE would let the dialog manager move it away again.
    return mHasLookup && mLookup.type == DBField::kLookupConstant ? FALSE : result;
}

void CLookupDlog::LoadLookup() {
    // No lookup, or a type not listed below, shows as kKeep.
    int radio = kKeep;
    if (mHasLookup) switch (mLookup.type) {
        case DBField::kLookupNextLower: radio = kNextLower; break;
        case DBField::kLookupNextHigher: radio = kNextHigher; break;
        case DBField::kLookupConstant: radio = kConstant; break;
        default: break;
        }
    for (int id = kKeep; id <= kConstant; ++id)
        CheckDlgButton(id, id == radio ? 1 : 0);
    // The box says the opposite of the stored flag: it is checked when kLookupSkipEmpty is absent,
    // and also when there is no lookup yet. OnOK turns it round again.
    CheckDlgButton(kCopyEmpty, mHasLookup && (mLookup.flags & DBField::kLookupSkipEmpty) ? 0 : 1);
    SetDlgItemText(kConstantText, mField.GetDataType() == DBField::kDataContainer
                                      ? XGetResString(329, kContainerText, 2)
                                      : mField.GetLookupConstant());
    if (mHasLookup) {
        const int32_t row = mFieldList->FindItemByKey(mLookup.source.GetFieldKey());
        // A stored field that is not in the list leaves no row selected, and UpdateControls then
        // disables OK.
        if (row >= 0) mListCtrl->SelectItem(row);
    }
}

// Runs after every choice and reads the controls anew, so it can be called in any state once the
// popups and the list exist. `focus` allows it to move the focus to the constant's text; a click
// in the field list passes false so that the list keeps it.
void CLookupDlog::UpdateControls(bool focus) {
    DBFileUser* fileUser = mField.GetFileUser();
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    const KTSerialKey<9> context = ChosenKey(*mContext);
    mSource->SetRelationContext(context, false, true, true);
    const KTSerialKey<9> source = ChosenKey(*mSource);
    const bool sourceChosen = !(source == KTSerialKey<9>(KUnknown));

    // The relation line names the context's match field, which the engine
    // compares with the related occurrence's own.
    unistring matchName = XGetResString(329, kNoRelationText, 2);
    KTSerialKey<9> ownField;
    KTSerialKey<9> otherField;
    if (sourceChosen && aliases.GetRelationship(context, source, ownField, otherField))
        if (DBFieldCatalog* fields = fileUser->GetFieldCatalog(aliases.GetBaseTableKey(context)))
            matchName = aliases.GetMemberName(context) + u"::" + fields->GetMemberName(ownField);
    // Relationships here join one pair of match fields, so the line for
    // several pairs is never the one shown.
    const unistring sourceName = sourceChosen ? aliases.GetMemberName(source) : unistring();
    SetDlgItemText(kRelationLine, Unicode::ParamText(XGetResString(329, kRelationText, 2), mField.GetName(),
                                                     matchName, sourceName));
    ShowCtl(kRelationLine, sourceChosen);
    // Covers the identifiers 102 to 111, so the two popups (100 and 112) stay usable without a
    // source. This broad pass must come first: the steps below disable single controls again, and
    // running it later would undo them.
    for (int id = kSourceLabel; id <= kNoMatchLabel; ++id)
        if (id != kRelationLine) EnableCtl(id, sourceChosen);

    // Every occurrence here is of a table of this file, so the nearest-value
    // choices are open to any occurrence whose table is known.
    const bool nearestAllowed = sourceChosen && aliases.MemberExists(source) &&
                                !(aliases.GetBaseTableKey(source) == KTSerialKey<9>(KUnknown));
    EnableCtl(kNextLower, sourceChosen && nearestAllowed);
    EnableCtl(kNextHigher, sourceChosen && nearestAllowed);
    // A nearest-value choice that is no longer allowed would stay checked on a disabled button and
    // be stored by OnOK, so the choice goes back to kKeep.
    if (!nearestAllowed && (RadioOn(*this, kNextLower) || RadioOn(*this, kNextHigher))) {
        for (int id = kKeep; id <= kConstant; ++id)
            CheckDlgButton(id, id == kKeep ? 1 : 0);
    }

    EnableCtl(IDOK, mListCtrl->GetSelectedCount() > 0);

    // A container field shows a notice in place of a constant, so its text stays disabled even
    // when the constant choice is on.
    if (sourceChosen && mField.GetDataType() == DBField::kDataContainer) {
        EnableCtl(kConstantText, false);
        return;
    }
    const bool constant = sourceChosen && RadioOn(*this, kConstant);
    EnableCtl(kConstantText, constant);
    if (constant) {
        SetEditCtlSelection(*this, kConstantText, 0, -1);
        if (focus) GotoDlgCtrl(kConstantText);
    }
}

BOOL CLookupDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The mediator is made last in OnInitDialog, so once it exists the popups and the list do too.
    // Commands sent while the dialog is still being built go to the base class.
    if (!mMediator) return COVDialog::OnCommand(wParam, lParam);
    if (code == kLookupPicked && id == kSourcePopup) {
        // The popup takes over the picked row first, because the mediator and UpdateControls both
        // work from its selected key.
        mSource->UpdateSelectedTableAlias();
        mMediator->OnPopupChanged(mListCtrl.get());
        UpdateControls(true);
        return TRUE;
    }
    if (code == kLookupPicked && id == kContextPopup) {
        mContext->UpdateSelectedTableAlias();
        UpdateControls(true);
        return TRUE;
    }
    if (id == kFieldList) {
        UpdateControls(false);
        return TRUE;
    }
    if (id >= kKeep && id <= kConstant) {
        // The four choices are switched by hand: the one clicked is set and the other three
        // cleared. This relies on their identifiers running without a gap from 104 to 107.
        for (int radio = kKeep; radio <= kConstant; ++radio)
            CheckDlgButton(radio, radio == id ? 1 : 0);
        UpdateControls(true);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CLookupDlog::OnOK() {
    // Searching from -1 finds the first selected row. Without one, or without a field behind it,
    // the dialog stays open and nothing is written.
    const int32_t row = mListCtrl->GetNextSelection(-1);
    if (row < 0) return;
    DBField::LookupDef lookup;
    if (!mMediator->GetFieldSpec(row, lookup.source)) return;
    // The lookup always names the first repetition of the source field.
    lookup.source.SetRepetition(1);
    lookup.context = ChosenKey(*mContext);
    lookup.type = RadioOn(*this, kNextLower)    ? DBField::kLookupNextLower
                  : RadioOn(*this, kNextHigher) ? DBField::kLookupNextHigher
                  : RadioOn(*this, kConstant)   ? DBField::kLookupConstant
                                                : DBField::kLookupKeep;
    lookup.flags = RadioOn(*this, kCopyEmpty) ? 0 : DBField::kLookupSkipEmpty;
    DBError error;
    // The constant is written only when that choice is on, so any other choice leaves the stored
    // one untouched. For a container the control holds the notice, not a value, so an empty text
    // is passed instead.
    if (lookup.type == DBField::kLookupConstant)
        error = mField.SetLookupConstant(mField.GetDataType() == DBField::kDataContainer ? unistring()
                                                                                          : GetDlgItemText(kConstantText));
    // Each step runs only if the one before succeeded, so a constant or definition that is refused
    // never reaches the commit.
    if (!error.IsError()) error = mField.SetLookupDef(lookup);
    if (!error.IsError())
        error = CommitSchemaChange(mField.GetFileUser(), mField.GetFieldCatalog().GetBaseTableKey(),
                                   [this] { return mField.Commit(); });
    // A cancelled commit returns to the open dialog without a message, and an error does so after
    // its report. As the controls are unchanged, the next OK builds the definition from them
    // again.
    if (error.IsCancel()) return;
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    COVDialog::OnOK();
}

void CLookupDlog::OnCancel() {
    // Drops what was set on the dialog's definition, including anything left by an OK whose commit
    // failed.
    mField.Abort();
    COVDialog::OnCancel();
}

// Also false when the dialog could not be set up, since OnInitDialog then ends it with IDCANCEL.
bool RunLookupDialog(DBField& field) {
    CLookupDlog dialog(field);
    return dialog.DoModal() == IDOK;
}
