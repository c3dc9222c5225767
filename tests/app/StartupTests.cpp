#include "AppFixture.h"

#include "app/AppUIState.h"
#include "win/AfxWin.h"

TEST_F(AppFixture, FirstStartStoresTheLanguageRunsInOrderAndEndsWhenNoFileIsOpen) {
    ASSERT_FALSE(StoredLanguage());

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(StoredLanguage(), 9u);
    EXPECT_TRUE(Testing::CallTrace::ContainsInOrder({
        // application start-up
        "DBFileThumbnails::Initialize",
        "LoadLibraryW",
        "XApp::SetMLResourceInstance",
        "CXTPResourceManager::SetResourceManager",
        "SetInteropAppServices",
        "XApp::InitApplication",
        "DbcoreController::Start",
        "KTEngine::SetDefaultExtension",
        "SetErrorMode",
        "CWinGraphicControl::RegisterControlClass",
        // instance start-up
        "XApp::InitInstance",
        "XTextMisc::InitFontWidthCache",
        "XApp::LoadMainFrame",
        "XScrap::Init",
        "WTSRegisterSessionNotification",
        // shut-down
        "DBPlugIn::ShutdownAll",
        "XTextMisc::DeleteFontWidthCache",
        "FreeLibrary",
        "CoUninitialize",
        "XApp::ExitInstance",
    }));
    // The end came through the quit-pending flag and the exit command: the main
    // frame closed as the program shut down, after at least one timer tick.
    EXPECT_TRUE(IsQuitPending());
    EXPECT_TRUE(IsShuttingDown());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_GE(Testing::Clock::GetMilliseconds(), Testing::Clock::kStartMs + 50);
}

TEST_F(AppFixture, ALaterStartReadsTheStoredLanguageAndLeavesIt) {
    StoreLanguage(1033); // a full language id whose primary language is English

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(StoredLanguage(), 1033u);
    EXPECT_TRUE(Testing::CallTrace::ContainsInOrder({"LoadLibraryW", "XApp::SetMLResourceInstance"}));
}

TEST_F(AppFixture, RegserverStartsNothingAndEndsBeforeAnyWindow) {
    EXPECT_EQ(RunProgram({"/regserver"}), 0);

    const auto& calls = Testing::CallTrace::Get();
    for (const char* call :
         {"LoadLibraryW", "DbcoreController::Start", "XApp::InitInstance", "XApp::LoadMainFrame"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), call), 0) << call;
    EXPECT_FALSE(StoredLanguage());
}

TEST(CommandLine, RegserverCountsOnlyAsAWholeArgument) {
    struct Case {
        const char16_t* commandLine;
        bool expected;
    };
    const Case cases[] = {
        {u"orvel /regserver", true},
        {u"\"/opt/my apps/orvel\" /regserver", true},
        {u"orvel \"/regserver\"", true},
        {u"orvel /srv/regserver/contacts.ovp12", false},
        {u"orvel \"/tmp/a /regserver.ovp12\"", false},
        {u"orvel /regserver2", false},
        {u"orvel /REGSERVER", false},
        {u"orvel", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineHasArgument(c.commandLine, u"/regserver"), c.expected)
            << Quarn::ToUTF8(c.commandLine);
}

TEST_F(AppFixture, AStartThatFailsEndsWithANonZeroCode) {
    // A program folder without language folders: the interface language cannot load.
    Testing::TemporaryFolder empty;
    const std::string program = empty.GetPath() + "/orvel";
    const char* argv[] = {program.c_str(), nullptr};
    {
        COVProApp app;
        AfxWinMain(1, const_cast<char**>(argv));
    }
    EXPECT_EQ(mExitCode, 1);
    const auto& calls = Testing::CallTrace::Get();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "XApp::InitInstance"), 0);
}

TEST_F(AppFixture, InstanceStartUpRunsOnce) {
    StartProgram();
    EXPECT_TRUE(mApp->IsStartupFinished());
    Testing::CallTrace::Clear();

    EXPECT_TRUE(mApp->InitInstance());
    EXPECT_TRUE(Testing::CallTrace::Get().empty());
}
