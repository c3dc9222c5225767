// The Scripts menu of the menu bar: the front file's scripts in the menu's
// order, and the entry chosen runs its script.
#include "AppFixture.h"

#include "app/OVAppFileUser.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "commands/ScriptsMenuCommands.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinMenu.h"

#include <string>

namespace {

/// Gives the solution at `path` these scripts in place of its own, in this order: "Find &Customers",
/// a separator, the folder "More" with "Inner" in it, and "Last".
void AddMenuScripts(const std::string& path) {
    using namespace Quarn;
    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(), 0);
    ASSERT_FALSE(error.IsError()) << error.GetError();
    OVScriptCatalog& scripts = static_cast<OVFileUser&>(*opened).GetScriptCatalog();
    // The sample's own scripts go first: the menu then holds these alone.
    for (const KTSerialKey<9>& key : scripts.GetOrder(KCustomList))
        ASSERT_FALSE(scripts.DeleteMember(key).IsError());
    auto add = [&](const char16_t* name) {
        OVScript script(scripts);
        ASSERT_FALSE(script.Create(name).IsError());
        ASSERT_FALSE(script.Commit().IsError());
    };
    add(u"Find &Customers");
    add(u"-");
    KTSerialKey<9> begin, end;
    ASSERT_FALSE(scripts.CreateMember(u"More", begin, 0, DBCatalog::kFolderBegin).IsError());
    add(u"Inner");
    ASSERT_FALSE(scripts.CreateMember(u"More", end, 0, DBCatalog::kFolderEnd).IsError());
    add(u"Last");
    ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
}

XMenu* ScriptsMenu() {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    return bar ? bar->FindMenu(OVAppFileUser::kScriptsMenuId) : nullptr;
}

} // namespace

TEST_F(AppFixture, TheScriptsMenuListsTheFrontFilesScriptsInItsOrder) {
    AddMenuScripts(PlaceSolution());
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    RefreshMenuBar(window, 0);
    XMenu* menu = ScriptsMenu();
    ASSERT_NE(menu, nullptr);

    // The separator uses up an entry number, the folder none.
    ASSERT_EQ(menu->GetItemCount(), 4);
    EXPECT_EQ(menu->GetItemText(0), u"Find &&Customers");
    EXPECT_EQ(menu->GetItemCommand(0), 0x8000u);
    EXPECT_EQ(menu->GetItemText(2), u"More");
    XMenu* more = menu->GetSubMenuAt(2);
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->GetItemCount(), 1);
    EXPECT_EQ(more->GetItemText(0), u"Inner");
    EXPECT_EQ(more->GetItemCommand(0), 0x8002u);
    EXPECT_EQ(menu->GetItemText(3), u"Last");
    EXPECT_EQ(menu->GetItemCommand(3), 0x8003u);

    // The entry numbers find the same scripts.
    auto& file = dynamic_cast<OVAppFileUser&>(window->GetFileUser());
    const struct {
        int entry;
        const char16_t* script;
    } entries[] = {{1, u"Find &Customers"}, {2, nullptr}, {3, u"Inner"}, {4, u"Last"}, {5, nullptr}};
    for (const auto& e : entries) {
        Quarn::KTSerialKey<9> key;
        const bool found = file.GetScriptKey(e.entry, key);
        EXPECT_EQ(found, e.script != nullptr) << e.entry;
        if (found && e.script) {
            EXPECT_EQ(file.GetScriptCatalog().GetMemberName(key), e.script);
        }
    }
}

TEST_F(AppFixture, AScriptsMenuEntryThatIsNoScriptRunsNothingAndAMissingScriptEndsWithError3) {
    AddMenuScripts(PlaceSolution());
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    // The separator's number and a number past the end: nothing runs, nothing is shown.
    EXPECT_TRUE(ExecuteCommand(window, 0x8001, 1));
    EXPECT_TRUE(ExecuteCommand(window, 0x8010, 1));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);

    // No script at all: error 3, which the error table keeps silent.
    EXPECT_EQ(RunScriptFromMenu(window, Quarn::KUnknown).GetError(), kScriptNotRun);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_FALSE(GetScriptRuntime()->IsRunning());
}

TEST_F(AppFixture, ChoosingAScriptInTheScriptsMenuRunsItInTheFrontWindow) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    RefreshMenuBar(window, 0);
    XMenu* menu = ScriptsMenu();
    ASSERT_NE(menu, nullptr);
    uint32_t command = 0;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (menu->GetItemText(i) == u"Show Contact List") command = menu->GetItemCommand(i);
    ASSERT_NE(command, 0u);
    const Quarn::OVLayoutCatalog& layouts = window->GetFileUser().GetLayoutCatalog();
    ASSERT_NE(layouts.GetMemberName(window->GetLayoutKey()), u"Contact List");

    EXPECT_TRUE(ExecuteCommand(window, command, 1));
    EXPECT_EQ(layouts.GetMemberName(window->GetLayoutKey()), u"Contact List");
    EXPECT_FALSE(GetScriptRuntime()->IsRunning());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 0u);
}
