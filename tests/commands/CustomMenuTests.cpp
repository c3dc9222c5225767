/*
 * Builds custom menus and menu sets in the sample file, puts them in force and checks what the
 * menu bar, the command queries, the shortcuts and the context-menu builders then answer. The
 * fixture's helpers work in a chain: items go into MakeMenu, the keys it returns go into MakeSet,
 * and that key goes into Install, which selects the set and refreshes the bar. The menu manager is
 * shared by the whole process, so the fixture shuts it down after each test. Tests of title
 * cleaning and address checking need no window and stand outside the fixture.
 */
#include "DocWindowFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandDefaults.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuBar.h"
#include "commands/MenuUtilities.h"
#include "docwindow/OVDocWindow.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "win/AfxWin.h"

#include <string>
#include <vector>

namespace {

using Quarn::CustomMenuItem;
using Quarn::KTSerialKey;
using Quarn::OVCustomMenu;
using Quarn::unistring;

constexpr uint32_t kAllModes = OVCustomMenu::kBrowseMenu | OVCustomMenu::kFindMenu | OVCustomMenu::kPreviewMenu;

// An item's name is a calculation, not plain text, so the title is wrapped in quotes to make it a
// literal: Copy is stored as "Copy" with its quotes. A title that itself contains a quote would
// break the literal.
CustomMenuItem Command(const char* title, uint32_t command, uint32_t flags = 0) {
    CustomMenuItem item;
    item.name = unistring::FromUTF8(std::string("\"") + title + "\"");
    item.command = command;
    item.flags = flags;
    return item;
}

// The item carries command 0 and finds its menu by key alone, so the submenu has to be made before
// the menu that holds it.
CustomMenuItem Submenu(const char* title, const KTSerialKey<9>& menu) {
    CustomMenuItem item = Command(title, 0, CustomMenuItem::kSubmenu);
    item.submenuKey = menu;
    return item;
}

// Custom menus and sets written into the window's file, as a designer makes them.
class CustomMenuTest : public DocWindowFixture {
protected:
    void TearDown() override {
        // The manager outlives the test, so it is shut down while the window and its file still
        // exist; the base fixture's teardown comes after.
        CustomMenuManager::Instance().Shutdown();
        DocWindowFixture::TearDown();
    }
    Quarn::OVFileUser& File() { return window->GetFileUser(); }
    KTSerialKey<9> ScriptKey(const char* name) {
        KTSerialKey<9> key;
        // A missing script is reported here, but the test goes on with a default key.
        EXPECT_TRUE(File().GetScriptCatalog().GetKeyByName(unistring::FromUTF8(name), key)) << name;
        return key;
    }
    // With a command number the item takes over that command, as Script("Guide", "Count Contacts",
    // 57670) does for Help; with 0 it is simply an item that runs its script.
    CustomMenuItem Script(const char* title, const char* script, uint32_t command = 0) {
        CustomMenuItem item = Command(title, command, command ? uint32_t(CustomMenuItem::kReplacesCommand) : 0u);
        item.action = Quarn::ScriptStep(Quarn::ScriptStepID::kPerformScript);
        item.action.SetKey(ScriptKey(script));
        return item;
    }
    // Stores the menu under "Test " plus the name while its title is the bare name, which is what
    // MenuTitled looks for. A standardId other than 0 makes it stand for one of the program's
    // menus, as 2 does for Edit, and its item list can then stay empty.
    KTSerialKey<9> MakeMenu(const std::string& name, std::vector<CustomMenuItem> items, uint32_t flags = kAllModes,
                            uint16_t standardId = 0) {
        Quarn::OVCustomMenuCatalog catalog(File());
        OVCustomMenu menu(catalog, Quarn::KUnknown);
        // The sample has menus of its own: these are named apart from them.
        EXPECT_FALSE(menu.Create(unistring::FromUTF8("Test " + name)).IsError());
        menu.SetMenuDef({flags | (standardId ? OVCustomMenu::kStandardMenu : 0u), standardId});
        menu.SetTitleCalc(unistring::FromUTF8("\"" + name + "\""));
        for (CustomMenuItem& item : items)
            menu.GetItemList().Add(std::move(item));
        EXPECT_FALSE(menu.Commit().IsError());
        return menu.GetKey();
    }
    // Takes the keys of menus already committed. Their order matters: the bar's first menu of its
    // own is the one that receives Exit.
    KTSerialKey<9> MakeSet(const std::string& name, std::vector<KTSerialKey<9>> menus) {
        Quarn::OVCustomMenuSetCatalog catalog(File());
        Quarn::OVCustomMenuSet set(catalog, Quarn::KUnknown);
        EXPECT_FALSE(set.Create(unistring::FromUTF8(name)).IsError());
        set.SetMenuKeys(std::move(menus));
        EXPECT_FALSE(set.Commit().IsError());
        return set.GetKey();
    }
    // Selecting the set is followed by a refresh so that the bar reflects it. A failed ASSERT
    // leaves only this helper, not the calling test, so tests that depend on the bar check
    // HasCustomMenuBar themselves.
    void Install(const KTSerialKey<9>& set) {
        ASSERT_FALSE(CustomMenuManager::Instance().SelectMenuSet(window, set, false).IsError());
        RefreshMenuBar(nullptr, 0);
    }
    XMenuBar& Bar() { return *CWinGetMainMenuBar(false); }
    // Looks through the bar's top-level menus only, returning the first match or null; a submenu's
    // title is not found this way.
    const XMenu* MenuTitled(const char* title) {
        for (int i = 0; i < Bar().GetMenuCount(); ++i)
            if (Bar().GetMenuAt(i)->GetTitle() == unistring::FromUTF8(title)) return Bar().GetMenuAt(i);
        return nullptr;
    }
};

} // namespace

// One set with two menus of its own, a standard one and a submenu, and what
// the bar built from it answers.
TEST_F(CustomMenuTest, TheCustomBarShowsItsSetsItemsAndAnswersForThem) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    const KTSerialKey<9> more = MakeMenu("More", {Script("Prospect", "New Prospect")});
    {
        // The submenu's item has a shortcut.
        Quarn::OVCustomMenuCatalog catalog(File());
        // MakeMenu has already committed this menu, so it is opened again by its key, changed and
        // committed a second time. This must happen before Install builds the bar.
        OVCustomMenu menu(catalog, more);
        ASSERT_FALSE(menu.Open().IsError());
        menu.GetItemList().Items()[0].shortcut = {'J', Quarn::MenuShortcut::kCtrl | Quarn::MenuShortcut::kShift};
        ASSERT_FALSE(menu.Commit().IsError());
    }
    // Both calculations below have unclosed parentheses and cannot be evaluated. The results
    // differ: a bad install condition hides the item, while a bad title leaves it in the menu with
    // its stored text.
    CustomMenuItem hidden = Command("Never", 57635);
    hidden.install = u"Nonsense ((";
    CustomMenuItem badTitle = Command("", 57642);
    badTitle.name = u"Upper ((";
    // Help, 57670, appears twice on purpose: once as a plain command, which the bar leaves out,
    // and once replaced by a script, which is shown under another number.
    const KTSerialKey<9> first = MakeMenu(
        "Contacts", {Command("Copy Text", 57634, CustomMenuItem::kFixedTitle), Command("Put", 57637),
                     Command("Help", 57670), Script("Guide", "Count Contacts", 57670), hidden, badTitle,
                     Submenu("More", more)});
    const KTSerialKey<9> second = MakeMenu("Second", {Script("Customers", "Find Customers")});
    const KTSerialKey<9> edit = MakeMenu("Edit", {}, kAllModes, 2);
    const KTSerialKey<9> windows = MakeMenu("Window", {}, kAllModes, 9);
    Install(MakeSet("Set", {first, second, edit, windows}));
    ASSERT_TRUE(menus.HasCustomMenuBar());

    const XMenu* contacts = MenuTitled("Contacts");
    const XMenu* other = MenuTitled("Second");
    ASSERT_TRUE(contacts && other);
    // The replacing item gets a number from the custom range 53152 to 54151, and the mapping leads
    // from the Help command to it.
    const uint32_t guide = menus.MapCommandID(57670);
    struct Case {
        const char* what;
        bool holds;
    };
    // The conditions are computed while the table is filled, not in the loop below, so the ASSERT
    // on both menu pointers has to come first.
    const Case cases[] = {
        {"Exit only in the first menu built of the bar's own", contacts->HasCommand(57665) && !other->HasCommand(57665)},
        {"the Help item that keeps its command is left out", !Bar().FindMenuOfCommand(57670)},
        {"the one replacing Help shows under a number of its own",
         guide >= 53152 && guide <= 54151 && contacts->HasCommand(guide)},
        {"an install condition that fails hides its item", !contacts->HasCommand(57635)},
        {"a title that fails shows as stored", contacts->GetCommandText(57642) == u"Upper ((" },
        {"the Edit menu is the program's", Bar().FindMenu(2) && Bar().FindMenu(2)->HasCommand(49320)},
        {"the menu-set menu stands before Window",
         Bar().GetMenuAt(Bar().GetMenuCount() - 2)->GetMenuId() == 56 && Bar().FindMenu(167)},
        {"the set offers Copy, not replaced", menus.QueryCommandInForce(57634, nullptr, nullptr)},
        {"nor Sort Records, which it lacks", !menus.QueryCommandInForce(50196, nullptr, nullptr)},
        {"Paste's own title does not count: the designer did not fix it",
         [&] {
             uint32_t number = 57637;
             unistring text;
             return !menus.GetCustomMenuBar()->GetCommandTitle(number, text, true, true) && number == 57637;
         }()},
        {"Copy's fixed title does",
         [&] {
             uint32_t number = 57634;
             unistring text;
             return menus.GetCustomMenuBar()->GetCommandTitle(number, text, true, true) && text == u"Copy Text";
         }()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds) << c.what;

    // The submenu's shortcut sends a number of its own that leads to the item and runs it.
    const uint32_t shortcut = menus.FindAccelerator('J', ShortcutAccel::kVirtKey | ShortcutAccel::kControl |
                                                             ShortcutAccel::kShift);
    // Zero would mean that no item has this shortcut.
    ASSERT_NE(shortcut, 0u);
    // The accelerator's number is distinct from the item's. Only the mapped number can be looked
    // up in the bar here, where the text after the tab shows the shortcut.
    const uint32_t item = menus.MapToBaseCommand(window, shortcut);
    EXPECT_NE(item, shortcut);
    EXPECT_NE(Bar().FindMenuOfCommand(item), nullptr);
    EXPECT_NE(Bar().FindMenuOfCommand(item)->GetCommandText(item).find(u"\tCtrl+Shift+J"), unistring::npos);
    // The number is passed in and changed by the call: it starts as the accelerator's and must
    // come back as the item's.
    uint32_t ran = shortcut;
    EXPECT_TRUE(menus.PerformCustomItem(window, ran));
    EXPECT_EQ(ran, item);
}

// A window behind the front one answers from its own set, its commands
// present but disabled; the standard set offers all but the custom numbers.
TEST_F(CustomMenuTest, QueriesAnswerForTheWindowAskedAbout) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    EXPECT_TRUE(menus.QueryCommand(window, 57634, nullptr, nullptr, false));
    // Starts as true so that the check below proves the call wrote false.
    bool replaced = true;
    EXPECT_TRUE(menus.QueryCommand(window, 50196, nullptr, &replaced, false));
    EXPECT_FALSE(replaced);
    // 53160 lies in the range given to custom items, and the standard set has none of those.
    EXPECT_FALSE(menus.QueryCommand(window, 53160, nullptr, nullptr, false));

    const KTSerialKey<9> set = MakeSet("Set", {MakeMenu("Contacts", {Command("Copy", 57634)})});
    Install(set);
    ASSERT_TRUE(ExecuteCommand(window, 57648, 0)); // New Window: the standard set is its file's
    RefreshMenuBar(nullptr, 0);
    // The rest is meaningful only if the new window has come to the front, leaving the one with
    // the custom set behind it.
    ASSERT_NE(GetFrontWindowModel(), window);
    EXPECT_FALSE(menus.HasCustomMenuBar());
    // Set to true beforehand, so that false must come from the query: Copy is in the rear window's
    // set but cannot be used there. Cut, 57635, is not in that set and is not found at all.
    bool enabled = true;
    EXPECT_TRUE(menus.QueryCommand(window, 57634, &enabled, &replaced, false));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(menus.QueryCommand(window, 57635, nullptr, nullptr, false));
}

// The menu-set items, Install Menu Set's errors and a set deleted under the bar.
TEST_F(CustomMenuTest, MenuSetsAreChosenByIndexAndAMissingOneLeavesTheStandardMenus) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    const KTSerialKey<9> menu = MakeMenu("Contacts", {Command("Copy", 57634)});
    KTSerialKey<9> key;
    struct Case {
        int n;
        bool found;
        bool standard;
    };
    // The sample's own set comes first.
    const KTSerialKey<9> mine = MakeSet("Mine", {menu});
    // With two sets in the file, indexes 0 and 1 are valid. Index 2, just past the end, and -1 are
    // refused, and the key is then the standard set's rather than the one left from the previous
    // case.
    for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, true}, Case{-1, false, true}}) {
        EXPECT_EQ(menus.MenuSetKeyFromIndex(window, c.n, key), c.found) << c.n;
        EXPECT_EQ(key == Quarn::KStandardMenuSet, c.standard) << c.n;
    }
    ASSERT_TRUE(menus.MenuSetKeyFromIndex(window, 1, key));
    EXPECT_EQ(key, mine);
    // No set has key 999; the error is returned and the standard menus stay.
    EXPECT_EQ(menus.SelectMenuSet(window, KTSerialKey<9>(999), false).GetError(), 115);
    EXPECT_FALSE(menus.HasCustomMenuBar());

    // Tools/Custom Menus lists the file's sets.
    ExecuteCommand(window, 0x8A01, 0);
    RefreshMenuBar(nullptr, 0);
    ASSERT_TRUE(menus.HasCustomMenuBar());
    EXPECT_EQ(menus.GetMenuSetInForce(), mine);
    // The list numbers its items from 0x8A00 by the set's index, so 0x8A01, executed above, chose
    // index 1, "Mine".
    const XMenu* list = Bar().FindMenu(167);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCommandText(0x8A00), u"Contacts Menus");
    EXPECT_EQ(list->GetCommandText(0x8A01), u"Mine");

    Quarn::OVCustomMenuSetCatalog(File()).DeleteMember(mine);
    // The set in force no longer exists, and the refresh has to fall back to the program's own
    // menus.
    RefreshMenuBar(nullptr, 0);
    EXPECT_FALSE(menus.HasCustomMenuBar());
    EXPECT_NE(Bar().FindMenu(5), nullptr); // the program's Records menu
}

// A bar makes at most 100 menus of its own and 1000 numbers; what is over is left out.
TEST_F(CustomMenuTest, ABarStopsAtItsMenusAndNumbers) {
    // Each item with command 0 needs a number of its own. The range 53152 to 54151 holds 1000, so
    // the last of these 1001 finds none left.
    std::vector<CustomMenuItem> many;
    for (int i = 0; i < 1001; ++i)
        many.push_back(Command("Item", 0));
    std::vector<KTSerialKey<9>> keys{MakeMenu("Many", std::move(many))};
    // Together with "Many" this makes 101 menus, one more than the bar allows. "Many" and "Menu 0"
    // to "Menu 98" fill the 100 places, and "Menu 99" is left out.
    for (int i = 0; i < 100; ++i)
        keys.push_back(MakeMenu("Menu " + std::to_string(i), {}));
    Quarn::OVCustomMenuSetCatalog sets(*File().GetMainFile());
    Quarn::OVCustomMenuCatalog catalog(*File().GetMainFile());
    auto set = std::make_shared<Quarn::OVCustomMenuSet>(sets, MakeSet("Big", keys));
    ASSERT_FALSE(set->Open().IsError());
    // The bar is built directly here, without the manager, so the set is opened and its menus
    // loaded by hand before the bar receives it.
    set->LoadMenus(catalog);
    OVCustomMenuBar bar(*window, 0, set);
    // The error reports that something was left out; the bar built up to the limits is still there
    // and is examined below.
    EXPECT_EQ(bar.BuildMenus().GetError(), OVCustomMenuBar::kBuildLimitError);
    // 100 custom menus and the menu-set menu.
    EXPECT_EQ(bar.GetMenuBar()->GetMenuCount(), 101);
    const XMenu* first = bar.GetMenuBar()->GetMenuAt(0);
    EXPECT_TRUE(first->HasCommand(54151));
    // The 1000 numbered items and Exit, which takes none of the custom numbers.
    EXPECT_EQ(first->GetItemCount(), 1000 + 1); // and Exit
    EXPECT_EQ(bar.GetMenuBar()->FindMenu(29999)->GetTitle(), u"Menu 98");
}

// A carriage return becomes a space, while other control characters vanish without one. That is
// why "Bell and  escape" has two spaces: those on either side of the removed escape character
// remain.
TEST(CustomMenuTitles, ATitleLosesItsControlCharactersAndStopsAt200) {
    struct Case {
        unistring text;
        unistring expected;
    };
    const Case cases[] = {
        {u"Plain", u"Plain"},
        {u"Two\rlines", u"Two lines"},
        {u"Bell\x07 and \x1b escape", u"Bell and  escape"},
        {unistring(250, u'x'), unistring(200, u'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVCustomMenuBar::CleanTitle(c.text), c.expected);
}

// The portable shortcut and the accelerator, both ways, and the text shown after the tab.
TEST_F(CustomMenuTest, ShortcutsTurnIntoAcceleratorsAndText) {
    using Quarn::MenuShortcut;
    struct Case {
        uint16_t key, modifiers;
        uint8_t flags;
        uint16_t virtualKey;
        const char16_t* text;
    };
    // Letters keep their code as virtual key, but others are translated: 0xE016 becomes 0x7B for
    // F12, and the slash becomes 0xBF. 0xE021 passes through unchanged and has no name, so its
    // text ends after "Ctrl+". kOtherModifier has no counterpart in the accelerator and adds
    // nothing to the text.
    const Case cases[] = {
        {'S', MenuShortcut::kCtrl | MenuShortcut::kShift,
         ShortcutAccel::kVirtKey | ShortcutAccel::kControl | ShortcutAccel::kShift, 'S', u"Ctrl+Shift+S"},
        {0xE016, 0, ShortcutAccel::kVirtKey, 0x7B, u"F12"},
        {0xE020, MenuShortcut::kAlt, ShortcutAccel::kVirtKey | ShortcutAccel::kAlt, 0xE020, u"Alt+Num Enter"},
        {0xE021, MenuShortcut::kCtrl, ShortcutAccel::kVirtKey | ShortcutAccel::kControl, 0xE021, u"Ctrl+"},
        {'K', MenuShortcut::kOtherModifier, ShortcutAccel::kVirtKey, 'K', u"K"},
        {'/', MenuShortcut::kCtrl, ShortcutAccel::kVirtKey | ShortcutAccel::kControl, 0xBF, u"Ctrl+/"},
    };
    for (const Case& c : cases) {
        ShortcutAccel accel;
        ShortcutToAccelerator(accel, c.key, c.modifiers);
        EXPECT_EQ(accel.flags, c.flags) << c.key;
        EXPECT_EQ(accel.key, c.virtualKey) << c.key;
        unistring text;
        FormatShortcutText(c.modifiers, c.key, text);
        EXPECT_EQ(text, c.text) << c.key;
        uint16_t key = 0, modifiers = 0;
        // Converts the accelerator just made back again, so each row tests both directions.
        AcceleratorToShortcut(accel, key, modifiers);
        EXPECT_EQ(key, c.key) << c.key;
        // The modifier that the accelerator cannot hold is masked out, since it is lost on the
        // way: K comes back with no modifiers.
        EXPECT_EQ(modifiers, c.modifiers & ~MenuShortcut::kOtherModifier) << c.key;
    }
    // The standard commands' defaults, registered at start-up.
    OVCustomMenu::CommandDefaults defaults;
    ASSERT_TRUE(OVCustomMenu::GetCommandDefaults(57634, &defaults));
    EXPECT_EQ(defaults.title, u"&Copy");
    EXPECT_EQ(defaults.shortcut, (MenuShortcut{'C', MenuShortcut::kCtrl}));
    EXPECT_EQ(defaults.menuId, 2);
    ASSERT_TRUE(OVCustomMenu::GetCommandDefaults(49171, &defaults)); // Close
    EXPECT_EQ(defaults.shortcut, (MenuShortcut{'W', MenuShortcut::kCtrl}));
    // The same struct was just filled with Close's Ctrl+W, so an empty shortcut here also shows
    // that the earlier one does not linger.
    ASSERT_TRUE(OVCustomMenu::GetCommandDefaults(49154, &defaults)); // File Options: no shortcut
    EXPECT_TRUE(defaults.shortcut.IsEmpty());
    bool has = true;
    // The return value and the flag are separate answers: for a number in the custom range the
    // call returns false although the flag is true.
    EXPECT_FALSE(HasCommandDefaults(53160, &has));
    EXPECT_TRUE(has);
    EXPECT_TRUE(HasCommandDefaults(57637, &has));
    EXPECT_TRUE(has);
}

// What the context-menu builders share, under the standard menus and under a set.
TEST_F(CustomMenuTest, ContextMenusFollowTheMenusInForce) {
    RefreshMenuBar(nullptr, 0);
    XMenu standard(39, u"x");
    AddCutCopyPasteItems(standard);
    EXPECT_EQ(standard.GetItemCount(), 3);
    EXPECT_EQ(standard.GetItemCommand(1), 57634u);

    // Copy replaced by an item of its own; Paste not in the set.
    Install(MakeSet("Set", {MakeMenu("Contacts", {Command("Cut", 57635), Script("Copy Here", "Count Contacts", 57634)})}));
    ASSERT_TRUE(CustomMenuManager::Instance().HasCustomMenuBar());
    XMenu custom(39, u"x");
    AddCutCopyPasteItems(custom);
    // Cut remains, Copy is represented by the item that replaces it, and Paste is dropped. The
    // count is asserted because the items are then read by index.
    ASSERT_EQ(custom.GetItemCount(), 2);
    EXPECT_EQ(custom.GetItemCommand(0), 57635u);
    const uint32_t copy = custom.GetItemCommand(1);
    EXPECT_TRUE(copy >= 53152 && copy <= 54151);
    EXPECT_EQ(custom.GetItemText(1), u"Copy Here");
    // Into the navigation bar's number goes with Go to Record or Go to Request.
    EXPECT_FALSE(IsCommandInMenuSet(49323));
    EXPECT_TRUE(IsCommandInMenuSet(49170)); // Open URL, which no menu names

    // A submenu none of whose commands the set offers is not attached.
    XMenu records(5, u"Records");
    records.AppendItem(50157, u"New Record");
    records.AppendSeparator();
    records.AppendItem(50196, u"Sort Records");
    XMenu target(39, u"x");
    // The set in force offers neither New Record nor Sort Records, so only the separator would be
    // left; nothing is attached and the target stays empty.
    EXPECT_FALSE(AppendSubmenuFromMenuSet(target, records, true));
    EXPECT_EQ(target.GetItemCount(), 0);
    // Unfollowed, it comes whole, without separators at its ends.
    XMenu loose(7, u"Loose");
    loose.AppendSeparator();
    loose.AppendItem(50157, u"New Record");
    loose.AppendSeparator();
    loose.AppendSeparator();
    // With false the set in force is not consulted, so New Record stays although the set lacks it.
    // Of the four entries the leading separator and the two trailing ones go, leaving one.
    EXPECT_TRUE(AppendSubmenuFromMenuSet(target, loose, false));
    ASSERT_NE(target.GetSubMenuAt(0), nullptr);
    EXPECT_EQ(target.GetSubMenuAt(0)->GetItemCount(), 1);
}

TEST_F(CustomMenuTest, MenuSeparatorsAreTrimmedAndLongAddressesNamed) {
    XMenu menu(39, u"x");
    menu.AppendSeparator();
    menu.AppendSeparator();
    menu.AppendItem(57634, u"Copy");
    menu.AppendSeparator();
    menu.AppendSeparator();
    // Five entries become two: both leading separators go, and of the two trailing ones only one,
    // leaving Copy and a separator.
    TrimMenuSeparators(menu);
    // Every leading one, one trailing one.
    EXPECT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItemCommand(0), 57634u);
    // The menu already ends in a separator, so none is added.
    AppendSeparatorIfNeeded(menu);
    EXPECT_EQ(menu.GetItemCount(), 2);

    struct Case {
        unistring url;
        bool shown;
    };
    // The prefix has 20 characters, and 225 more make 245, the shortest length that is no longer
    // shown. Cut to 244, the same address appears in full.
    const unistring longURL = u"https://example.com/" + unistring(225, u'a');
    ASSERT_EQ(longURL.size(), 245u);
    for (const Case& c : {Case{u"https://example.com/a&b", true}, Case{longURL, false},
                          Case{longURL.substr(0, 244), true}}) {
        XMenu item(39, u"x");
        AddOpenURLItem(item, true, c.url);
        ASSERT_EQ(item.GetItemCount(), 1);
        const unistring title = item.GetItemText(0);
        // An ampersand in a menu title marks the access key, so a shown address has its ampersands
        // doubled: a&b appears as a&&b. An address that is too long is replaced by a text from the
        // resources.
        EXPECT_EQ(title.find(c.shown ? XDoubleAmpersands(c.url) : XGetResString(329, 1018)) != unistring::npos, true)
            << title.ToUTF8();
    }
}

// The scheme decides, in either case of letters, and must be present: "example.com" and ":nothing"
// are refused. A space or line break inside the address refuses it even when its scheme is
// accepted.
TEST(MenuUtilities, OnlyWebMailAndFileAddressesAreOpened) {
    struct Case {
        const char16_t* url;
        bool opens;
    };
    const Case cases[] = {
        {u"https://example.com", true},  {u"HTTP://example.com", true},   {u"mailto:ada@example.com", true},
        {u"file:///tmp/notes.txt", true}, {u"javascript:alert(1)", false}, {u"ftp://example.com", false},
        {u"example.com", false},          {u"https://a b", false},         {u"https://a\nb", false},
        {u":nothing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableURL(c.url), c.opens) << unistring(c.url).ToUTF8();
}
