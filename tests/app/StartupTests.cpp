#include "AppFixture.h"

#include "bridgekit/CAppServices.h"
#include "dbcore/DBFileThumbnails.h"
#include "dbcore/DbcoreController.h"
#include "dbcore/KTEngine.h"
#include "headless/HostState.h"
#include "platkit/XApp.h"
#include "platkit/XScrap.h"
#include "platkit/XTextMisc.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"
#include "xtp/XTPResourceManager.h"

namespace {

bool IsClassRegistered(const char16_t* name) {
    WNDCLASSEXW info;
    return GetClassInfoExW(nullptr, name, &info) != FALSE;
}

// The main frame registers the document window class as it is made.
constexpr const char16_t* kDocumentWindowClass = u"ZAROZ14.0UZE";

} // namespace

TEST_F(AppFixture, FirstStartStoresTheLanguageAndEndsWhenNoFileIsOpen) {
    ASSERT_FALSE(StoredLanguage());

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(StoredLanguage(), 9u);
    // The end came through the quit-pending flag and the exit command: the main
    // frame closed as the program shut down, after at least one timer tick.
    EXPECT_TRUE(IsQuitPending());
    EXPECT_TRUE(IsShuttingDown());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_GE(Testing::Clock::GetMilliseconds(), Testing::Clock::kStartMs + 50);
}

TEST_F(AppFixture, StartUpLeavesTheProgramReadyAndShutDownTakesItBack) {
    StartProgram();

    // The application's stage: the interface language's module is the source of
    // every text, the engine runs with the database extension it gave.
    EXPECT_TRUE(Quarn::gDBFileThumbnails.IsInitialized());
    const HMODULE resources = GetResourceModuleHandle();
    ASSERT_NE(resources, nullptr);
    EXPECT_NE(Win::GetResourceModule(resources), nullptr);
    EXPECT_EQ(XApp::GetMLResourceInstance(), resources);
    EXPECT_FALSE(XTPResourceManager()->IsClosed());
    EXPECT_NE(GetInteropAppServices(), nullptr);
    ASSERT_NE(Quarn::DbcoreController::GetController(), nullptr);
    EXPECT_TRUE(Quarn::DbcoreController::GetController()->IsStarted());
    EXPECT_EQ(Quarn::KTEngine::GetDefaultExtension(), u".ovp12");
    EXPECT_EQ(GetErrorMode(), UINT(SEM_FAILCRITICALERRORS));
    EXPECT_TRUE(IsClassRegistered(u"CWinGraphicControl"));
    // The instance's stage: the main frame, with the clipboard's viewer chain.
    EXPECT_TRUE(mApp->IsStartupFinished());
    EXPECT_TRUE(XTextMisc::HasFontWidthCache());
    ASSERT_NE(AfxGetMainWnd(), nullptr);
    const HWND main = AfxGetMainWnd()->GetSafeHwnd();
    EXPECT_TRUE(IsClassRegistered(kDocumentWindowClass));
    EXPECT_EQ(XScrap::GetOwnerWindow(), main);
    EXPECT_EQ(GetClipboardViewer(), main);

    EndProgram();
    EXPECT_EQ(XScrap::GetOwnerWindow(), nullptr);
    EXPECT_EQ(GetClipboardViewer(), nullptr);
    EXPECT_FALSE(XTextMisc::HasFontWidthCache());
    EXPECT_TRUE(XTPResourceManager()->IsClosed());
    EXPECT_EQ(GetResourceModuleHandle(), nullptr);
    EXPECT_EQ(Win::GetResourceModule(resources), nullptr);
    EXPECT_EQ(Quarn::DbcoreController::GetController(), nullptr);
}

TEST_F(AppFixture, ALaterStartReadsTheStoredLanguageAndLeavesIt) {
    StoreLanguage(1033); // a full language id whose primary language is English

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(StoredLanguage(), 1033u);
}

TEST_F(AppFixture, RegserverStartsNothingAndEndsBeforeAnyWindow) {
    EXPECT_EQ(RunProgram({"/regserver"}), 0);

    // The interface language was never looked for, the rest of the
    // application's start-up never ran, and no main frame was made.
    EXPECT_FALSE(StoredLanguage());
    EXPECT_EQ(GetErrorMode(), 0u);
    EXPECT_FALSE(IsClassRegistered(u"CWinGraphicControl"));
    EXPECT_FALSE(IsClassRegistered(kDocumentWindowClass));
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
    // The start ended in the application's stage, before the instance's made a main frame.
    EXPECT_EQ(GetErrorMode(), 0u);
    EXPECT_FALSE(IsClassRegistered(kDocumentWindowClass));
}

TEST_F(AppFixture, AnInstanceStartThatFailsEndsWithANonZeroCodeAfterItsExitWork) {
    PlaceSolution();
    // The main window cannot get its client window: the frame is not made.
    Testing::Faults::FailWindowsOfClass(u"MDIClient");

    EXPECT_EQ(RunProgram(), 1);

    // The instance's stage began making the main frame; the exit work then let
    // the resource module go, and no window is left.
    EXPECT_TRUE(IsClassRegistered(kDocumentWindowClass));
    EXPECT_EQ(GetResourceModuleHandle(), nullptr);
    EXPECT_TRUE(Win::GetTopLevelWindows().empty());
}

TEST_F(AppFixture, InstanceStartUpRunsOnce) {
    StartProgram();
    EXPECT_TRUE(mApp->IsStartupFinished());
    CWnd* main = AfxGetMainWnd();
    const std::vector<HWND> windows = Win::GetTopLevelWindows();

    EXPECT_TRUE(mApp->InitInstance());
    EXPECT_EQ(AfxGetMainWnd(), main);
    EXPECT_EQ(Win::GetTopLevelWindows(), windows);
}
