#include "DocWindowFixture.h"

#include "app/OVAppSession.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "dbcore/DBError.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "scripting/ScriptRuntime.h"
#include "testing/CallTrace.h"
#include "testing/ScriptedUser.h"
#include "win/WinUser.h"

#include <string>

namespace {

using Testing::CallTrace;

bool Noted(const std::string& call) {
    for (const std::string& c : CallTrace::Get())
        if (c == call) return true;
    return false;
}

enum class Finish { kDirty, kProps, kNone };

class CommandControllerTest : public DocWindowFixture {
protected:
    std::string Id() const { return std::to_string(window->GetWindowId()); }
    void ExpectFinish(Finish finish, const std::string& what) const {
        EXPECT_EQ(Noted("SetDirtyWindow " + Id()), finish == Finish::kDirty) << what;
        EXPECT_EQ(Noted("SelectionPropMgr::SetDirty " + Id()), finish != Finish::kNone) << what;
    }
};

} // namespace

TEST_F(CommandControllerTest, EveryNumberReachesItsHandlerAndItsFinishStep) {
    struct Case {
        uint32_t command;
        const char* handler; // the call its handler notes; none for a number that runs nothing
        Finish finish;
    };
    const Case cases[] = {
        {49153, "DoPreferencesCommand 49153", Finish::kDirty},
        {49155, "DoRecordCommand 49155", Finish::kDirty},
        {50158, "DoRecordCommand 50158", Finish::kDirty},
        {49159, "OVDocWindow::DoWindowCommand 49159", Finish::kDirty},
        {51284, "OVDocWindow::DoWindowCommand 51284", Finish::kDirty},
        {49160, "DoFileCommand 49160", Finish::kProps},
        {49340, "DoFileCommand 49340", Finish::kProps},
        {49171, "DoFileCommand 49171", Finish::kNone},
        {57602, "DoFileCommand 57602", Finish::kNone},
        {49163, "DoSpellingCommand 49163", Finish::kDirty},
        {57635, "DoEditCommand 57635", Finish::kDirty},
        {49170, "ActiveObject::DoCommand 49170", Finish::kDirty},
        {49190, "DoFontSizeCommand 49190", Finish::kDirty},
        {49180, "DoRulerUnitsCommand 49180", Finish::kDirty},
        {49183, "RunCustomHelpScript 49183", Finish::kDirty},
        {49327, "DoTextStyleCommand 49327", Finish::kDirty},
        {49215, "DoTextAlignCommand 49215", Finish::kDirty},
        {49220, "DoLineSpacingCommand 49220", Finish::kDirty},
        {49236, "OVDocWindow::RunStatusAreaCommand 49236", Finish::kDirty},
        {51437, "DoInsertCommand 51437", Finish::kDirty},
        {49255, "OVDocWindow::StepZoom 49255", Finish::kDirty},
        {49256, nullptr, Finish::kDirty},
        {49287, nullptr, Finish::kProps},
        {49410, nullptr, Finish::kDirty},
        {49277, "DoFindReplaceCommand 49277", Finish::kDirty},
        {49409, "DoManageThemesCommand 49409", Finish::kProps},
        {50227, "OVDocWindow::GoToRecordDialog 0", Finish::kDirty},
        {49311, "DoHelpLinkCommand 49311", Finish::kDirty},
        {49316, "OpenURLFromResource 1154", Finish::kDirty},
        {49330, "QuickFind 49330", Finish::kDirty},
        {49331, "CycleRulerUnits 49331", Finish::kDirty},
        {49406, "DoGuideCommand 49406", Finish::kDirty},
        {50285, "DoImportExportCommand 50285", Finish::kDirty},
        {50201, "DoRulerOrSystemFormatsCommand 50201", Finish::kDirty},
        {50294, "DoTableViewCommand 50294", Finish::kDirty},
        {50302, "DoInsertFileCommand 50302", Finish::kDirty},
        {50223, "DoSortCommand 50223", Finish::kDirty},
        {50229, "FindMatchingRecords 50229", Finish::kDirty},
        {51323, "DoSavedFindsCommand 51323", Finish::kDirty},
        {50264, "ApplyTextColor 50264", Finish::kDirty},
        {50280, nullptr, Finish::kProps},
        {50308, nullptr, Finish::kProps},
        {54283, "DoPaletteCommand 54283", Finish::kDirty},
        {51439, "PerformLayoutStyleCommand 51439", Finish::kDirty},
        {54284, "DoOtherTextColorCommand 54284", Finish::kDirty},
        {57664, "DoAboutCommand 57664", Finish::kDirty},
        // Indexed blocks: the low byte picks the item.
        {0x8005, "DoScriptsMenuCommand 6", Finish::kProps},
        {0x8705, "DoScriptsMenuCommand 262", Finish::kProps},
        {0x8410, "DoTableViewCommand 33808", Finish::kProps},
        {0x9702, "DoTableViewCommand 38658", Finish::kProps},
        {0x8503, "DoFindOperatorCommand 4", Finish::kProps},
        {0x8600, "GoToLayoutNumber 1", Finish::kProps},
        {0x86FF, "GoToLayoutNumber 0", Finish::kProps}, // the last layout
        {0x8904, "DoSortCommand 35072", Finish::kProps},
        {0x8A02, "DoMenuSetCommand 2", Finish::kProps},
        {0x8B01, "ApplySpellingSuggestion 1", Finish::kProps},
        {0x8D07, "FindsMenuCache::DoCommand 36103", Finish::kProps},
        {0xA105, "DoPaletteCommand 41221", Finish::kProps},
        {0xA302, "DoTextColorMenuCommand 2", Finish::kProps},
        {0xBB01, "DoFontMenuCommand 47873", Finish::kProps},
        {0x8100, nullptr, Finish::kProps},
        {0x9C00, nullptr, Finish::kProps},
        // A number no row names runs nothing and still marks the properties.
        {49440 + 1, nullptr, Finish::kProps},
    };
    for (const Case& c : cases) {
        CallTrace::Clear();
        ExecuteCommand(window, c.command, 1);
        const std::string what = std::to_string(c.command);
        if (c.handler) {
            EXPECT_TRUE(Noted(c.handler)) << what;
        }
        ExpectFinish(c.finish, what);
    }
}

TEST_F(CommandControllerTest, TheTwentyNineAliasesFoldBothWaysAndRunAsTheirBase) {
    ASSERT_EQ(GetCommandAliasTable().size(), 29u);
    for (const CommandAlias& a : GetCommandAliasTable()) {
        EXPECT_EQ(MapCommandAlias(a.alias), a.base) << a.alias;
        EXPECT_EQ(UnmapCommandAlias(a.base), a.alias) << a.base;
        EXPECT_EQ(MapCommandAlias(a.base), a.base);
    }
    EXPECT_EQ(UnmapCommandAlias(49162), 50278u);
    EXPECT_EQ(UnmapCommandAlias(49153), 49153u);

    CallTrace::Clear();
    ExecuteCommand(window, 50231, 1);
    EXPECT_TRUE(Noted("OVDocWindow::DoWindowCommand 50225"));
}

TEST_F(CommandControllerTest, ACommandRunsOnTheGivenTheActiveOrNoWindow) {
    // No window given: the active document window.
    CallTrace::Clear();
    ExecuteCommand(nullptr, 49159, 1);
    EXPECT_TRUE(Noted("OVDocWindow::DoWindowCommand 49159"));
    ExpectFinish(Finish::kDirty, "active window");

    // No active application window at all: window commands are ignored with no
    // finish step, file and application commands still run.
    window->HideWindow();
    ASSERT_EQ(ChooseCommandWindow(nullptr), nullptr);
    CallTrace::Clear();
    ExecuteCommand(nullptr, 49159, 1);
    ExecuteCommand(nullptr, 49254, 1);
    ExecuteCommand(nullptr, 49160, 1);
    ExecuteCommand(nullptr, 57664, 1);
    EXPECT_FALSE(Noted("OVDocWindow::DoWindowCommand 49159"));
    EXPECT_FALSE(Noted("OVDocWindow::StepZoom 49254"));
    EXPECT_TRUE(Noted("DoFileCommand 49160"));
    EXPECT_TRUE(Noted("DoAboutCommand 57664"));
    ExpectFinish(Finish::kNone, "no window");
}

TEST_F(CommandControllerTest, PerformCommandRunsOnlyEnabledCommands) {
    ClearExecutedCommands();
    EXPECT_FALSE(PerformCommand(window, 49325, 0, 1)); // never enabled
    EXPECT_FALSE(PerformCommand(window, 49156, 0, 1)); // layout mode is never enabled here
    EXPECT_TRUE(GetExecutedCommands().empty());
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()); // a refusal shows nothing

    EXPECT_TRUE(PerformCommand(window, 49155, 0, 1));
    ASSERT_EQ(GetExecutedCommands().size(), 1u);
    EXPECT_EQ(GetExecutedCommands()[0].commandId, 49155u);

    // A running script blocks the menus' view of a command, not a script's.
    runtime->SetRunning(true);
    EXPECT_FALSE(PerformCommand(window, 49155, 0, 1));
    EXPECT_TRUE(PerformCommand(window, 49155, 1, 1));
}

TEST_F(CommandControllerTest, AFileWithoutThePrivilegeRefusesTheCommandFromAnyRoad) {
    // A second file whose "Clerk" account may edit and use the menus, but not export.
    const std::string path = CopyOfSample("Clerk.ovp12");
    Quarn::DBError error;
    Quarn::OVWindowModel* admin = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error, u"",
                                                         u"", false, false, false);
    ASSERT_NE(admin, nullptr) << error.GetError();
    Quarn::OVFileUser& adminFile = admin->GetFileUser();
    Quarn::DBPrivileges set(adminFile.GetPrivilegesCatalog(), Quarn::KUnknown);
    ASSERT_FALSE(set.Create(u"Entry").IsError());
    ASSERT_FALSE(
        set.SetAccessBits(Quarn::DBPrivileges::kEditPrivilege | Quarn::DBPrivileges::kNormalMenusPrivilege)
            .IsError());
    ASSERT_FALSE(set.Commit().IsError());
    Quarn::KTSerialKey<9> account;
    ASSERT_FALSE(
        adminFile.GetUserAccountCatalog().CreateAccount(u"Clerk", u"pw", set.GetKey(), account).IsError());
    Quarn::DBError closeError;
    mApp->GetSession()->CloseFileUser(closeError, &adminFile);

    Quarn::OVWindowModel* clerk = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error,
                                                         u"Clerk", u"pw", false, false, false);
    ASSERT_NE(clerk, nullptr) << error.GetError();
    EXPECT_FALSE(clerk->GetFileUser().HasAccess(Quarn::DBPrivileges::kExportPrivilege));
    EXPECT_TRUE(clerk->GetFileUser().HasAccess(Quarn::DBPrivileges::kEditPrivilege));
    EXPECT_EQ(clerk->GetFileUser().CheckAccess(Quarn::DBPrivileges::kExportPrivilege).GetError(),
              Quarn::DBError::kAccessDenied);

    // The menus never offer Save a Copy ...
    EXPECT_FALSE(IsCommandEnabled(clerk, 49224, false));
    EXPECT_FALSE(PerformCommand(clerk, 49224, 0, 1));
    // ... and a shortcut or button that runs it anyway is refused and told so.
    Testing::ScriptedUser::Reset();
    CallTrace::Clear();
    EXPECT_FALSE(ExecuteCommand(clerk, 49224, 1));
    EXPECT_FALSE(Noted("DoFileCommand 49224"));
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[0].shown.kind, Testing::ShownKind::kAlert);
    // Export too; a command without a privilege still runs.
    EXPECT_FALSE(ExecuteCommand(clerk, 50167, 1));
    EXPECT_TRUE(ExecuteCommand(clerk, 49155, 1));
    // The full-access account of the bound solution may do all of it.
    EXPECT_TRUE(ExecuteCommand(window, 49224, 1));
    EXPECT_TRUE(Noted("DoFileCommand 49224"));
}
