#include "find/FindsMenuCache.h"

void FindsMenuCache::LoadForFile(OVAppFileUser&) {
    mMenuCreated = true;
    ++mLoadCount;
}

void FindsMenuCache::SaveForFile(OVAppFileUser&) {
    ++mSaveCount;
}

void FindsMenuCache::OnCatalogChange(OVAppFileUser& fileUser, const Quarn::KTAbstractKey&,
                                     const Quarn::KTAbstractKey&) {
    ++mCatalogChangeCount;
    mLastChangedFile = &fileUser;
}
