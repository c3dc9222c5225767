#include "DocWindowFixture.h"

#include "app/OVAppSession.h"
#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "dbcore/DBError.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMenu.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinMenu.h"

#include <string>

namespace {

class CommandControllerTest : public DocWindowFixture {
protected:
    // The finish step every command that ran leaves behind.
    bool SelectionPropsMarked() const { return window->GetSelectionPropMgr().IsDirty(); }
    void ClearSelectionProps() { window->GetSelectionPropMgr().UpdateTextProps(false); }

    // Brings the main menu bar up to date, as the timer work does.
    XMenuBar& RefreshedMenuBar() {
        Testing::Clock::Advance(kWindowListRefreshMs + 1);
        RefreshMenuBar(nullptr, 0);
        XMenuBar* bar = CWinGetMainMenuBar(false);
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
};

} // namespace

TEST_F(CommandControllerTest, ACommandThatIsNotBuiltIsDisabledAndRefusedWithABeepOnEveryRoad) {
    struct Case {
        uint32_t command;
        int menu; // the standard menu that shows it; 0 for none
    };
    const Case cases[] = {
        {50221, 0},   // a number between the import commands that runs nothing
        {57650, 9},   // cascade windows
        {49183, 156}, // help
        {50280, 0},   // a Window command that runs nothing
        {49256, 0},   // a number whose row runs nothing
        {0x8105, 0},  // an item of a block that runs nothing
        {0x8B05, 0},  // past the five spelling suggestions a context menu shows
        {49152, 0},   // a number no row names
        {53200, 0},   // a custom menu item with no custom menu bar in force
    };
    XMenuBar& bar = RefreshedMenuBar();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.command);
        if (c.menu) {
            XMenu* menu = bar.FindMenu(c.menu);
            ASSERT_NE(menu, nullptr) << what;
            EXPECT_FALSE(menu->IsCommandEnabled(c.command)) << what;
        }
        EXPECT_FALSE(IsCommandEnabled(window, c.command, false)) << what;
        EXPECT_FALSE(IsCommandEnabled(window, c.command, true)) << what;

        ClearSelectionProps();
        int beeps = XSound::GetBeepCount();
        EXPECT_FALSE(ExecuteCommand(window, c.command, 1)) << what;
        EXPECT_EQ(XSound::GetBeepCount(), beeps + 1) << what;
        EXPECT_FALSE(SelectionPropsMarked()) << what; // nothing ran, nothing to finish

        // Run as a script runs it.
        runtime->SetRunning(true);
        beeps = XSound::GetBeepCount();
        EXPECT_FALSE(PerformCommand(window, c.command, 1, 1)) << what;
        EXPECT_FALSE(ExecuteCommand(window, c.command, 1)) << what;
        EXPECT_EQ(XSound::GetBeepCount(), beeps + 2) << what;
        runtime->SetRunning(false);
    }
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()); // a beep, never an alert

    // Built commands beside them stay offered.
    EXPECT_TRUE(bar.FindMenu(kWindowMenuId)->IsCommandEnabled(57648)); // new window
    EXPECT_TRUE(bar.FindMenu(1)->IsCommandEnabled(57665));             // exit
    EXPECT_TRUE(bar.FindMenu(5)->IsCommandEnabled(49249));             // next record
}

TEST_F(CommandControllerTest, TheBuiltTableIsSortedAndItsLookupFindsEveryRangeAndNothingBeside) {
    uint32_t previousLast = 0;
    for (const BuiltCommandRange& range : GetBuiltCommandTable()) {
        ASSERT_LE(range.first, range.last);
        ASSERT_TRUE(previousLast == 0 || range.first > previousLast + 1) << range.first; // sorted, apart
        EXPECT_TRUE(IsCommandBuilt(range.first)) << range.first;
        EXPECT_TRUE(IsCommandBuilt(range.last)) << range.last;
        EXPECT_TRUE(IsCommandBuilt(range.first + (range.last - range.first) / 2)) << range.first;
        EXPECT_FALSE(IsCommandBuilt(range.first - 1)) << range.first;
        EXPECT_FALSE(IsCommandBuilt(range.last + 1)) << range.last;
        previousLast = range.last;
    }
    EXPECT_FALSE(IsCommandBuilt(0));
}

TEST_F(CommandControllerTest, BuiltCommandsRunOnTheGivenTheActiveOrNoWindow) {
    const int beeps = XSound::GetBeepCount();

    // The given window: its remembered layout part is forgotten.
    SetRememberedLayoutPart(*window, 1);
    ClearSelectionProps();
    EXPECT_TRUE(ExecuteCommand(window, 50308, 1));
    EXPECT_EQ(GetRememberedLayoutPart(*window), 0xFFFF);
    EXPECT_TRUE(SelectionPropsMarked());

    // No window given: the active one is hidden.
    EXPECT_TRUE(ExecuteCommand(nullptr, 50269, 1));
    EXPECT_TRUE(window->IsHidden());

    // No active application window at all: the Window menu's list still runs
    // and shows the hidden window again.
    ASSERT_EQ(ChooseCommandWindow(nullptr), nullptr);
    RefreshedMenuBar();
    ASSERT_EQ(GetWindowListHiddenCount(), 1u);
    EXPECT_TRUE(ExecuteCommand(nullptr, 0x8800, 1));
    EXPECT_FALSE(window->IsHidden());
    EXPECT_EQ(XSound::GetBeepCount(), beeps);
}

TEST_F(CommandControllerTest, PerformCommandRunsABuiltCommandOnlyWhenItsRuleAllows) {
    const int beeps = XSound::GetBeepCount();
    // A running script blocks Hide Window for the menus; the refusal shows nothing.
    runtime->SetRunning(true);
    EXPECT_FALSE(PerformCommand(window, 50269, 0, 1));
    EXPECT_FALSE(window->IsHidden());
    EXPECT_EQ(XSound::GetBeepCount(), beeps);
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    // The script's own step may.
    EXPECT_TRUE(PerformCommand(window, 50269, 1, 1));
    EXPECT_TRUE(window->IsHidden());
}

TEST_F(CommandControllerTest, TheRulerUnitsCommandGoesRoundInchesCentimetresAndPoints) {
    ASSERT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kInches);
    for (const int32_t units : {Quarn::OVWindowModel::kCentimeters, Quarn::OVWindowModel::kPoints,
                                Quarn::OVWindowModel::kInches}) {
        EXPECT_TRUE(PerformCommand(window, 49331, 0, 1));
        EXPECT_EQ(window->GetRulerUnits(), units);
    }
    // A unit of no kind the command knows stays.
    window->SetRulerUnits(7);
    EXPECT_TRUE(PerformCommand(window, 49331, 0, 1));
    EXPECT_EQ(window->GetRulerUnits(), 7);
}

TEST_F(CommandControllerTest, TheTwentyNineAliasesFoldBothWays) {
    ASSERT_EQ(GetCommandAliasTable().size(), 29u);
    for (const CommandAlias& a : GetCommandAliasTable()) {
        EXPECT_EQ(MapCommandAlias(a.alias), a.base) << a.alias;
        EXPECT_EQ(UnmapCommandAlias(a.base), a.alias) << a.base;
        EXPECT_EQ(MapCommandAlias(a.base), a.base);
    }
    EXPECT_EQ(UnmapCommandAlias(49162), 50278u);
    EXPECT_EQ(UnmapCommandAlias(49153), 49153u);
}

TEST_F(CommandControllerTest, AnAccountWithoutThePrivilegeIsRefusedWhetherOrNotAScriptRuns) {
    // A second file whose "Clerk" account may use the menus, but neither export,
    // print nor edit.
    const std::string path = CopyOfSample("Clerk.ovp12");
    Quarn::DBError error;
    Quarn::OVWindowModel* admin = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error, u"",
                                                         u"", false, false, false);
    ASSERT_NE(admin, nullptr) << error.GetError();
    Quarn::OVFileUser& adminFile = admin->GetFileUser();
    Quarn::DBPrivileges set(adminFile.GetPrivilegesCatalog(), Quarn::KUnknown);
    ASSERT_FALSE(set.Create(u"Menus only").IsError());
    ASSERT_FALSE(set.SetAccessBits(Quarn::DBPrivileges::kNormalMenusPrivilege).IsError());
    ASSERT_FALSE(set.Commit().IsError());
    Quarn::KTSerialKey<9> account;
    ASSERT_FALSE(
        adminFile.GetUserAccountCatalog().CreateAccount(u"Clerk", u"pw", set.GetKey(), account).IsError());
    Quarn::DBError closeError;
    mApp->GetSession()->CloseFileUser(closeError, &adminFile);

    Quarn::OVWindowModel* clerk = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error,
                                                         u"Clerk", u"pw", false, false, false);
    ASSERT_NE(clerk, nullptr) << error.GetError();

    const uint32_t commands[] = {49224, 50167, 50152, 50170}; // save a copy, export, change password, import
    for (bool script : {false, true}) {
        runtime->SetRunning(script);
        for (uint32_t command : commands) {
            const std::string what = std::to_string(command) + (script ? " in a script" : "");
            EXPECT_FALSE(IsCommandEnabled(clerk, command, script)) << what;
            Testing::ScriptedUser::Reset();
            const int beeps = XSound::GetBeepCount();
            EXPECT_FALSE(ExecuteCommand(clerk, command, 1)) << what;
            // Refused for the right and told so, not merely as a command not built.
            const auto& transcript = Testing::ScriptedUser::GetTranscript();
            ASSERT_EQ(transcript.size(), 1u) << what;
            EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kAlert) << what;
            EXPECT_EQ(XSound::GetBeepCount(), beeps) << what;
        }
        // The rules that ask for editing ask the script the same.
        EXPECT_FALSE(HasEditPrivilege(clerk)) << script;
    }
    runtime->SetRunning(false);

    // The full-access account of the bound solution has the right: the export
    // goes on to ask where its records go.
    Testing::ScriptedUser::Reset();
    const int beeps = XSound::GetBeepCount();
    (void)ExecuteCommand(window, 50167, 1);
    const auto& asked = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].shown.kind, Testing::ShownKind::kSaveFile);
    EXPECT_EQ(XSound::GetBeepCount(), beeps);
}
