#include "find/FindsMenuCache.h"

#include "app/OVAppFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"

FindsMenuCache::FindsMenuCache() = default;
FindsMenuCache::~FindsMenuCache() = default;

void FindsMenuCache::LoadForFile(OVAppFileUser&) {
    // Every pop-up menu of the status area has this one-letter title.
    if (!mMenu) mMenu = std::make_unique<XMenu>(static_cast<int>(kFindsMenuId), u"x");
}

void FindsMenuCache::SaveForFile(OVAppFileUser& fileUser) {
    if (mMenuFile != &fileUser) return;
    mMenuWindow = nullptr;
    mMenuFile = nullptr;
}

void FindsMenuCache::OnCatalogChange(OVAppFileUser& fileUser, const Quarn::KTAbstractKey&,
                                     const Quarn::KTAbstractKey&) {
    if (mMenuFile == &fileUser) mChanged = true;
}

void FindsMenuCache::InvalidateMenus(const Quarn::OVWindowModel* window) {
    if (window && window == mMenuWindow) mChanged = true;
}

bool FindsMenuCache::IsStale(const Quarn::OVWindowModel* window) const {
    return !window || window != mMenuWindow || mChanged;
}

XMenu* FindsMenuCache::GetMenu(const Quarn::OVWindowModel* window) {
    if (!mMenu) return nullptr;
    if (!IsStale(window)) return mMenu.get();
    mMenu->DeleteAll();
    mMenuWindow = window;
    mMenuFile = window ? &window->GetFileUser() : nullptr;
    mChanged = false;
    return mMenu.get();
}
