/*
 * Exercises menus at three levels: the menu classes and their command lookup, pop-up tracking
 * answered by a scripted user, and raw menu handles after their destruction. Commands are looked
 * up by number, and an item can also be addressed by its place in the menu. The last tests encode
 * menu templates into a resource module, decode it again and build menus and bars from it,
 * checking both the finished tree and the reason reported when building fails.
 */
#include "basekit/ResourceModule.h"
#include "headless/ScriptedUser.h"
#include "platkit/XMenu.h"
#include "testing/Testing.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"

#include <gtest/gtest.h>

namespace {

// Clears shared test and window state before each test. The pop-up tests read the transcript from
// index 0 and count its entries, so they rely on nothing being left from an earlier test.
class XMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        Win::ResetWindowSystem();
    }
};

} // namespace

TEST_F(XMenuTest, ItemsKeepTheirStatesAndSubmenus) {
    XMenuBar bar;
    auto menu = std::make_unique<XMenu>(9, u"&Window");
    menu->AppendItem(100, u"One");
    menu->AppendSeparator();
    menu->AppendSubMenu(std::make_unique<XMenu>(38, u"List"));
    menu->AppendItem(101, u"Two");
    // Taken before the move, since the bar owns the menu afterwards; the pointer is good only
    // while bar lives.
    XMenu* window = menu.get();
    bar.AppendMenu(std::move(menu));

    // The separator takes up a place too: "One" is 0, the separator 1, "List" 2 and "Two" 3.
    EXPECT_EQ(bar.FindMenu(38), window->GetSubMenuAt(2));
    EXPECT_EQ(window->GetItemCommand(1), 0u); // the separator
    EXPECT_TRUE(window->EnableCommand(101, false));
    EXPECT_FALSE(window->IsCommandEnabled(101));
    EXPECT_TRUE(window->CheckCommand(100, true));
    EXPECT_TRUE(window->IsCommandChecked(100));
    EXPECT_TRUE(window->SetCommandText(100, u"Uno"));
    EXPECT_EQ(window->GetCommandText(100), u"Uno");
    EXPECT_TRUE(window->IsCommandChecked(100)); // a new text keeps the state
    // A command the menu does not hold is reported with false.
    EXPECT_FALSE(window->EnableCommand(999, true));

    // One default item at a time, of the menu itself, kept across a new text.
    EXPECT_EQ(window->GetDefaultCommand(), 0u);
    EXPECT_TRUE(window->SetDefaultCommand(101));
    EXPECT_TRUE(window->SetDefaultCommand(100));
    EXPECT_TRUE(window->SetCommandText(100, u"One"));
    EXPECT_EQ(window->GetDefaultCommand(), 100u);
    EXPECT_FALSE(window->SetDefaultCommand(999)) << "no such item";
    bar.FindMenu(38)->AppendItem(102, u"Inner");
    EXPECT_FALSE(window->SetDefaultCommand(102)) << "a submenu's item";
    EXPECT_EQ(window->GetDefaultCommand(), 100u);
    EXPECT_TRUE(bar.FindMenu(38)->DeleteCommand(102));

    bar.FindMenu(38)->AppendItem(0x8800, u"hidden");
    // The answer is the menu that holds the item directly, not the top-level menu above it.
    EXPECT_EQ(bar.FindMenuOfCommand(0x8800), bar.FindMenu(38));
    EXPECT_TRUE(window->DeleteCommand(100));
    // Four items less "One" leave the separator, the submenu and "Two"; items of the submenu are
    // not counted.
    EXPECT_EQ(window->GetItemCount(), 3);
}

// An item brought up to date by its place is that item, even where the menu
// shows its command twice; a place that does not hold the command falls back
// on the search.
TEST_F(XMenuTest, AnItemUpdatedByItsPlaceIsThatItem) {
    XMenu menu(7, u"Twice");
    menu.AppendItem(100, u"First\tCtrl+1");
    menu.AppendItem(100, u"Second\tCtrl+2");
    {
        // The last argument is the item's place from 0, which singles out the second of two items
        // that share command 100.
        XMenuCmdUI second(menu, 100, 1);
        second.Enable(FALSE);
        second.SetCheck(1);
        // Only the part before the tab is replaced, so "Second\tCtrl+2" becomes "Again\tCtrl+2".
        second.SetText(u"Again");
    }
    EXPECT_TRUE(menu.IsItemEnabledAt(0));
    EXPECT_FALSE(menu.IsItemEnabledAt(1));
    // Asking by command finds the first item with that number, so the check mark on the second
    // does not show here.
    EXPECT_FALSE(menu.IsCommandChecked(100)); // the first keeps its state
    EXPECT_EQ(menu.GetItemText(0), u"First\tCtrl+1");
    EXPECT_EQ(menu.GetItemText(1), u"Again\tCtrl+2"); // the shortcut stays
    // Place 5 is past the end of a two-item menu, so the update goes to the first item found for
    // command 100, which was still enabled until now.
    XMenuCmdUI misplaced(menu, 100, 5);
    misplaced.Enable(FALSE);
    EXPECT_FALSE(menu.IsItemEnabledAt(0));
}

TEST_F(XMenuTest, APopupMenuIsAnsweredByTheScriptedUser) {
    XMenu menu(0);
    menu.AppendItem(200, u"Cut");
    menu.AppendItem(201, u"Copy");
    menu.EnableCommand(201, false);
    // An answer is the command the user picks, and chosen is what Track must return for it, with 0
    // for no choice.
    struct Case {
        int answer;
        UINT chosen;
    };
    // A disabled or missing command is no choice.
    const Case cases[] = {{200, 200}, {201, 0}, {555, 0}};
    for (const Case& c : cases) {
        // The answer has to be queued before Track runs, because Track takes it from the queue and
        // returns without waiting for a real user.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.answer));
        EXPECT_EQ(menu.Track(nullptr), c.chosen) << c.answer;
    }
    EXPECT_EQ(menu.Track(nullptr), 0u); // nothing queued: dismissed
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    // Three answered menus and the dismissed one: a pop-up is recorded even when nothing was
    // queued for it.
    ASSERT_EQ(transcript.size(), 4u);
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kPopupMenu);
    EXPECT_EQ(transcript[0].shown.text, u"Cut | Copy");
}

TEST_F(XMenuTest, APopupMenuItemIsChosenByItsText) {
    XMenu menu(0);
    menu.AppendItem(200, u"&Contact List");
    menu.AppendItem(201, u"Copy...");
    menu.AppendItem(202, u"Copy");
    // "Copy" fits both "Copy..." and "Copy". With 201 disabled the choice must fall on 202,
    // although 201 comes first.
    menu.EnableCommand(201, false);
    struct Case {
        const char16_t* text;
        UINT chosen;
    };
    // Texts match as a menu path's do; of two that match the enabled one.
    const Case cases[] = {{u"Contact List", 200}, {u"Copy", 202}, {u"Paste", 0}};
    for (const Case& c : cases) {
        Testing::ScriptedUser::Queue(Testing::Answer::Choice(c.text));
        EXPECT_EQ(menu.Track(nullptr), c.chosen) << Quarn::unistring(c.text).ToUTF8();
    }
    // The transcript line shows the text as the script gave it, without the item's ampersand.
    EXPECT_NE(Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript()[0])
                  .find("choose \"Contact List\""),
              std::string::npos);
}

TEST_F(XMenuTest, DeadMenusFailHarmlessly) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    // With MF_POPUP the item number parameter carries the submenu's handle, and the parent owns
    // that submenu from here on. Destroying menu therefore ends sub as well, and the test must not
    // destroy it again.
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub"));
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub)); // its pop-ups go with it
    // Each call reports a dead handle in its own way: -1 for the count, false for the append and
    // kMenuNoItem for the enable call.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_GRAYED), kMenuNoItem);
}

TEST(XDoubleAmpersands, ShowsAmpersandsAsThemselves) {
    // A single ampersand in a menu text marks the shortcut letter and a pair shows one. Each one
    // is doubled without regard to its neighbours, so an existing pair becomes four.
    EXPECT_EQ(XDoubleAmpersands(u"Smith & Co &&"), u"Smith && Co &&&&");
}

namespace {

using Quarn::MenuItemTemplate;
using Quarn::MenuTemplate;
using Quarn::ResourceModule;

// Wraps an encoded template as a menu resource; number is what submenu items and the Create calls
// refer to.
ResourceModule::Entry MenuEntry(uint32_t number, const MenuTemplate& menu) {
    return {ResourceModule::Kind::kMenu, 0, number, {}, menu.Encode()};
}

constexpr auto kCommand = MenuItemTemplate::Kind::kCommand;
constexpr auto kSeparator = MenuItemTemplate::Kind::kSeparator;
constexpr auto kSubMenu = MenuItemTemplate::Kind::kSubMenu;

} // namespace

TEST_F(XMenuTest, MenusAndBarsAreBuiltFromTheModulesTemplates) {
    // The number of a submenu item names the menu resource to hang there, so this bar pulls in
    // menus 1 and 2, and menu 1 in turn pulls in 38. The title shown comes from the item in the
    // parent, which is why menu 2 appears as "&Edit" and not under its own title.
    const MenuTemplate bar{"", false, {{kSubMenu, 1, "&File"}, {kSubMenu, 2, "&Edit"}}};
    const MenuTemplate file{"", false, {{kCommand, 100, "&Open..."}, {kSeparator, 0, ""}, {kSubMenu, 38, "&Recent"}}};
    const MenuTemplate edit{"Ignored on a bar", false, {{kCommand, 200, "Cu&t"}}};
    const MenuTemplate recent{"", true, {}};
    // Encoding and reading back sends the templates through the module's byte form instead of
    // handing them over as objects.
    const auto module = ResourceModule::FromBytes(ResourceModule::Encode(
        {MenuEntry(128, bar), MenuEntry(1, file), MenuEntry(2, edit), MenuEntry(38, recent)}));
    ASSERT_TRUE(module);

    std::string problem;
    const std::unique_ptr<XMenuBar> built = XMenuBar::Create(*module, 128, &problem);
    // Stops the test here on failure, since everything below dereferences the bar; the reason is
    // printed with it.
    ASSERT_TRUE(built) << problem;
    ASSERT_EQ(built->GetMenuCount(), 2);
    // Refers into the bar, so it is valid only as long as built is.
    XMenu& fileMenu = *built->GetMenuAt(0);
    EXPECT_EQ(fileMenu.GetMenuId(), 1);
    EXPECT_EQ(fileMenu.GetTitle(), u"&File");
    EXPECT_EQ(built->GetMenuAt(1)->GetTitle(), u"&Edit");
    ASSERT_EQ(fileMenu.GetItemCount(), 3);
    EXPECT_EQ(fileMenu.GetItemCommand(0), 100u);
    EXPECT_EQ(fileMenu.GetItemText(0), u"&Open...");
    EXPECT_EQ(fileMenu.GetItemCommand(1), 0u);
    EXPECT_EQ(fileMenu.GetItemText(2), u"&Recent");
    // Searching by number reaches nested menus and gives the very object that sits in the parent.
    EXPECT_EQ(built->FindMenu(38), fileMenu.GetSubMenuAt(2));
    EXPECT_EQ(built->FindMenu(38)->GetItemCount(), 0);
    EXPECT_EQ(built->FindMenuOfCommand(200), built->GetMenuAt(1));

    // A lone menu takes its template's title.
    const std::unique_ptr<XMenu> lone = XMenu::Create(*module, 2, &problem);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->GetTitle(), u"Ignored on a bar");
    EXPECT_EQ(lone->GetCommandText(200), u"Cu&t");
}

TEST_F(XMenuTest, ATemplateThatCannotBeBuiltIsRefusedWithItsReason) {
    // Together with the next template this forms a ring: menu 1 holds 2 and 2 holds 1. Building
    // must stop at the second step, where menu 2 asks for menu 1 again, or it would never end.
    const MenuTemplate holdsTwo{"", false, {{kSubMenu, 2, "&Two"}}};
    const MenuTemplate holdsOne{"", false, {{kSubMenu, 1, "&One"}}};
    const MenuTemplate plain{"", false, {{kCommand, 7, "&Seven"}}};
    // The message counts items from 1: "&Three" is item 1 and the command is item 2.
    const MenuTemplate commandOnBar{"", false, {{kSubMenu, 3, "&Three"}, {kCommand, 9, "&Nine"}}};
    std::string damaged = plain.Encode();
    // Dropping the last byte makes the encoded template too short to decode.
    damaged.pop_back();
    struct Case {
        const char* what;
        std::vector<ResourceModule::Entry> entries;
        int menu;
        const char* said;
    };
    const Case cases[] = {
        {"no such menu", {MenuEntry(3, plain)}, 1, "has no menu 1"},
        {"a missing submenu", {MenuEntry(1, holdsTwo)}, 1, "has no menu 2"},
        {"damaged bytes", {{ResourceModule::Kind::kMenu, 0, 1, {}, damaged}}, 1, "menu 1 is damaged"},
        {"menus holding each other", {MenuEntry(1, holdsTwo), MenuEntry(2, holdsOne)}, 1, "menu 2 holds menu 1"},
        {"a command on a bar",
         {MenuEntry(1, commandOnBar), MenuEntry(3, plain)},
         1,
         "holds item 2, which is not a menu"},
    };
    for (const Case& c : cases) {
        const auto module = ResourceModule::FromBytes(ResourceModule::Encode(c.entries));
        // The module itself must load in each case, even with a damaged menu inside; the fault
        // comes out only when that menu is built.
        ASSERT_TRUE(module) << c.what;
        std::string problem;
        EXPECT_FALSE(XMenuBar::Create(*module, c.menu, &problem)) << c.what;
        // Looks for a part of the message, so the wording around it may change without breaking
        // the test.
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.what << ": " << problem;
    }
    // Without a module there is nothing to build from.
    ResourceModule::SetCurrent(nullptr);
    std::string problem;
    // This form names no module and uses the current one, which was just set to null.
    EXPECT_FALSE(XMenu::Create(1, &problem));
    EXPECT_NE(problem.find("no resource module"), std::string::npos) << problem;
}
