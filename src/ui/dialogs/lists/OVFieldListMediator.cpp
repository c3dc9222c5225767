#include "ui/dialogs/lists/OVFieldListMediator.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"
#include "ui/dialogs/lists/OVFieldListData.h"

using namespace Quarn;

OVFieldListMediator::OVFieldListMediator(DBFileUser& fileUser, OVTableAliasPopup* popup, OVFieldListData* fieldList,
                                         const KTAbstractKey& contextKey)
    : mFileUser(fileUser), mPopup(popup), mFieldList(fieldList), mContextKey(contextKey) {}

KTSerialKey<9> OVFieldListMediator::GetTableKey() const {
    KTSerialKey<9> key(KUnknown);
    if (!mPopup || !mPopup->GetSelectedKey(key)) return KTSerialKey<9>(KUnknown);
    return key;
}

bool OVFieldListMediator::GetFieldKey(int32_t row, KTSerialKey<9>& key) const {
    return mFieldList && mFieldList->GetMemberKey(row, key);
}

bool OVFieldListMediator::GetFieldSpec(int32_t row, DBFieldSpec& spec) const {
    KTSerialKey<9> field;
    const bool found = GetFieldKey(row, field);
    spec.Set(GetTableKey(), field, 1);
    return found;
}

void OVFieldListMediator::Retarget() {
    if (!mFieldList) return;
    const KTSerialKey<9> chosen = GetTableKey();
    const KTSerialKey<9> context = mPopup ? mPopup->GetContextKey() : mContextKey;
    mFieldList->SetRelatedPrefix(!(context == KTSerialKey<9>(KUnknown)) && !(chosen == context));
    DBTableAliasCatalog& aliases = mFileUser.GetTableAliasCatalog();
    mFieldList->SetCatalog(aliases.MemberExists(chosen) ? mFileUser.GetFieldCatalog(aliases.GetBaseTableKey(chosen))
                                                        : nullptr);
    mFieldList->Reload();
}

void OVFieldListMediator::OnPopupChanged() {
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
