/*
 * Builds a menu bar from the custom menu set stored in a window's file, puts it in place of the
 * standard bar, and translates command numbers between the two. ApplyMenuSetForWindow decides
 * which bar a window gets; for a custom one the set is loaded, its menus and items are turned into
 * platform menus, and the platform bar is handed over while the OVCustomMenuBar stays behind as
 * the lookup tables. Queries, shortcuts and item actions then go through those tables. mKeyInForce
 * and mBar together say what is shown and have to change together. Choosing another set or
 * invalidating the menus does not rebuild at once: it marks the present bar as out of date and
 * sets pending work.
 */
#include "commands/CustomMenuManager.h"

#include "ui/dialogs/AppWindowList.h"
#include "commands/CommandEnabling.h"
#include "commands/MenuBar.h"
#include "commands/MenuUtilities.h"
#include "commands/ScriptsMenuCommands.h"
#include "commands/WindowMenu.h"
#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"

#include <algorithm>

namespace {

using Quarn::KTSerialKey;
using Quarn::OVCustomMenu;
using Quarn::OVCustomMenuSet;
using Quarn::OVWindowModel;
using Quarn::unistring;

// The string group MenuText reads from; the four text numbers below are entries in it.
constexpr int32_t kMenuTexts = 329;
constexpr int32_t kMissingMenuText = 1489;
constexpr int32_t kExitText = 1486;
constexpr int32_t kManageMenusText = 1470;
constexpr int32_t kStandardMenusText = 1471;
constexpr uint32_t kExitItemCommand = 57665;
constexpr uint32_t kHelpItemCommand = 57670;
constexpr uint32_t kManageMenusCommand = 51222;
// A set's place in the file's list is added to this block: the third set, index 2, is sent as
// 0x8A02.
constexpr uint32_t kMenuSetBlock = 0x8A00;
// The menu that is inserted into each custom bar. The list below it, kMenuSetListId, is the one
// RebuildMenuSetMenu empties and fills.
constexpr int kMenuSetMenuId = 56;
constexpr int kMenuSetListId = 167;
constexpr int kWindowMenuNumber = 9;
// The Help menu: the number custom menus name it by, and the one this program's bar gives it.
constexpr int kHelpMenuNumbers[] = {51, 156};
// Commands whose menu text is not compared with the default title. GetCommandTitle treats their
// text as the set's own only if the item was marked as having a fixed title, which BuildMenu
// records in mFixedTitles.
constexpr uint32_t kFixedTitleCommands[] = {57643, 49320, 49321, 57637, 50159};

// The menu mode bit of a user mode.
uint32_t ModeMenuMask(int32_t mode) {
    // Modes other than find and preview fall to the browse bit. Layout mode never reaches a custom
    // bar through ApplyMenuSetForWindow, which wants the standard menus there.
    if (mode == Quarn::DataEntryView::kFindMode) return OVCustomMenu::kFindMenu;
    if (mode == Quarn::DataEntryView::kPreviewMode) return OVCustomMenu::kPreviewMenu;
    return OVCustomMenu::kBrowseMenu;
}

bool IsCustomNumber(uint32_t number) {
    return number >= OVCustomMenuBar::kFirstCustomNumber && number <= OVCustomMenuBar::kLastCustomNumber;
}

bool IsStandardMenuSet(const Quarn::KTAbstractKey& key) {
    return key == Quarn::KStandardMenuSet;
}

// A set read from its file, with the catalogs its members stand on; none
// when the file has no such set or it cannot be read.
struct LoadedSet {
    // Members are destroyed in reverse order, so the set goes before the two catalogs it stands
    // on. Keep the set last.
    std::unique_ptr<Quarn::OVCustomMenuSetCatalog> sets;
    std::unique_ptr<Quarn::OVCustomMenuCatalog> menus;
    std::unique_ptr<OVCustomMenuSet> set;
};

// The standard set and the unknown key have no stored set to read, so both give null, as does a
// set that is gone or fails to open. Callers have to take null as "no custom menus".
std::shared_ptr<OVCustomMenuSet> LoadMenuSet(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& key) {
    if (IsStandardMenuSet(key) || key == Quarn::KUnknown) return nullptr;
    auto loaded = std::make_shared<LoadedSet>();
    loaded->sets = std::make_unique<Quarn::OVCustomMenuSetCatalog>(*fileUser.GetMainFile());
    loaded->menus = std::make_unique<Quarn::OVCustomMenuCatalog>(*fileUser.GetMainFile());
    loaded->set = std::make_unique<OVCustomMenuSet>(*loaded->sets, key);
    if (!loaded->set->Exists() || loaded->set->Open().IsError()) return nullptr;
    loaded->set->LoadMenus(*loaded->menus);
    // The returned pointer points at the set but shares ownership of the whole LoadedSet, so the
    // catalogs live as long as anyone holds the set. Returning the set alone would leave it
    // standing on freed catalogs.
    return std::shared_ptr<OVCustomMenuSet>(loaded, loaded->set.get());
}

unistring MenuText(int32_t number) {
    return Quarn::DBResource::GetResourceString(kMenuTexts, number);
}

// Blocks of indexed numbers the standard menus fill, by menu.
struct StandardBlockRow {
    int menuId;
    std::initializer_list<uint32_t> numbers;
};
// Items of an indexed block come and go while the program runs, so RegisterStandardMenuCommands
// skips them and records the block's number from this table instead. QueryCommand reduces an
// indexed command to its block before it looks, so a menu whose block is not listed here has those
// items reported as absent.
const StandardBlockRow kStandardBlocks[] = {
    {8, {0x8000, 0x8700}},
    {9, {0xA700, 0xFF00}},
    {18, {0xB400}},
    {38, {0x8800}},
    {56, {0x8A00}},
    {167, {0x8A00}},
    {156, {0x8100}},
    {157, {0x8E00, 0x8F00, 0x9000, 0x9100, 0x9200, 0x9300, 0x9400, 0x9500, 0x9600, 0x9700}},
    {161, {0x8600}},
    {181, {0xA300}},
    {199, {0x8C00, 0x8D00, 50233, 51327}},
    {209, {0x9800}},
};

bool QueryCommandInMenuSet(const OVCustomMenuSet* set, uint32_t command, OVWindowModel* window, bool* enabled,
                           bool* replaced);

} // namespace

// ---- OVCustomMenuBar ----

OVCustomMenuBar::OVCustomMenuBar(OVWindowModel& window, int32_t userMode, std::shared_ptr<OVCustomMenuSet> set)
    : mWindow(&window), mSet(std::move(set)), mUserMode(userMode), mLayoutKey(window.GetLayoutKey()) {}

OVCustomMenuBar::~OVCustomMenuBar() = default;

// Ownership goes to the caller, and mShownBar keeps a plain pointer for later lookups. It has to
// be read before the move empties mBar, and it is good only while the new owner keeps the bar. A
// second call without a new build would set it to null.
std::unique_ptr<XMenuBar> OVCustomMenuBar::TakeMenuBar() {
    mShownBar = mBar.get();
    return std::move(mBar);
}

// Line breaks and tabs become spaces, one for each character, so CR LF gives two. Tabs must not
// survive: BuildMenu puts one before the shortcut text and GetCommandTitle cuts there. Other
// control characters are dropped and do not count towards the length limit.
unistring OVCustomMenuBar::CleanTitle(const unistring& text) {
    unistring clean;
    for (const char16_t c : text) {
        if (clean.size() >= kMaxTitleLength) break;
        if (c == u'\r' || c == u'\n' || c == u'\t')
            clean += u' ';
        else if (c >= 0x20 && c != 0x7F)
            clean += c;
    }
    return clean;
}

// Calculations run in the file's default window when it has one, else in the bar's window. After
// ReleaseMenuSet there is no window and the result is null.
OVWindowModel* OVCustomMenuBar::ContextWindow() const {
    if (!mWindow) return nullptr;
    OVWindowModel* fileDefault = mWindow->GetFileUser().GetDefaultWindow();
    return fileDefault ? fileDefault : mWindow;
}

// An install condition that cannot be evaluated counts as false; an empty one as true.
bool OVCustomMenuBar::IsInstalled(const unistring& calculation) const {
    if (calculation.empty()) return true;
    OVWindowModel* window = ContextWindow();
    if (!window) return false;
    Quarn::DBData result;
    if (Quarn::EvaluateCalc(*window, window->GetCursor(), calculation, result).IsError()) return false;
    return result.GetAsNumber() != 0;
}

// A title that cannot be evaluated shows as the calculation's text, as stored.
unistring OVCustomMenuBar::EvaluateTitle(const unistring& calculation) const {
    if (calculation.empty()) return {};
    OVWindowModel* window = ContextWindow();
    Quarn::DBData result;
    // The window test comes first so that a null window is never dereferenced. The fallback text
    // is cleaned too, because a stored calculation may hold line breaks and tabs.
    if (!window || Quarn::EvaluateCalc(*window, window->GetCursor(), calculation, result).IsError())
        return CleanTitle(calculation);
    return CleanTitle(result.GetAsText());
}

// Menus are gathered in a list first, since the menu-set menu has to be placed among them once all
// are known, and only then appended to the bar. An error does not stop the build: the rest is
// still made and the last error is returned. Without a set the bar stays empty and there is no
// error.
Quarn::DBError OVCustomMenuBar::BuildMenus() {
    mBar = std::make_unique<XMenuBar>();
    Quarn::DBError error;
    if (!mSet) return error;
    const uint32_t mask = ModeMenuMask(mUserMode);
    std::vector<std::unique_ptr<XMenu>> built;
    const auto& menus = mSet->GetMenuList();
    for (size_t i = 0; i < menus.size(); ++i) {
        const OVCustomMenu& menu = *menus[i];
        if (!menu.Exists()) {
            // A menu that went shows as an empty one, so the designer sees where it stood.
            if (mNextSubmenuId <= kLastSubmenuId)
                built.push_back(std::make_unique<XMenu>(mNextSubmenuId++, MenuText(kMissingMenuText)));
            continue;
        }
        // A menu needs both a true install condition and the bit of the current mode, which is why
        // a change of mode calls for a new bar.
        if (!IsInstalled(menu.GetInstallCalc()) || !(menu.GetMenuDef().flags & mask)) continue;
        std::unique_ptr<XMenu> made;
        // The index passed is the place in the set's full list, counting menus that were left out,
        // because PerformCustomItem later uses it to find the item again.
        const Quarn::DBError madeError = BuildMenu(menu, static_cast<int>(i), made);
        if (madeError.IsError()) error = madeError;
        // No menu can come back without an error, when the standard menu could not be built or the
        // bar's own menu ids are used up.
        if (!made) continue;
        // The id the menu was made with is kept, not its standard number: a custom menu standing
        // in for Help has an id of its own, and the insertion below looks for that one.
        if (std::ranges::find(kHelpMenuNumbers, menu.GetMenuDef().standardMenuId) != std::end(kHelpMenuNumbers))
            mHelpMenuId = made->GetMenuId();
        built.push_back(std::move(made));
    }
    // The menu-set menu goes before the Window menu, else before Help, else last.
    if (std::unique_ptr<XMenu> sets = BuildStandardMenu(kMenuSetMenuId)) {
        RegisterStandardMenuCommands(kMenuSetMenuId, sets.get());
        auto before = std::ranges::find_if(built, [](const auto& m) { return m->GetMenuId() == kWindowMenuNumber; });
        if (before == built.end() && mHelpMenuId)
            before = std::ranges::find_if(built, [this](const auto& m) { return m->GetMenuId() == mHelpMenuId; });
        // If neither neighbour was found, the position is the end of the list and the menu goes
        // last.
        built.insert(before, std::move(sets));
    }
    for (std::unique_ptr<XMenu>& menu : built)
        mBar->AppendMenu(std::move(menu));
    return error;
}

// Makes one menu and calls itself for submenus. A menuIndex of 0 or more is the place of a
// top-level menu in the set; -1 marks a submenu, which changes how items are located, how
// shortcuts are numbered and whether the exit item is added. When no menu is made, out stays as it
// was, so callers pass an empty pointer and test it.
Quarn::DBError OVCustomMenuBar::BuildMenu(const OVCustomMenu& menu, int menuIndex, std::unique_ptr<XMenu>& out) {
    // Counts the nesting up now and down again on every way out, including the early returns.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(mDepth);
    // Stops menus that contain each other from recursing without end. The count is raised before
    // the test, so with a limit of 5 the fifth nested call is refused and four levels are built.
    if (mDepth >= OVCustomMenuSet::sSubmenuLevelLimit) return Quarn::DBError(kBuildLimitError);
    const OVCustomMenu::MenuDef& def = menu.GetMenuDef();
    // A standard menu is taken whole, with no item or title of the set evaluated, and its commands
    // are recorded as present but not replaced.
    if (def.flags & OVCustomMenu::kStandardMenu) {
        out = BuildStandardMenu(def.standardMenuId);
        if (out) RegisterStandardMenuCommands(def.standardMenuId, out.get());
        return {};
    }
    // A bar holds at most 100 menus and submenus of its own.
    if (mNextSubmenuId > kLastSubmenuId) return {};
    out = std::make_unique<XMenu>(mNextSubmenuId, EvaluateTitle(menu.GetTitleCalc()));
    // Lets the number of the standard menu lead to the one that stands in for it.
    if (def.standardMenuId) mOverrideMap[def.standardMenuId] = mNextSubmenuId;
    // The id is used up before the items are walked, because submenus built in the loop take the
    // following ids.
    ++mNextSubmenuId;

    Quarn::DBError error;
    const uint32_t mask = ModeMenuMask(mUserMode);
    const auto& items = menu.GetItemList().Items();
    // The index counts items that are skipped as well, so the stored itemIndex still matches the
    // set's own item list.
    for (size_t index = 0; index < items.size(); ++index) {
        const Quarn::CustomMenuItem& item = items[index];
        if (!IsInstalled(item.GetInstallCalc())) continue;
        if (item.IsSeparator()) {
            AppendSeparatorIfNeeded(*out);
            continue;
        }
        if (item.IsSubmenu()) {
            const std::shared_ptr<OVCustomMenu> submenu = mSet->FindMenu(item.GetSubMenuKey());
            if (!submenu || !submenu->Exists()) {
                out->AppendDisabledTitle(MenuText(kMissingMenuText));
                continue;
            }
            if (!IsInstalled(submenu->GetInstallCalc()) || !(submenu->GetMenuDef().flags & mask)) continue;
            std::unique_ptr<XMenu> made;
            const Quarn::DBError madeError = BuildMenu(*submenu, -1, made);
            if (madeError.IsError()) error = madeError;
            if (!made) continue;
            // The item's name is the title shown for a submenu and replaces the one BuildMenu gave
            // it from the submenu's own calculation. An empty title becomes a space.
            const unistring title = EvaluateTitle(item.GetName());
            made->SetTitle(title.empty() ? u" " : title);
            out->AppendSubMenu(std::move(made));
            continue;
        }
        const uint32_t command = item.command;
        if (command != 0 && !OVCustomMenu::HasCommandDefaults(command)) continue;
        unistring title = EvaluateTitle(item.GetName());
        if (title.empty()) title = u" ";
        uint32_t number = command;
        // An item without a command, or one that replaces its command, gets a number of its own.
        // If an item replaces 57637 and the next free number is N, then mItemMap[N] locates the
        // item, mOverrideMap[57637] is N and mCommandMap[N] is 57637, so the translation works
        // both ways. Other items keep their command's number.
        if (command == 0 || item.Replaces()) {
            number = mNextCustomNumber;
            // The item is dropped but the loop goes on, since later items that keep their standard
            // number need no free one.
            if (number > kLastCustomNumber) {
                error = Quarn::DBError(kBuildLimitError);
                continue;
            }
            ItemLocation location;
            location.menuIndex = static_cast<int16_t>(menuIndex);
            // An item is located by either a menu index or a submenu index; the one not used is
            // -1.
            location.submenuIndex = static_cast<int16_t>(menuIndex >= 0 ? -1 : mSet->GetMenuIndex(menu.GetKey()));
            location.itemIndex = static_cast<int16_t>(index);
            mItemMap[number] = location;
            if (command != 0) mOverrideMap[command] = number;
            ++mNextCustomNumber;
        } else if (command == kHelpItemCommand) {
            // Help keeps its place in the program's own Help menu only.
            continue;
        }
        // The value tells the cases apart: 0 for an item with no command behind it, the number
        // itself for an unchanged command, another number for a replaced one. QueryCommand reads
        // "replaced" from this.
        mCommandMap[number] = command;
        const Quarn::MenuShortcut& shortcut = item.GetShortcut();
        if (!shortcut.IsEmpty()) {
            ShortcutAccel accel;
            ShortcutToAccelerator(accel, shortcut.key, shortcut.modifiers);
            accel.command = number;
            if (menuIndex < 0) {
                // A submenu's shortcut sends a number of its own, which leads to the item.
                accel.command = mNextCustomNumber++;
                mCommandMap[accel.command] = number;
            }
            // The first item in menu order keeps a shortcut that two are given.
            const bool taken = std::ranges::any_of(mAccelerators, [&](const ShortcutAccel& other) {
                // Both key and modifiers have to match, so the same key with other modifiers is a
                // different shortcut.
                return other.key == accel.key && other.flags == accel.flags;
            });
            if (!taken) mAccelerators.push_back(accel);
            title += u"\t";
            FormatShortcutText(shortcut.modifiers, shortcut.key, title);
        }
        out->AppendItem(number, title);
        if (item.HasFixedTitle() && std::ranges::find(kFixedTitleCommands, command) != std::end(kFixedTitleCommands))
            mFixedTitles.push_back(command);
    }
    // The exit item goes once, at the end of the first top-level menu built from the set's items.
    // Standard menus returned earlier and do not count.
    if (menuIndex >= 0 && !mExitAdded) {
        out->AppendItem(kExitItemCommand, MenuText(kExitText));
        mExitAdded = true;
    }
    mCommandMap[kExitItemCommand] = 0;
    return error;
}

// Records what a standard menu offers, so that QueryCommand finds it. Without a menu, the one with
// that id in the bar is used. Submenus are handled under their own ids, so their rows in
// kStandardBlocks apply as well.
void OVCustomMenuBar::RegisterStandardMenuCommands(int menuId, const XMenu* menu) {
    if (!menu && GetMenuBar()) menu = GetMenuBar()->FindMenu(menuId);
    if (!menu) return;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        if (const XMenu* sub = menu->GetSubMenuAt(i)) {
            RegisterStandardMenuCommands(sub->GetMenuId(), sub);
            continue;
        }
        const uint32_t command = menu->GetItemCommand(i);
        if (command == 0 || XMenu::IsIndexedCommand(command)) continue;
        // This command is left out of the map, so its place in this menu does not make it count as
        // present.
        if (menuId == 161 && command == 51187) continue;
        mCommandMap[command] = 0;
    }
    for (const StandardBlockRow& row : kStandardBlocks)
        if (row.menuId == menuId)
            for (const uint32_t number : row.numbers)
                mCommandMap[number] = 0;
    // The Records menu's finds and the Format menu's size block.
    if (menuId == 32) {
        for (uint32_t n = 49333; n <= 49362; ++n)
            mCommandMap[n] = 0;
        mCommandMap[49332] = 0;
    }
}

// Finds the item behind a number and carries out its action. True means that the item was found,
// even if its action is not a script. Once ReleaseMenuSet has dropped the set, it refuses,
// although the number maps still exist.
bool OVCustomMenuBar::PerformCustomItem(OVWindowModel*, uint32_t& number) {
    if (!mSet || !mSet->Exists()) return false;
    // A submenu shortcut's number leads to its item. If shortcut number A maps to custom number N,
    // the base of A is N, and the caller's number becomes N. If N replaces 57637, the base of N is
    // 57637, which is not custom, so N stays and is looked up itself.
    const uint32_t base = MapToBaseCommand(number);
    if (IsCustomNumber(base)) number = base;
    const auto found = mItemMap.find(number);
    if (found == mItemMap.end()) return false;
    const ItemLocation& location = found->second;
    const auto& list = location.menuIndex >= 0 ? mSet->GetMenuList() : mSet->GetSubmenuList();
    // A submenu index of -1 turns into a huge unsigned value and is caught by the range test
    // below.
    const size_t listIndex = static_cast<size_t>(location.menuIndex >= 0 ? location.menuIndex : location.submenuIndex);
    if (listIndex >= list.size()) return false;
    const Quarn::CustomMenuItem* item = list[listIndex]->GetItemList().At(static_cast<size_t>(location.itemIndex));
    if (!item) return false;
    // The step is copied before it runs, so it does not depend on a set that may be released while
    // the script is working.
    if (item->action.GetStepID() == Quarn::ScriptStepID::kPerformScript && mWindow) {
        // The item's script runs in the window the bar was built for; its error is shown there.
        const Quarn::ScriptStep step = item->action;
        (void)RunScriptFromMenu(mWindow, step.GetScriptKey());
    }
    return true;
}

// Follows one step of the map. A custom item with no command behind it maps to itself, so callers
// can still tell it by its custom number.
uint32_t OVCustomMenuBar::MapToBaseCommand(uint32_t number) const {
    if (!IsCustomNumber(number)) return number;
    const auto found = mCommandMap.find(number);
    return found != mCommandMap.end() && found->second != 0 ? found->second : number;
}

uint32_t OVCustomMenuBar::MapToCustomCommand(uint32_t number) const {
    // A number that is in the menus as it stands wins over an override: if one item keeps a
    // command and another replaces it, the command is not redirected.
    if (mCommandMap.contains(number)) return number;
    const auto found = mOverrideMap.find(number);
    return found != mOverrideMap.end() ? found->second : number;
}

// Tells whether the bar offers a command; false leaves the outputs untouched. Presence is looked
// up by block, so 0xFF03 is sought as 0xFF00, but enabling is asked for the full command because
// entries of a block can differ.
bool OVCustomMenuBar::QueryCommand(uint32_t command, bool* enabled, bool* replaced) const {
    uint32_t number = command;
    if (number >= 0xFF00 && number <= 0xFFFF)
        number = 0xFF00;
    else if (XMenu::IsIndexedCommand(number))
        number = XMenu::BlockOf(number);
    bool isReplaced = false;
    if (const auto found = mCommandMap.find(number); found != mCommandMap.end())
        isReplaced = found->second != 0 && found->second != number;
    else if (mOverrideMap.contains(number))
        isReplaced = true;
    else
        return false;
    if (replaced) *replaced = isReplaced;
    if (enabled && mWindow) *enabled = IsCommandEnabled(mWindow, command, false);
    return true;
}

bool OVCustomMenuBar::HasFixedTitle(uint32_t command) const {
    return std::ranges::find(mFixedTitles, command) != mFixedTitles.end();
}

// True means that the set gives the command a title of its own, returned in text. On false, number
// becomes the base command so that the caller can use the standard title, and text may already
// have been written, so it should not be used.
bool OVCustomMenuBar::GetCommandTitle(uint32_t& number, unistring& text, bool cleanUp, bool cutAtTab) const {
    const uint32_t base = MapToBaseCommand(number);
    OVCustomMenu::CommandDefaults defaults;
    const bool hasDefaults = OVCustomMenu::GetCommandDefaults(base, &defaults);
    const XMenu* menu = GetMenuBar() ? GetMenuBar()->FindMenuOfCommand(number) : nullptr;
    // Without defaults for a mapped command, or without a menu that holds the number, there is no
    // title to compare.
    if ((!hasDefaults && base != number) || !menu) {
        number = base;
        return false;
    }
    text = menu->GetCommandText(number);
    bool own = true;
    // An item with no standard command behind it has no default title, so its text always counts
    // as its own.
    if (base == number && IsCustomNumber(number)) {
        own = true;
    } else if (!hasDefaults) {
        own = false;
    } else if (std::ranges::find(kFixedTitleCommands, base) != std::end(kFixedTitleCommands)) {
        own = HasFixedTitle(base);
    } else {
        // The shortcut is cut off before comparing: "Sort", a tab and a key name is compared as
        // "Sort", so a changed shortcut alone does not make a new title.
        const size_t tab = text.find(u'\t');
        own = (tab == unistring::npos ? text : text.substr(0, tab)) != defaults.title;
    }
    if (!own) {
        number = base;
        return false;
    }
    if (cutAtTab) {
        const size_t tab = text.find(u'\t');
        if (tab != unistring::npos) text.erase(tab);
    }
    if (cleanUp) std::erase(text, u'&');
    return true;
}

// NeedsNewMenuBar compares this key with the window's layout key, so dropping it is how the bar is
// marked for rebuilding while its set stays usable.
void OVCustomMenuBar::ResetLayoutKey() {
    mLayoutKey = KTSerialKey<9>();
}

// Lets go of what belongs to the file and the window but keeps the number maps and the shown bar's
// pointer, so commands of the menus still on screen can be translated until a new bar comes.
void OVCustomMenuBar::ReleaseMenuSet() {
    mSet.reset();
    mWindow = nullptr;
    mLayoutKey = KTSerialKey<9>();
}

namespace {

// Answers from the stored set, without a bar. Custom numbers are refused because they are handed
// out while a bar is built and mean nothing for another window. The first menu of the current mode
// that has the command decides whether it counts as replaced; standard menus are built for the
// test and thrown away.
bool QueryCommandInMenuSet(const OVCustomMenuSet* set, uint32_t command, OVWindowModel* window, bool* enabled,
                           bool* replaced) {
    if (!window || IsCustomNumber(command) || !OVCustomMenu::HasCommandDefaults(command) || !set) return false;
    const uint32_t mask = ModeMenuMask(window->GetUserMode());
    for (const auto& menu : set->GetMenuList()) {
        if (!menu->Exists() || !(menu->GetMenuDef().flags & mask)) continue;
        bool isReplaced = false;
        bool found = false;
        if (menu->GetMenuDef().flags & OVCustomMenu::kStandardMenu) {
            const std::unique_ptr<XMenu> standard = BuildStandardMenu(menu->GetMenuDef().standardMenuId);
            found = standard && standard->HasCommand(command);
        } else {
            found = menu->DoesCommandExist(command, isReplaced);
        }
        if (!found) continue;
        if (replaced) *replaced = isReplaced;
        // A window that is not in front has its commands present but disabled.
        if (enabled) *enabled = false;
        return true;
    }
    return false;
}

} // namespace

// ---- CustomMenuManager ----

CustomMenuManager::CustomMenuManager() : mKeyInForce(Quarn::KStandardMenuSet) {}

CustomMenuManager& CustomMenuManager::Instance() {
    static CustomMenuManager manager;
    return manager;
}

// The set chosen for the window in this session comes first, then the file's default, then the
// standard set.
KTSerialKey<9> CustomMenuManager::GetWindowMenuSetKey(OVWindowModel& window) const {
    if (const auto found = mWindowKeys.find(window.GetWindowId()); found != mWindowKeys.end()) return found->second;
    const Quarn::OVCustomMenuSetCatalog sets(*window.GetFileUser().GetMainFile());
    const KTSerialKey<9> fileDefault = sets.GetDefaultMenuSetKey();
    return fileDefault == Quarn::KUnknown ? KTSerialKey<9>(Quarn::KStandardMenuSet) : fileDefault;
}

bool CustomMenuManager::NeedsNewMenuBar(OVWindowModel* window) const {
    if (!window || !(GetWindowMenuSetKey(*window) == mKeyInForce)) return true;
    // The layout key is part of the test because install conditions and titles are calculated when
    // the bar is built and may come out differently on another layout.
    return !(mBar && mBar->GetWindow() == window && window->GetLayoutKey() == mBar->GetLayoutKey());
}

OVWindowModel* CustomMenuManager::GetBarWindow() const {
    return mBar ? mBar->GetWindow() : nullptr;
}

const Quarn::OVFileUser* CustomMenuManager::GetMenuBarFile() const {
    OVWindowModel* window = GetBarWindow();
    return window ? &window->GetFileUser() : nullptr;
}

// Brings the bar in line with the window and returns false when mode and menus already fit. With
// the standard menus in force, a mere change of mode returns true but sets no pending work.
bool CustomMenuManager::ApplyMenuSetForWindow(OVWindowModel* window) {
    int32_t mode = window ? window->GetUserMode() : Quarn::DataEntryView::kBrowseMode;
    // In this mode the menus of the mode last applied are kept.
    if (window && mode == 4) mode = mMenuMode;
    const bool standardWanted = !window || IsStandardMenuSet(GetWindowMenuSetKey(*window)) ||
                                mode == Quarn::DataEntryView::kLayoutMode || mode >= 5;
    bool changed = false;
    if (!standardWanted) {
        if (mode == mMenuMode && !NeedsNewMenuBar(window)) return false;
        changed = InstallCustomMenuBar(*window, mode);
    }
    // Also reached when a custom bar was wanted but could not be installed, as in kiosk mode or
    // when the set is gone; the window then gets the standard menus.
    if (!changed) {
        if (mode == mMenuMode && IsStandardMenuSet(mKeyInForce)) return false;
        if (!IsStandardMenuSet(mKeyInForce)) {
            RestoreStandardMenuSet();
            changed = true;
        }
    }
    mMenuMode = mode;
    if (changed) {
        SetPendingWork(kPendingWindowMenuUpdate);
        // The window's status toolbar names its buttons as the new menus do.
        if (auto* document = dynamic_cast<OVDocWindow*>(window))
            if (DocWindowStatusModel* status = document->GetStatusModel()) status->NotifyCommandTextsChanged();
    }
    return true;
}

// Returns false before anything has been changed, so the caller can still fall back to the
// standard menus.
bool CustomMenuManager::InstallCustomMenuBar(OVWindowModel& window, int32_t userMode) {
    if (InKioskMode()) return false;
    const KTSerialKey<9> key = GetWindowMenuSetKey(window);
    std::shared_ptr<OVCustomMenuSet> set = LoadMenuSet(window.GetFileUser(), key);
    // A set that is gone leaves the standard menus, never an empty bar.
    if (!set) return false;
    auto bar = std::make_unique<OVCustomMenuBar>(window, userMode, std::move(set));
    (void)bar->BuildMenus(); // what could be built is shown
    // The platform bar has to be attached to the main window before it is moved away, since the
    // move leaves this pointer empty. With no main window yet, it is handed over without being
    // attached.
    std::unique_ptr<XMenuBar> platformBar = bar->TakeMenuBar();
    CWnd* main = AfxGetMainWnd();
    if (platformBar && main && main->GetSafeHwnd()) platformBar->Install(main->GetSafeHwnd());
    CWinSetMainMenuBar(std::move(platformBar));
    mKeyInForce = key;
    // The new bar's list of sets has not been filled yet.
    mMenuSetListStale = true;
    mBar = std::move(bar);
    ResetWindowList();
    return true;
}

// Only swaps the platform bar; mKeyInForce and mBar are left to the caller.
void CustomMenuManager::ShowStandardMenuBar() {
    std::unique_ptr<XMenuBar> standard = BuildStandardMenuBar(nullptr);
    CWnd* main = AfxGetMainWnd();
    if (standard && main && main->GetSafeHwnd()) standard->Install(main->GetSafeHwnd());
    CWinSetMainMenuBar(std::move(standard));
    ResetWindowList();
}

void CustomMenuManager::RestoreStandardMenuSet() {
    mKeyInForce = Quarn::KStandardMenuSet;
    // Remembered before the reset: the standard bar is put up only if a custom one was in its
    // place.
    const bool hadBar = mBar != nullptr;
    mBar.reset();
    mMenuSetListStale = true;
    if (hadBar) ShowStandardMenuBar();
}

// Brings the state in line with a standard bar that is already shown, so no bar is installed here.
// Clearing the mode keeps the next ApplyMenuSetForWindow from taking the menus as already applied.
void CustomMenuManager::OnStandardMenuBarShown() {
    mBar.reset();
    mKeyInForce = Quarn::KStandardMenuSet;
    mMenuMode = kNoMenuMode;
    mMenuSetListStale = true;
}

// Changes the choice of one window, or of all the file's windows. An unknown key means "use the
// file's default" and removes the window's own choice. The set is checked before any window is
// touched, so an error leaves every choice as it was.
Quarn::DBError CustomMenuManager::SelectMenuSet(OVWindowModel* window, const Quarn::KTAbstractKey& key,
                                               bool asFileDefault) {
    if (!window) return Quarn::DBError(kMissingMenuSetError);
    const Quarn::OVCustomMenuSetCatalog sets(*window->GetFileUser().GetMainFile());
    const KTSerialKey<9> check = key == Quarn::KUnknown ? sets.GetDefaultMenuSetKey() : KTSerialKey<9>(key);
    if (!(check == Quarn::KUnknown) && !IsStandardMenuSet(check) && !sets.MemberExists(check))
        return Quarn::DBError(kMissingMenuSetError);
    // Asked for as the file's default, the set goes to each of the file's
    // windows for this session; the file itself is not written.
    std::vector<OVWindowModel*> windows{window};
    if (asFileDefault) {
        Quarn::OVFileUser& file = window->GetFileUser();
        for (size_t i = 0; i < file.GetWindowCount(); ++i)
            if (OVWindowModel* other = file.GetWindow(i); other && other != window) windows.push_back(other);
    }
    for (OVWindowModel* each : windows) {
        if (key == Quarn::KUnknown)
            mWindowKeys.erase(each->GetWindowId());
        else
            mWindowKeys[each->GetWindowId()] = key;
    }
    if (mBar) mBar->ResetLayoutKey();
    SetPendingWork(kPendingMenuBarRefresh);
    return {};
}

// The index counts from 0. On false, key is the standard set, which fits the extra entry
// RebuildMenuSetMenu adds: with three sets, indexes 0 to 2 are sets, and 3 returns false with the
// standard key.
bool CustomMenuManager::MenuSetKeyFromIndex(OVWindowModel* window, int n, KTSerialKey<9>& key) const {
    key = Quarn::KStandardMenuSet;
    if (!window || n < 0) return false;
    const Quarn::OVCustomMenuSetCatalog sets(*window->GetFileUser().GetMainFile());
    const std::vector<KTSerialKey<9>> order = sets.GetOrder(Quarn::KList);
    if (static_cast<size_t>(n) >= order.size()) return false;
    key = order[static_cast<size_t>(n)];
    return true;
}

uint32_t CustomMenuManager::GetMenuSetCount(OVWindowModel& window) const {
    return Quarn::OVCustomMenuSetCatalog(*window.GetFileUser().GetMainFile()).GetOrderCount(Quarn::KList);
}

// A window behind the front one is judged by its own set, read from its file on each call. The
// front window, or none, is judged by the shown bar, or by the standard rules when the standard
// set is in force.
bool CustomMenuManager::QueryCommand(OVWindowModel* window, uint32_t command, bool* enabled, bool* replaced,
                                     bool refuseInKiosk) const {
    if (refuseInKiosk && InKioskMode()) return false;
    const uint32_t number = mBar ? mBar->MapToCustomCommand(command) : command;
    bool standard = IsStandardMenuSet(mKeyInForce);
    if (window && window != FrontWindowModel()) {
        const KTSerialKey<9> key = GetWindowMenuSetKey(*window);
        standard = IsStandardMenuSet(key);
        if (!standard) {
            const std::shared_ptr<OVCustomMenuSet> set = LoadMenuSet(window->GetFileUser(), key);
            return QueryCommandInMenuSet(set.get(), number, window, enabled, replaced);
        }
    } else if (!standard) {
        return mBar && mBar->QueryCommand(number, enabled, replaced);
    }
    // Custom numbers have no meaning while the standard menus apply.
    if (IsCustomNumber(command)) return false;
    if (replaced) *replaced = false;
    if (enabled) *enabled = IsCommandEnabled(window, command, false);
    return true;
}

// Runs the item that stands in for a standard command and returns true if there was one. The
// command must be both replaced and enabled; a window that is not in front with a custom set
// reports its commands as disabled, so nothing is run for it.
bool CustomMenuManager::ExecuteOverride(OVWindowModel* window, uint32_t commandId) {
    if (!window || window->GetUserMode() == Quarn::DataEntryView::kLayoutMode) return false;
    if (IsStandardMenuSet(GetWindowMenuSetKey(*window))) return false;
    bool enabled = false, replaced = false;
    if (!QueryCommand(window, commandId, &enabled, &replaced, true) || !enabled || !replaced) return false;
    // PerformCustomItem may change the number it is given, so it gets a local one.
    uint32_t number = MapCommandID(commandId);
    return mBar && mBar->PerformCustomItem(window, number);
}

bool CustomMenuManager::PerformCustomItem(OVWindowModel* window, uint32_t& commandId) {
    return mBar && mBar->PerformCustomItem(window, commandId);
}

uint32_t CustomMenuManager::MapToBaseCommand(OVWindowModel*, uint32_t commandId) const {
    return mBar ? mBar->MapToBaseCommand(commandId) : commandId;
}

uint32_t CustomMenuManager::MapCommandID(uint32_t command) const {
    return mBar ? mBar->MapToCustomCommand(command) : command;
}

// Modifiers must match exactly; 0 means no shortcut. At most one entry can fit, since BuildMenu
// does not add a second with the same key and modifiers.
uint32_t CustomMenuManager::FindAccelerator(uint16_t virtualKey, uint8_t flags) const {
    if (!mBar) return 0;
    for (const ShortcutAccel& accel : mBar->GetAccelerators())
        if (accel.key == virtualKey && accel.flags == flags) return accel.command;
    return 0;
}

void CustomMenuManager::RebuildMenuSetMenu(OVWindowModel* window) {
    if (InKioskMode()) return;
    // Cleared even if the bar has no such list, but not in kiosk mode, where the list stays marked
    // as stale.
    mMenuSetListStale = false;
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* list = bar ? bar->FindMenu(kMenuSetListId) : nullptr;
    if (!list) return;
    list->DeleteAll();
    if (window) {
        const Quarn::OVCustomMenuSetCatalog sets(*window->GetFileUser().GetMainFile());
        const std::vector<KTSerialKey<9>> order = sets.GetOrder(Quarn::KList);
        // The index is capped so that the number stays inside the block: 255 gives 0x8AFF, while
        // 256 would give 0x8B00. Ampersands in set names are doubled so that the menu shows them
        // instead of taking them as a mnemonic.
        for (size_t i = 0; i < order.size(); ++i)
            list->AppendItem(kMenuSetBlock + static_cast<uint32_t>(std::min<size_t>(i, 255)),
                             XDoubleAmpersands(sets.GetMemberName(order[i])));
        // The program's own menus come after the file's sets.
        if (order.size() < 255) list->AppendItem(kMenuSetBlock + static_cast<uint32_t>(order.size()), MenuText(kStandardMenusText));
    }
    AppendSeparatorIfNeeded(*list);
    list->AppendItem(kManageMenusCommand, MenuText(kManageMenusText));
    // A custom bar reports commands outside its map as absent, so the menu is recorded again now
    // that its list has been refilled.
    if (mBar) mBar->RegisterStandardMenuCommands(kMenuSetMenuId, bar->FindMenu(kMenuSetMenuId));
}

void CustomMenuManager::RegisterStandardMenus() {
    // The shown bar serves as the source of defaults only while no custom bar is in place.
    // Otherwise a standard bar is built for the purpose, so that custom titles are not taken for
    // the defaults.
    if (XMenuBar* bar = CWinGetMainMenuBar(false); bar && !mBar) {
        RegisterCommandDefaults(*bar);
    } else if (std::unique_ptr<XMenuBar> standard = BuildStandardMenuBar(nullptr)) {
        RegisterCommandDefaults(*standard);
    }
    mStandardMenusRegistered = true;
}

bool CustomMenuManager::IsCustomMenuCatalog(const Quarn::OVFileUser&, const Quarn::KTAbstractKey& catalogKey) {
    return catalogKey == Quarn::KMenuSetDefs || catalogKey == Quarn::KCustomMenuDefs;
}

// The bar object stays, without its set and window, so NeedsNewMenuBar finds that it fits no
// window and custom items no longer run.
void CustomMenuManager::InvalidateMenus() {
    ++mInvalidationCount;
    if (mBar) mBar->ReleaseMenuSet();
    mMenuSetListStale = true;
    SetPendingWork(kPendingMenuBarRefresh);
}

void CustomMenuManager::OnWindowClosed(OVWindowModel& window) {
    mWindowKeys.erase(window.GetWindowId());
    // The bar holds a plain pointer to its window, which has to be dropped before the window goes.
    if (mBar && mBar->GetWindow() == &window) InvalidateMenus();
}

// The manager is a static object that lives until the program exits, so the bar and its loaded set
// are released here rather than in its destructor. No standard bar is put up, unlike in
// RestoreStandardMenuSet.
void CustomMenuManager::Shutdown() {
    mBar.reset();
    mWindowKeys.clear();
    mKeyInForce = Quarn::KStandardMenuSet;
    mMenuMode = kNoMenuMode;
}
