#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "find/FindReplaceSettings.h"

#include <cstdint>
#include <memory>

class CCmdUI;
class FileFinds;
class RecentFindsManager;
class SavedFindsManager;
class XMenu;

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// The finds submenu of the Records menu and the hook of the files' finds:
/// one menu, made when the first file is finished, built from the front
/// file's saved and recent finds for one window at a time and built again
/// for another window or once a section of it went stale. The finds commands
/// go through here to the manager that owns them.
class FindsMenuCache {
public:
    static constexpr uint32_t kFindsMenuId = 1052;

    FindsMenuCache();
    ~FindsMenuCache();
    FindsMenuCache(const FindsMenuCache&) = delete;
    FindsMenuCache& operator=(const FindsMenuCache&) = delete;

    /// Loads the file's recent and saved finds; makes the finds menu on first use.
    void LoadForFile(Quarn::OVFileUser& fileUser, FileFinds& finds);
    /// The file user goes: its recent finds are written into the file and both
    /// lists emptied; a menu built for one of its windows is forgotten.
    void SaveForFile(Quarn::OVFileUser& fileUser, FileFinds& finds);
    /// A catalog of the file changed: the saved finds are read again and the
    /// menus of its windows built again at their next use.
    void OnCatalogChange(Quarn::OVFileUser& fileUser, FileFinds& finds);
    /// The window's finds changed: its menu is built again at its next use.
    void InvalidateMenus(const Quarn::OVWindowModel* window);
    /// Another account logged in to the window's file: its saved finds are its own.
    void OnAccountChanged(Quarn::OVWindowModel* window);
    /// The user performed the window's requests in find mode.
    void AddRecentFind(Quarn::OVWindowModel* window);

    bool HasFindsMenu() const { return mMenu != nullptr; }
    /// Stale for no window, for a window the menu was not built for, and for
    /// the menu window when one of its file's sections is: the saved finds
    /// always are, so a window with a file gets its menu built on every use.
    bool IsStale(const Quarn::OVWindowModel* window) const;
    /// The menu built for the window; none before the first file is finished.
    XMenu* GetMenu(Quarn::OVWindowModel* window);
    const Quarn::OVWindowModel* GetMenuWindow() const { return mMenuWindow; }
    /// Appends the finds items for the window to the target, emptied first
    /// when clear is set and the menu is stale, each item enabled as its
    /// command is.
    void PopulateMenu(Quarn::OVWindowModel* window, XMenu& target, bool clear);

    bool OwnsCommand(uint32_t command) const;
    Quarn::DBError DoCommand(Quarn::OVWindowModel* window, uint32_t command);
    bool IsCommandEnabled(const Quarn::OVWindowModel* window, uint32_t command) const;
    void UpdateCommandUI(const Quarn::OVWindowModel* window, CCmdUI& commandUI) const;

    /// The finds managers of the window's file; none for a file of no program window.
    static RecentFindsManager* RecentFindsOf(const Quarn::OVWindowModel* window);
    static SavedFindsManager* SavedFindsOf(const Quarn::OVWindowModel* window);

private:
    std::unique_ptr<XMenu> mMenu;
    /// Only compared, never followed: the window may be gone by the time its
    /// file closes, so its file is kept beside it.
    const Quarn::OVWindowModel* mMenuWindow{nullptr};
    const Quarn::OVFileUser* mMenuFile{nullptr};
};
