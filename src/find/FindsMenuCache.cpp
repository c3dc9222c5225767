/*
 * Keeps one menu of saved and recent finds and passes the finds commands on to the two managers of
 * a window's file. LoadForFile has to run first, as GetMenu returns null until it has made the
 * menu. After that GetMenu refills the menu whenever IsStale says so, and PopulateMenu copies the
 * items into another menu with their enabled state worked out afresh. The window and file noted at
 * the last refill tell whom the items belong to.
 */
#include "find/FindsMenuCache.h"

#include "constants/SharedConstants.h"
#include "find/FileFinds.h"
#include "find/FindsMenuAccess.h"
#include "find/RecentFindsManager.h"
#include "find/SavedFindsManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "win/WinMenu.h"

namespace {

FileFinds* FindsOf(const Quarn::OVWindowModel* window) {
    // The cast gives null for a file user that is no FileFinds. RecentFindsOf and SavedFindsOf
    // pass that null on, and their callers here test for it.
    return window ? dynamic_cast<FileFinds*>(&window->GetFileUser()) : nullptr;
}

} // namespace

FindsMenuCache::FindsMenuCache() = default;
FindsMenuCache::~FindsMenuCache() = default;

RecentFindsManager* FindsMenuCache::RecentFindsOf(const Quarn::OVWindowModel* window) {
    FileFinds* finds = FindsOf(window);
    return finds ? &finds->GetRecentFindsManager() : nullptr;
}

SavedFindsManager* FindsMenuCache::SavedFindsOf(const Quarn::OVWindowModel* window) {
    FileFinds* finds = FindsOf(window);
    return finds ? &finds->GetSavedFindsManager() : nullptr;
}

void FindsMenuCache::LoadForFile(Quarn::OVFileUser& fileUser, FileFinds& finds) {
    finds.GetRecentFindsManager().Load(fileUser);
    finds.GetSavedFindsManager().Load(fileUser);
    // Every pop-up menu of the status area has this one-letter title.
    if (!mMenu) mMenu = std::make_unique<XMenu>(static_cast<int>(kFindsMenuId), Quarn::unistring(SharedConstants::kMenuPlaceholderTitle));
}

void FindsMenuCache::SaveForFile(Quarn::OVFileUser& fileUser, FileFinds& finds) {
    finds.GetRecentFindsManager().Save(fileUser);
    finds.GetSavedFindsManager().Save(fileUser);
    // Both managers save for whichever file closes, but the menu's record is dropped only if it
    // was built for this one. Left in place, the old address could match a later window created
    // there, and that window would be shown the closed file's items.
    if (mMenuFile != &fileUser) return;
    mMenuWindow = nullptr;
    mMenuFile = nullptr;
}

void FindsMenuCache::OnCatalogChange(Quarn::OVFileUser& fileUser, FileFinds& finds) {
    finds.GetRecentFindsManager().OnCatalogChange(fileUser);
    finds.GetSavedFindsManager().OnCatalogChange(fileUser);
}

void FindsMenuCache::InvalidateMenus(const Quarn::OVWindowModel* window) {
    if (RecentFindsManager* recent = RecentFindsOf(window)) recent->InvalidateMenu(window);
    if (SavedFindsManager* saved = SavedFindsOf(window)) saved->InvalidateMenu(window);
}

void FindsMenuCache::OnAccountChanged(Quarn::OVWindowModel* window) {
    if (RecentFindsManager* recent = RecentFindsOf(window)) recent->OnAccountChanged(window);
    if (SavedFindsManager* saved = SavedFindsOf(window)) saved->OnAccountChanged(window);
}

void FindsMenuCache::AddRecentFind(Quarn::OVWindowModel* window) {
    // A manager is found only for a non-null window, so the dereference needs no test of its own.
    if (RecentFindsManager* recent = RecentFindsOf(window)) recent->AddFind(*window);
}

bool FindsMenuCache::IsStale(const Quarn::OVWindowModel* window) const {
    if (!window || window != mMenuWindow) return true;
    RecentFindsManager* recent = RecentFindsOf(window);
    SavedFindsManager* saved = SavedFindsOf(window);
    // With no managers there is nothing to fill in, so the empty menu already noted for this
    // window counts as current.
    if (!recent || !saved) return false;
    return recent->IsMenuStale(window) || saved->IsMenuStale(window);
}

XMenu* FindsMenuCache::GetMenu(Quarn::OVWindowModel* window) {
    if (!mMenu) return nullptr;
    if (!IsStale(window)) return mMenu.get();
    // The items go before the new window is noted, so nothing from the previous one remains. A
    // null window also comes this way and gets the emptied menu, not null.
    mMenu->DeleteAll();
    mMenuWindow = window;
    mMenuFile = window ? &window->GetFileUser() : nullptr;
    SavedFindsManager* saved = SavedFindsOf(window);
    RecentFindsManager* recent = RecentFindsOf(window);
    if (saved && recent) {
        // The saved finds are put in first and so stand above the recent ones.
        saved->BuildMenu(window, mMenu.get());
        recent->BuildMenu(window, mMenu.get());
    }
    return mMenu.get();
}

void FindsMenuCache::PopulateMenu(Quarn::OVWindowModel* window, XMenu& target, bool clear) {
    // Must be read before GetMenu, which notes the window as the menu's own and could make the
    // answer false.
    const bool stale = IsStale(window);
    if (clear && stale) target.DeleteAll();
    XMenu* menu = GetMenu(window);
    if (!menu) return;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        const UINT command = menu->GetItemCommand(i);
        // Asked by position, since separators have no command of their own to be found by.
        const UINT state = GetMenuState(menu->GetHMENU(), static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            target.AppendSeparator();
            continue;
        }
        // A heading is always grayed. Indexed commands, the single finds, follow the window's mode
        // and menu access, while the remaining commands are decided by the manager that owns them.
        const bool enabled = command == FindsMenu::kHeading ? false
                             : XMenu::IsIndexedCommand(command) ? AreFindItemsEnabled(window)
                                                                : IsCommandEnabled(window, command);
        AppendMenuW(target.GetHMENU(), MF_STRING | (enabled ? 0u : MF_GRAYED), command, menu->GetItemText(i).c_str());
    }
}

// Answered from the command numbers alone, so it works without a window; DoCommand asks the
// managers themselves.
bool FindsMenuCache::OwnsCommand(uint32_t command) const {
    return FindsMenu::InBlock(command, FindsMenu::kRecentBlock) || FindsMenu::InBlock(command, FindsMenu::kSavedBlock) ||
           command == FindsMenu::kClearRecentFinds || command == FindsMenu::kManageRecentFinds || command == FindsMenu::kManageSavedFinds ||
           command == FindsMenu::kSaveCurrentFind;
}

Quarn::DBError FindsMenuCache::DoCommand(Quarn::OVWindowModel* window, uint32_t command) {
    // Returned as constructed when the window has no managers or neither owns the command.
    Quarn::DBError result;
    RecentFindsManager* recent = RecentFindsOf(window);
    SavedFindsManager* saved = SavedFindsOf(window);
    if (recent && recent->OwnsCommand(command)) result = recent->DoCommand(window, command);
    if (saved && saved->OwnsCommand(command)) result = saved->DoCommand(window, command);
    return result;
}

bool FindsMenuCache::IsCommandEnabled(const Quarn::OVWindowModel* window, uint32_t command) const {
    if (!window) return false;
    RecentFindsManager* recent = RecentFindsOf(window);
    SavedFindsManager* saved = SavedFindsOf(window);
    // A no from the recent finds is not final: the saved finds are still asked.
    if (recent && recent->OwnsCommand(command) && recent->IsCommandEnabled(window, command)) return true;
    return saved && saved->OwnsCommand(command) && saved->IsCommandEnabled(window, command);
}

void FindsMenuCache::UpdateCommandUI(const Quarn::OVWindowModel* window, CCmdUI& commandUI) const {
    // Without a window the item's state is left as it was.
    if (!window) return;
    commandUI.SetRadio(FALSE);
    const uint32_t command = commandUI.m_nID;
    // The same split as in PopulateMenu, so a command is judged alike in both places.
    commandUI.Enable(XMenu::IsIndexedCommand(command) ? AreFindItemsEnabled(window) : IsCommandEnabled(window, command));
}
