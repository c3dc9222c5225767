// The context menus of a field and of the window beside the fields: what they
// offer by the field's data type, the window's mode, a portal, the view and
// the menus in force, and what their items do.

#include "EntryFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/FieldContextMenu.h"
#include "commands/MenuBar.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "dbcore/DBRowSet.h"
#include "scripting/ScriptRuntime.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Quarn::unistring;

constexpr uint32_t kSortUp = 50222, kSortDown = 50223, kFindMatching = 50228, kConstrain = 50229, kExtend = 50230,
                   kExport = 50217, kInsertPicture = 50216, kInsertFile = 50257, kSendMail = 50168,
                   kNewRecord = 50157;
constexpr uint32_t kNoFindOperatorsFlag = 0x4000000;

// The commands of the menu's own items, 0 for a separator, a title or a submenu.
std::vector<uint32_t> Commands(const XMenu& menu) {
    std::vector<uint32_t> commands;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        commands.push_back(menu.GetItemCommand(i));
    return commands;
}

bool Has(const XMenu& menu, uint32_t command) {
    const std::vector<uint32_t> commands = Commands(menu);
    return std::ranges::find(commands, command) != commands.end();
}

const XMenu* SubmenuTitled(const XMenu& menu, const unistring& title) {
    for (int i = 0; i < menu.GetItemCount(); ++i)
        if (const XMenu* sub = menu.GetSubMenuAt(i); sub && sub->GetTitle() == title) return sub;
    return nullptr;
}

bool EndsInSeparator(const XMenu& menu) {
    const int last = menu.GetItemCount() - 1;
    return last >= 0 && menu.GetItemCommand(last) == 0 && !menu.GetSubMenuAt(last) && menu.GetItemText(last).empty();
}

class ContextMenuTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        (void)PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        RefreshMenuBar(nullptr, 0);
    }
    void TearDown() override {
        CustomMenuManager::Instance().Shutdown();
        EntryFixture::TearDown();
    }
    void Enter(const char16_t* name) {
        const Quarn::LayoutObject* field = Field(name);
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(Window()->GotoObject(field->GetKey()).IsError()) << unistring(name).ToUTF8();
    }
    // A set of one menu holding only Cut, Copy and Paste, put in force.
    void InstallClipboardOnlySet() {
        if (mClipboardSet.GetValue() == 0) MakeClipboardOnlySet();
        ASSERT_FALSE(CustomMenuManager::Instance().SelectMenuSet(Window(), mClipboardSet, false).IsError());
        RefreshMenuBar(nullptr, 0);
        ASSERT_TRUE(CustomMenuManager::Instance().HasCustomMenuBar());
    }
    void MakeClipboardOnlySet() {
        Quarn::OVFileUser& file = Window()->GetFileUser();
        Quarn::OVCustomMenuCatalog menus(file);
        Quarn::OVCustomMenu menu(menus, Quarn::KUnknown);
        ASSERT_FALSE(menu.Create(u"Clipboard Only").IsError());
        menu.SetTitleCalc(u"\"Clipboard\"");
        for (const uint32_t command : {57635u, 57634u, 57637u}) {
            Quarn::CustomMenuItem item;
            item.command = command;
            menu.GetItemList().Add(item);
        }
        ASSERT_FALSE(menu.Commit().IsError());
        Quarn::OVCustomMenuSetCatalog sets(file);
        Quarn::OVCustomMenuSet set(sets, Quarn::KUnknown);
        ASSERT_FALSE(set.Create(u"Clipboard Set").IsError());
        set.SetMenuKeys({menu.GetKey()});
        ASSERT_FALSE(set.Commit().IsError());
        mClipboardSet = set.GetKey();
    }

    Quarn::KTSerialKey<9> mClipboardSet;
};

TEST_F(ContextMenuTest, TheFieldsMenuFollowsItsTypeThePortalTheModeAndTheMenusInForce) {
    struct Case {
        const char16_t* field;
        bool find;        // in find mode
        bool noOperators; // the window's flag that leaves out the find operators
        bool customSet;   // a set that offers only the clipboard
        std::vector<uint32_t> offered;
        std::vector<uint32_t> missing;
        uint32_t last; // the last item's command; 0 for a submenu or a separator
        bool trailing; // a separator ends the menu as built, trimmed when it is shown
    };
    const Case cases[] = {
        {u"First Name", false, false, false, {kSortUp, kSortDown, kFindMatching, kConstrain, kExtend}, {kInsertPicture}, kExport, false},
        // A field in a portal row sorts nothing of the window's records.
        {u"Called On", false, false, false, {kFindMatching}, {kSortUp, kSortDown}, kExport, false},
        {u"Photo", false, false, false, {kInsertFile, kInsertPicture}, {kSortUp, kFindMatching}, kExport, false},
        // Without the export the container's menu ends without a separator.
        {u"Photo", false, false, true, {57634}, {kInsertPicture, kExport}, 57637, false},
        {u"First Name", false, false, true, {57634}, {kSortUp, kFindMatching, kExport}, 0, true},
        // Find mode offers the find operators, unless the window's flag takes them and their separator away.
        {u"First Name", true, false, false, {57634}, {kSortUp, kExport}, 0, false},
        {u"First Name", true, true, false, {57634}, {kSortUp, kExport}, 57637, false},
    };
    for (const Case& c : cases) {
        const std::string name = unistring(c.field).ToUTF8() + (c.find ? " find" : "") +
                                 (c.noOperators ? " no operators" : "") + (c.customSet ? " custom" : "");
        if (c.customSet) InstallClipboardOnlySet();
        if (c.find) ExecuteCommand(Window(), 49158, 0);
        if (c.noOperators) Window()->SetFlag(kNoFindOperatorsFlag, true);
        Enter(c.field);
        const std::unique_ptr<XMenu> menu = BuildFieldContextMenu(*Window());
        ASSERT_NE(menu, nullptr) << name;
        for (const uint32_t command : c.offered)
            EXPECT_TRUE(Has(*menu, command)) << name << " lacks " << command;
        for (const uint32_t command : c.missing)
            EXPECT_FALSE(Has(*menu, command)) << name << " has " << command;
        EXPECT_EQ(EndsInSeparator(*menu), c.trailing) << name;
        EXPECT_EQ(menu->GetItemCommand(menu->GetItemCount() - 1), c.last) << name;

        (void)Window()->Abort();
        if (c.noOperators) Window()->SetFlag(kNoFindOperatorsFlag, false);
        if (c.find) ExecuteCommand(Window(), 49155, 0);
        if (c.customSet) {
            ASSERT_FALSE(CustomMenuManager::Instance().SelectMenuSet(Window(), Quarn::KStandardMenuSet, false).IsError());
            RefreshMenuBar(nullptr, 0);
        }
    }
}

TEST_F(ContextMenuTest, AFieldsValueListSortsItsRecordsAndItsContentsAreExported) {
    // City has the value list "Cities"; First Name has none.
    Enter(u"First Name");
    std::unique_ptr<XMenu> menu = BuildFieldContextMenu(*Window());
    ASSERT_NE(menu, nullptr);
    const XMenu* lists = SubmenuTitled(*menu, u"Sort By Value List");
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->GetItemCount(), 1);
    EXPECT_EQ(lists->GetItemText(0), u"No Value Lists");
    EXPECT_FALSE(lists->IsItemEnabledAt(0));
    (void)Window()->Abort();

    Enter(u"City");
    menu = BuildFieldContextMenu(*Window());
    ASSERT_NE(menu, nullptr);
    lists = SubmenuTitled(*menu, u"Sort By Value List");
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->GetItemCount(), 1);
    EXPECT_EQ(lists->GetItemText(0), u"Cities");
    EXPECT_EQ(lists->GetItemCommand(0), 0x8901u);
    EXPECT_TRUE(IsCommandEnabled(Window(), kSortDown, false));
    EXPECT_TRUE(IsCommandEnabled(Window(), kExport, false));
    // Finding by the field's value is offered while the field is entered, and only then.
    EXPECT_TRUE(IsCommandEnabled(Window(), kFindMatching, false));
    (void)Window()->Abort();
    EXPECT_FALSE(IsCommandEnabled(Window(), kFindMatching, false));
}

TEST_F(ContextMenuTest, TheWindowsMenuByModeAndViewAndItsPartIsForgottenAfterwards) {
    std::unique_ptr<XMenu> browse = BuildDocWindowContextMenu(*Window(), -1);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->GetItemText(0), u"&Copy Record");
    for (const uint32_t command : {kNewRecord, 50161u, 50158u, 50196u, kSendMail})
        EXPECT_TRUE(Has(*browse, command)) << command;
    EXPECT_EQ(SubmenuTitled(*browse, u"Table View"), nullptr);

    ExecuteCommand(Window(), 49158, 0);
    std::unique_ptr<XMenu> find = BuildDocWindowContextMenu(*Window(), -1);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->GetItemText(0), u"&Copy Request");
    EXPECT_FALSE(Has(*find, kNewRecord));
    EXPECT_FALSE(Has(*find, kSendMail));
    ExecuteCommand(Window(), 49155, 0);

    // Chosen while a trigger's script waits, New Record waits for it, and
    // runs once the trigger's work is done.
    const uint64_t records = Window()->GetRowSet()->GetRowCount();
    ScriptRuntime* scripts = GetScriptRuntime();
    ASSERT_NE(scripts, nullptr);
    scripts->ClearActiveTriggerAction();
    scripts->SetQueued(true);
    Testing::ScriptedUser::Queue(Testing::Answer::Choice(u"New Record"));
    ShowDocWindowContextMenu(*Window(), {0, 0}, -1);
    scripts->SetQueued(false);
    EXPECT_EQ(Window()->GetRowSet()->GetRowCount(), records);
    ASSERT_EQ(scripts->GetCapturedActionCount(), 1u);
    scripts->PerformCapturedActions(*Window());
    EXPECT_EQ(Window()->GetRowSet()->GetRowCount(), records + 1);
    (void)Window()->Abort();

    // A table view adds its own commands, and on its body part the part's colours.
    Quarn::KTSerialKey<9> table;
    ASSERT_TRUE(Window()->GetFileUser().GetLayoutCatalog().GetLayoutKey(4, table));
    ASSERT_FALSE(Window()->GotoLayout(table).IsError());
    ASSERT_TRUE(Window()->IsTableView());
    const int32_t body = Window()->GetLayout()->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    ASSERT_GE(body, 0);
    std::unique_ptr<XMenu> beside = BuildDocWindowContextMenu(*Window(), -1);
    const XMenu* tableView = SubmenuTitled(*beside, u"Table View");
    ASSERT_NE(tableView, nullptr);
    EXPECT_TRUE(Has(*tableView, 50283));
    EXPECT_TRUE(Has(*tableView, 50250));
    EXPECT_EQ(Window()->GetSelectedPartIndex(), -1);
    std::unique_ptr<XMenu> onBody = BuildDocWindowContextMenu(*Window(), body);
    EXPECT_GT(onBody->GetItemCount(), beside->GetItemCount());
    EXPECT_EQ(Window()->GetSelectedPartIndex(), body);
    // Shown and left without a choice, the menu forgets its part.
    ShowDocWindowContextMenu(*Window(), {0, 0}, body);
    EXPECT_EQ(Window()->GetSelectedPartIndex(), -1);
}

} // namespace
