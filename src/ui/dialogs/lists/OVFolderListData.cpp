#include "ui/dialogs/lists/OVFolderListData.h"

#include "dbcore/DBFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"

using namespace Quarn;

OVLayoutsListData::OVLayoutsListData(OVLayoutCatalog* catalog, CWinListCtrl* control, bool showSeparators)
    : OVFolderCatalogListData(nullptr, control, showSeparators) {
    SetCatalog(catalog);
}

int32_t OVLayoutsListData::GetMemberAccess(const KTAbstractKey& key) const {
    const DBFileUser* fileUser = mCatalog ? mCatalog->GetFileUser() : nullptr;
    return fileUser ? fileUser->GetLayoutAccess(key).layout : kModifyAccess;
}

OVScriptsListData::OVScriptsListData(OVScriptCatalog* catalog, CWinListCtrl* control, bool showSeparators)
    : OVFolderCatalogListData(nullptr, control, showSeparators) {
    SetCatalog(catalog);
}
