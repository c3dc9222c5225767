#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/ScriptStep.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Quarn {

class KTFile;
class OVFileUser;
class OVCustomMenuCatalog;
class OVCustomMenuSetCatalog;

/// A shortcut key of a menu item, in the file's portable form: a key code (a
/// printable character is its own code, other keys have codes from 0xE000;
/// 0 none) and modifier flags.
struct MenuShortcut {
    enum : uint16_t {
        kShift = 0x1,
        kAlt = 0x2,
        kCtrl = 0x4,
        /// A modifier of other systems, which this one has no key for.
        kOtherModifier = 0x8,
    };
    uint16_t key{0};
    uint16_t modifiers{0};
    bool IsEmpty() const { return key == 0; }
    bool operator==(const MenuShortcut&) const = default;
};

/// One item of a custom menu, as the program reads it.
struct CustomMenuItem {
    enum : uint32_t {
        kSeparator = 0x80000000,
        kSubmenu = 0x40000000,
        /// The item runs its own action in place of its command.
        kReplacesCommand = 0x8,
        /// The designer fixed the item's title: commands that retitle
        /// themselves keep it.
        kFixedTitle = 0x1,
    };
    uint32_t flags{0};
    uint32_t command{0};
    ScriptStep action;
    /// Calculations: the title, and whether the item is installed (empty: always).
    unistring name;
    unistring install;
    MenuShortcut shortcut;
    KTSerialKey<9> submenuKey;

    bool IsSeparator() const { return flags & kSeparator; }
    bool IsSubmenu() const { return flags & kSubmenu; }
    bool Replaces() const { return flags & kReplacesCommand; }
    bool HasFixedTitle() const { return flags & kFixedTitle; }
    const unistring& GetName() const { return name; }
    const unistring& GetInstallCalc() const { return install; }
    const MenuShortcut& GetShortcut() const { return shortcut; }
    const KTSerialKey<9>& GetSubMenuKey() const { return submenuKey; }
    bool operator==(const CustomMenuItem& other) const;
};

/// The items of a menu in order.
class CustomMenuItemList {
public:
    size_t GetCount() const { return mItems.size(); }
    /// Copies the item out; false past the end.
    bool GetItemPtr(size_t index, CustomMenuItem& item) const {
        if (index >= mItems.size()) return false;
        item = mItems[index];
        return true;
    }
    const CustomMenuItem* At(size_t index) const { return index < mItems.size() ? &mItems[index] : nullptr; }
    void Add(CustomMenuItem item) { mItems.push_back(std::move(item)); }
    std::vector<CustomMenuItem>& Items() { return mItems; }
    const std::vector<CustomMenuItem>& Items() const { return mItems; }

private:
    std::vector<CustomMenuItem> mItems;
};

/// A custom menu of a file: a title and install calculation, the modes it
/// shows in, the standard menu it stands for, and its items. Lives in the
/// custom menu catalog (root KCustomMenuDefs); its definition is one record
/// at KProfile below the member. Like OVScript a working copy: Open reads it,
/// Commit writes it back.
class OVCustomMenu : public DBCatalogMember {
public:
    /// Bits of MenuDef::flags.
    enum : uint32_t {
        kBrowseMenu = 0x08,
        kFindMenu = 0x10,
        kPreviewMenu = 0x20,
        /// The menu is the program's own menu `standardMenuId`, as the program builds it.
        kStandardMenu = 0x40,
    };
    struct MenuDef {
        uint32_t flags{kBrowseMenu | kFindMenu | kPreviewMenu};
        /// The program's menu the custom menu stands for; 0 none.
        uint16_t standardMenuId{0};
    };

    /// What the program's own menus give a command: its title and shortcut.
    struct CommandDefaults {
        unistring title;
        MenuShortcut shortcut;
        /// The program's menu that holds the command; 0 none.
        uint16_t menuId{0};
    };

    OVCustomMenu(OVCustomMenuCatalog& catalog, const KTAbstractKey& key);
    OVCustomMenu(const OVCustomMenu& other) = default;

    DBError Create(const unistring& name);
    /// kDataMissing when the member is not there, kFileDamaged when its record cannot be read.
    DBError Open() override;
    DBError Commit() override;

    const MenuDef& GetMenuDef() const { return mDef; }
    void SetMenuDef(const MenuDef& def) { mDef = def; }
    const unistring& GetTitleCalc() const { return mTitle; }
    void SetTitleCalc(const unistring& title) { mTitle = title; }
    const unistring& GetInstallCalc() const { return mInstall; }
    void SetInstallCalc(const unistring& install) { mInstall = install; }
    const CustomMenuItemList& GetItemList() const { return mItems; }
    CustomMenuItemList& GetItemList() { return mItems; }

    /// Whether an item of this menu (not of its submenus) shows the command;
    /// `replaced` tells whether that item runs its own action instead.
    bool DoesCommandExist(uint32_t command, bool& replaced) const;

    /// The program registers its commands' defaults at start-up; custom items
    /// are only offered for commands that have them.
    static void RegisterCommandDefaults(uint32_t command, const CommandDefaults& defaults);
    static bool GetCommandDefaults(uint32_t command, CommandDefaults* defaults);
    static bool HasCommandDefaults(uint32_t command) { return GetCommandDefaults(command, nullptr); }
    static void ClearCommandDefaults();

private:
    DBError Read(KTPosition& member);
    DBError Write(KTPosition& member) const;

    MenuDef mDef;
    unistring mTitle;
    unistring mInstall;
    CustomMenuItemList mItems;
};

/// The custom menus of a file, in the order they were made. A catalog object
/// is light: readers make one over the file when they need it.
class OVCustomMenuCatalog : public DBCatalog {
public:
    explicit OVCustomMenuCatalog(KTFile& file) : DBCatalog(file, KCustomMenuDefs) {}
    explicit OVCustomMenuCatalog(OVFileUser& fileUser);
};

/// A menu set of a file: the custom menus of its menu bar, in order. Stored
/// as a list of menu keys at KProfile below the member. The working copy also
/// loads the menus (`LoadMenus`): those of the bar, and the submenus their
/// items open, each once, in the order they are first met.
class OVCustomMenuSet : public DBCatalogMember {
public:
    /// How deep submenus may nest in one bar.
    static constexpr int sSubmenuLevelLimit = 8;

    OVCustomMenuSet(OVCustomMenuSetCatalog& catalog, const KTAbstractKey& key);

    DBError Create(const unistring& name);
    DBError Open() override;
    DBError Commit() override;

    const std::vector<KTSerialKey<9>>& GetMenuKeys() const { return mMenuKeys; }
    void SetMenuKeys(std::vector<KTSerialKey<9>> keys) { mMenuKeys = std::move(keys); }

    /// Reads the menus from the catalog; a menu that is not there (any more)
    /// stays in the list as a member that does not exist.
    void LoadMenus(OVCustomMenuCatalog& menus);
    const std::vector<std::shared_ptr<OVCustomMenu>>& GetMenuList() const { return mMenus; }
    const std::vector<std::shared_ptr<OVCustomMenu>>& GetSubmenuList() const { return mSubmenus; }
    /// The index of the menu in the submenu list; -1 when it is not one.
    int GetMenuIndex(const KTAbstractKey& menuKey) const;
    /// The menu of that key among those loaded, bar menus first; none.
    std::shared_ptr<OVCustomMenu> FindMenu(const KTAbstractKey& menuKey) const;
    /// Each set here has menu lists of its own, so a set can always be released.
    bool AreMenuListsShared() const { return false; }

private:
    DBError Read(KTPosition& member);
    DBError Write(KTPosition& member) const;

    std::vector<KTSerialKey<9>> mMenuKeys;
    std::vector<std::shared_ptr<OVCustomMenu>> mMenus;
    std::vector<std::shared_ptr<OVCustomMenu>> mSubmenus;
};

/// The menu sets of a file. The file's default set carries member flag
/// kDefaultMenuSet.
class OVCustomMenuSetCatalog : public DBCatalog {
public:
    static constexpr uint64_t kDefaultMenuSet = 0x100;

    explicit OVCustomMenuSetCatalog(KTFile& file) : DBCatalog(file, KMenuSetDefs) {}
    explicit OVCustomMenuSetCatalog(OVFileUser& fileUser);
    std::unique_ptr<DBMemberIterator> MakeMenuSetIterator(int32_t ordering) { return MakeIterator(ordering); }
    /// KUnknown when the file names none.
    KTSerialKey<9> GetDefaultMenuSetKey() const;
    /// KUnknown clears it.
    DBError SetDefaultMenuSetKey(const KTAbstractKey& key);
};

} // namespace Quarn
