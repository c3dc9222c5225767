#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <memory>

class OVAppFileUser;
class XMenu;

namespace Quarn {
class KTAbstractKey;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// The find and replace texts and options of the program.
struct FindReplaceSettings {
    Quarn::unistring findText;
    Quarn::unistring replaceText;
    /// The search goes from the end toward the start.
    bool backward{false};

    void ReverseDirection() { backward = !backward; }
};

/// The cache of the Records-menu submenu of recent and saved finds: one menu,
/// made when the first file is finished, built for one window at a time and
/// built again for another window or once it went stale. The finds managers
/// of the files fill its sections; until they hold finds, a built menu is empty.
class FindsMenuCache {
public:
    static constexpr uint32_t kFindsMenuId = 1052;

    FindsMenuCache();
    ~FindsMenuCache();
    FindsMenuCache(const FindsMenuCache&) = delete;
    FindsMenuCache& operator=(const FindsMenuCache&) = delete;

    /// Loads the file's recent and saved finds; makes the finds menu on first use.
    void LoadForFile(OVAppFileUser& fileUser);
    /// Saves the file's recent and saved finds; the file is closing, so a menu
    /// built for one of its windows is forgotten with the window.
    void SaveForFile(OVAppFileUser& fileUser);
    /// A catalog of the file changed: its finds may name what changed, so a
    /// menu built for one of its windows is stale.
    void OnCatalogChange(OVAppFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey);
    /// The window's finds changed: its menu is built again at its next use.
    void InvalidateMenus(const Quarn::OVWindowModel* window);

    bool HasFindsMenu() const { return mMenu != nullptr; }
    /// Stale for no window, for a window the menu was not built for, and once
    /// something the menu shows changed.
    bool IsStale(const Quarn::OVWindowModel* window) const;
    /// The menu built for the window; none before the first file is finished.
    XMenu* GetMenu(const Quarn::OVWindowModel* window);
    const Quarn::OVWindowModel* GetMenuWindow() const { return mMenuWindow; }

private:
    std::unique_ptr<XMenu> mMenu;
    /// Only compared, never followed: the window may be gone by the time its
    /// file closes, so its file is kept beside it.
    const Quarn::OVWindowModel* mMenuWindow{nullptr};
    const Quarn::OVFileUser* mMenuFile{nullptr};
    bool mChanged{false};
};
