#pragma once

#include "basekit/unistring.h"
#include "commands/CommandDefaults.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Quarn {
class KTAbstractKey;
class OVCustomMenu;
class OVCustomMenuSet;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn
class XMenu;
class XMenuBar;

/// A menu bar built from one custom menu set for one window and user mode. It
/// hands out the custom command numbers (53152-54151) of items that have no
/// command of their own or replace theirs, keeps the maps between those
/// numbers and the standard commands, and runs custom items. Built once; any
/// change means a new bar.
class OVCustomMenuBar {
public:
    static constexpr uint16_t kFirstSubmenuId = 29900, kLastSubmenuId = 29999;
    static constexpr uint32_t kFirstCustomNumber = 53152, kLastCustomNumber = 54151;
    /// The error of a bar that runs out of menus, numbers or nesting depth.
    static constexpr int32_t kBuildLimitError = 14;
    static constexpr int32_t kMenuNotMadeError = 2;
    /// A title from a calculation is cut to this length.
    static constexpr size_t kMaxTitleLength = 200;

    struct ItemLocation {
        int16_t menuIndex{-1};    // in the set's menu list; -1 for a submenu's item
        int16_t submenuIndex{-1}; // in the set's submenu list; -1 for a top-level menu's
        int16_t itemIndex{0};
    };

    OVCustomMenuBar(Quarn::OVWindowModel& window, int32_t userMode, std::shared_ptr<Quarn::OVCustomMenuSet> set);
    ~OVCustomMenuBar();

    /// Builds the menus into a new platform menu bar; the first error of
    /// building (what could be built is there).
    Quarn::DBError BuildMenus();
    /// The platform bar, before and after the main frame took it.
    XMenuBar* GetMenuBar() const { return mBar ? mBar.get() : mShownBar; }
    std::unique_ptr<XMenuBar> TakeMenuBar();

    /// True when the number belonged to a custom item, which then ran (or had nothing to run).
    bool PerformCustomItem(Quarn::OVWindowModel* window, uint32_t& number);
    uint32_t MapToBaseCommand(uint32_t number) const;
    uint32_t MapToCustomCommand(uint32_t number) const;
    /// Whether the bar offers the command; `replaced` whether a custom item runs in its place.
    bool QueryCommand(uint32_t command, bool* enabled, bool* replaced) const;
    /// True when the bar gives the command a title of its own, in `text`;
    /// false turns the number into its base command.
    bool GetCommandTitle(uint32_t& number, Quarn::unistring& text, bool cleanUp, bool cutAtTab) const;
    /// Whether the designer fixed the title of the item for 57643, 49320, 49321, 57637 or 50159.
    bool HasFixedTitle(uint32_t command) const;
    /// The shortcuts of the bar's custom items, in menu order.
    const std::vector<ShortcutAccel>& GetAccelerators() const { return mAccelerators; }
    /// Enters the numbers of a standard menu, and the indexed blocks it
    /// shows, into the command map.
    void RegisterStandardMenuCommands(int menuId, const XMenu* menu);

    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    int32_t GetUserMode() const { return mUserMode; }
    const Quarn::KTSerialKey<9>& GetLayoutKey() const { return mLayoutKey; }
    void ResetLayoutKey();
    const Quarn::OVCustomMenuSet* GetMenuSet() const { return mSet.get(); }
    /// Lets go of the window and the set: the bar then runs nothing.
    void ReleaseMenuSet();
    /// The evaluated title of a calculation: carriage returns become spaces,
    /// other control characters go, and it is cut to kMaxTitleLength.
    static Quarn::unistring CleanTitle(const Quarn::unistring& text);

private:
    Quarn::DBError BuildMenu(const Quarn::OVCustomMenu& menu, int menuIndex, std::unique_ptr<XMenu>& out);
    Quarn::OVWindowModel* ContextWindow() const;
    bool IsInstalled(const Quarn::unistring& calculation) const;
    Quarn::unistring EvaluateTitle(const Quarn::unistring& calculation) const;

    Quarn::OVWindowModel* mWindow;
    std::shared_ptr<Quarn::OVCustomMenuSet> mSet;
    int32_t mUserMode;
    Quarn::KTSerialKey<9> mLayoutKey;
    std::unique_ptr<XMenuBar> mBar;
    XMenuBar* mShownBar{nullptr};
    uint16_t mNextSubmenuId{kFirstSubmenuId};
    uint32_t mNextCustomNumber{kFirstCustomNumber};
    int mDepth{0};
    std::map<uint32_t, ItemLocation> mItemMap;
    std::map<uint32_t, uint32_t> mCommandMap;
    std::map<uint32_t, uint32_t> mOverrideMap;
    bool mExitAdded{false};
    std::vector<uint32_t> mFixedTitles;
    std::vector<ShortcutAccel> mAccelerators;
    int mHelpMenuId{0};
};

/// The process-wide custom-menu manager: which menu set is in force, the bar
/// built for it, and each window's choice of set.
class CustomMenuManager {
public:
    /// The user mode that no window has: no menus chosen yet.
    static constexpr int32_t kNoMenuMode = 8;
    /// The error of a menu set the file does not have.
    static constexpr int32_t kMissingMenuSetError = 115;

    static CustomMenuManager& Instance();

    /// Chooses the menus for the window (none: no window in front): a custom
    /// bar when its set asks for one, else the standard menus. True when the
    /// main frame's menu bar changed.
    bool ApplyMenuSetForWindow(Quarn::OVWindowModel* window);
    bool InstallCustomMenuBar(Quarn::OVWindowModel& window, int32_t userMode);
    void RestoreStandardMenuSet();
    /// The main frame got the standard bar afresh: no custom bar is shown any more.
    void OnStandardMenuBarShown();
    /// Puts the set in force for the window, or, as the file's default, for
    /// every window of the file that has not chosen one; KUnknown names the
    /// file's default. kMissingMenuSetError for a set the file lacks.
    Quarn::DBError SelectMenuSet(Quarn::OVWindowModel* window, const Quarn::KTAbstractKey& key, bool asFileDefault);
    /// The key of the file's n-th menu set (from 0) in the catalog's order.
    bool MenuSetKeyFromIndex(Quarn::OVWindowModel* window, int n, Quarn::KTSerialKey<9>& key) const;
    uint32_t GetMenuSetCount(Quarn::OVWindowModel& window) const;
    /// The set the window shows: its own choice, else its file's default,
    /// else the standard set.
    Quarn::KTSerialKey<9> GetWindowMenuSetKey(Quarn::OVWindowModel& window) const;
    const Quarn::KTSerialKey<9>& GetMenuSetInForce() const { return mKeyInForce; }

    bool QueryCommand(Quarn::OVWindowModel* window, uint32_t command, bool* enabled, bool* replaced,
                      bool refuseInKiosk) const;
    bool QueryCommandInForce(uint32_t command, bool* enabled, bool* replaced) const {
        return QueryCommand(nullptr, command, enabled, replaced, true);
    }
    /// True when the window uses a custom menu set that replaces the command with
    /// an enabled replacement, which has then run.
    bool ExecuteOverride(Quarn::OVWindowModel* window, uint32_t commandId);
    /// Whether a custom menu bar is in force; the custom-menu numbers are its.
    bool HasCustomMenuBar() const { return mBar != nullptr; }
    OVCustomMenuBar* GetCustomMenuBar() const { return mBar.get(); }
    /// Offers a custom-menu number to the bar in force; true when it ran it.
    bool PerformCustomItem(Quarn::OVWindowModel* window, uint32_t& commandId);
    /// The command a custom-menu number stands for; the number itself without a bar.
    uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t commandId) const;
    /// The number the bar in force shows for a command; the command itself without a bar.
    uint32_t MapCommandID(uint32_t command) const;
    /// Whether the menus in force offer the command (the standard menus offer all).
    bool IsCommandOffered(uint32_t commandId) const { return QueryCommandInForce(commandId, nullptr, nullptr); }
    bool NeedsNewMenuBar(Quarn::OVWindowModel* window) const;
    Quarn::OVWindowModel* GetBarWindow() const;
    /// The shortcut's command in the bar in force; 0 when no custom item has it.
    uint32_t FindAccelerator(uint16_t virtualKey, uint8_t flags) const;
    /// Refills the list of the file's menu sets (menu 167) when it is stale.
    void RebuildMenuSetMenu(Quarn::OVWindowModel* window);
    bool IsMenuSetListStale() const { return mMenuSetListStale; }

    /// Registers the standard commands' titles and shortcuts; once the
    /// standard menu bar exists.
    void RegisterStandardMenus();
    bool AreStandardMenusRegistered() const { return mStandardMenusRegistered; }

    /// Whether the key is the root of the file's custom menu set catalog or its
    /// custom menu catalog.
    static bool IsCustomMenuCatalog(const Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey);
    /// The file whose custom menu bar is in force; none while the standard menus are.
    const Quarn::OVFileUser* GetMenuBarFile() const;
    /// The menus in force must be built again from their definitions.
    void InvalidateMenus();
    uint32_t GetInvalidationCount() const { return mInvalidationCount; }
    /// Some custom menu definition changed since the menus were last built.
    void SetDirty(bool dirty) { mDirty = dirty; }
    bool IsDirty() const { return mDirty; }
    /// A window closes: its choice of set goes, and the bar built for it.
    void OnWindowClosed(Quarn::OVWindowModel& window);
    /// Exit processing: the bar and every choice go.
    void Shutdown();

private:
    CustomMenuManager();
    void ShowStandardMenuBar();

    bool mStandardMenusRegistered{false};
    Quarn::KTSerialKey<9> mKeyInForce;
    std::unique_ptr<OVCustomMenuBar> mBar;
    int32_t mMenuMode{kNoMenuMode};
    bool mMenuSetListStale{true};
    std::map<uint32_t, Quarn::KTSerialKey<9>> mWindowKeys;
    uint32_t mInvalidationCount{0};
    bool mDirty{false};
};
