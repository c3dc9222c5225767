/*
 * Carries a choice in the pop-up through to the rows below it and turns a row back into a field
 * key or spec. The chosen occurrence is resolved to its base table, whose field catalog goes to
 * the field list. The layout variant can instead swap the control's model for the layout's list,
 * and its row lookups follow the same mode flag. Both change handlers share mBusy, so a change
 * notice that arrives while one is being handled is dropped.
 */
#include "ui/dialogs/lists/OVFieldListMediator.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "platkit/XListData.h"

using namespace Quarn;

OVFieldListMediator::OVFieldListMediator(DBFileUser& fileUser, OVTableAliasPopup* popup, OVFieldListData* fieldList,
                                         const KTAbstractKey& contextKey)
    : mFileUser(fileUser), mPopup(popup), mFieldList(fieldList), mContextKey(contextKey) {}

KTSerialKey<9> OVFieldListMediator::GetTableKey() const {
    KTSerialKey<9> key(KUnknown);
    // A failed lookup returns a fresh KUnknown, whatever the call may have left in key.
    if (!mPopup || !mPopup->GetSelectedKey(key)) return KTSerialKey<9>(KUnknown);
    return key;
}

bool OVFieldListMediator::GetFieldKey(int32_t row, KTSerialKey<9>& key) const {
    return mFieldList && mFieldList->GetMemberKey(row, key);
}

// The spec is filled in even when the row has no field, so callers must check the result before
// using it.
bool OVFieldListMediator::GetFieldSpec(int32_t row, DBFieldSpec& fieldSpec) const {
    KTSerialKey<9> field;
    const bool found = GetFieldKey(row, field);
    fieldSpec.Set(GetTableKey(), field, 1);
    return found;
}

// The pop-up's own context wins over the one given at construction. An unknown context turns the
// prefix off, and an occurrence missing from the catalog empties the list.
void OVFieldListMediator::Retarget() {
    if (!mFieldList) return;
    const KTSerialKey<9> chosen = GetTableKey();
    const KTSerialKey<9> context = mPopup ? mPopup->GetContextKey() : mContextKey;
    mFieldList->SetRelatedPrefix(!(context == KTSerialKey<9>(KUnknown)) && !(chosen == context));
    DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
    mFieldList->SetCatalog(aliases.MemberExists(chosen) ? mFileUser.GetFieldCatalog(aliases.GetBaseTableKey(chosen))
                                                        : nullptr);
    // Needed because two occurrences can share a base table: going from the context occurrence to
    // another one of the same table passes the same catalog, which keeps its rows, while the
    // prefix has just changed.
    mFieldList->Reload();
}

void OVFieldListMediator::OnPopupChanged(CWinListCtrl*) {
    if (!mPopup || mBusy) return;
    mBusy = true;
    mPopup->UpdateSelectedTableAlias();
    Retarget();
    mBusy = false;
}

void OVFieldListMediator::SetTablePopup(OVTableAliasPopup* popup) {
    mPopup = popup;
    if (!popup && mFieldList)
        mFieldList->SetCatalog(nullptr);
    else
        Retarget();
}

// ---- with the layout's row ---------------------------------------------------------

OVFieldListLayoutMediator::OVFieldListLayoutMediator(DBFileUser& fileUser, OVTableAliasPopup* popup,
                                                     OVFieldListData* fieldList, OVUserFieldListData* layoutList,
                                                     const KTAbstractKey& contextKey)
    : OVFieldListMediator(fileUser, popup, fieldList, contextKey), mLayoutList(layoutList) {}

bool OVFieldListLayoutMediator::HasLayoutRow() const {
    return mLayoutList && mPopup && mPopup->GetModel().HasLayout();
}

bool OVFieldListLayoutMediator::GetFieldKey(int32_t row, KTSerialKey<9>& key) const {
    if (!mLayoutMode) return OVFieldListMediator::GetFieldKey(row, key);
    key = KTSerialKey<9>(KUnknown);
    if (!mLayoutList) return true;
    DBFieldSpec fieldSpec;
    if (!mLayoutList->GetFieldSpec(row, fieldSpec)) return false;
    key = fieldSpec.GetFieldKey();
    return true;
}

bool OVFieldListLayoutMediator::GetFieldSpec(int32_t row, DBFieldSpec& fieldSpec) const {
    if (!mLayoutMode) return OVFieldListMediator::GetFieldSpec(row, fieldSpec);
    if (mLayoutList) return mLayoutList->GetFieldSpec(row, fieldSpec);
    fieldSpec.Set(KTSerialKey<9>(KUnknown), KTSerialKey<9>(KUnknown), 1);
    return false;
}

void OVFieldListLayoutMediator::OnPopupChanged(CWinListCtrl* control) {
    if (!HasLayoutRow()) {
        OVFieldListMediator::OnPopupChanged(control);
        return;
    }
    if (mBusy) return;
    mBusy = true;
    mPopup->UpdateSelectedTableAlias();
    // Read only after the pop-up has updated its selection. The model is swapped only when the
    // mode flips; moving between two occurrences just retargets the field list.
    if (const bool layoutMode = mPopup->IsLayoutItemSelected(); layoutMode != mLayoutMode) {
        mLayoutMode = layoutMode;
        // The two lists are sibling types, so one is cast to their shared base to give the
        // conditional a type.
        if (control && mFieldList)
            control->SetModel(mLayoutMode ? static_cast<XListDataSpec*>(mLayoutList) : mFieldList);
    }
    if (mLayoutMode)
        mLayoutList->ReloadLayout();
    else
        Retarget();
    mBusy = false;
}

// Runs the change handler directly after selecting, so the mode, model and rows are up to date on
// return.
void OVFieldListLayoutMediator::ResetPopupSelection(CWinListCtrl* control) {
    if (!control || !HasLayoutRow()) return;
    mPopup->SelectLayoutItem();
    OnPopupChanged(control);
}
