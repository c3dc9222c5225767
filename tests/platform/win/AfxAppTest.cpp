/*
 * Runs the application object through its message loop, its message pre-translation, its start-up
 * stages and its message boxes, on a simulated window system with a test clock. The windows and
 * applications defined here append a line to one shared log as they are called, and a test
 * compares that log with the expected order. The fixture empties the log and resets windows and
 * clock around a test, and tests that loop over cases call SetUp again where they need a fresh
 * start. AfxWinMain also changes the process-wide application directory, so the tests that run it
 * put the old one back.
 */
#include "basekit/Directory.h"
#include "testing/Testing.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using AppLog = std::vector<std::string>;

// One log for the whole process: handlers reach it without being handed anything, but it has to be
// cleared between cases.
AppLog& AppCalls() {
    static AppLog calls;
    return calls;
}

// Stamps an entry with the milliseconds since the test clock's start, such as "timer@10". The
// stamps can be exact because this clock is the tests' own and not the machine's.
std::string At(const std::string& what) {
    return what + "@" + std::to_string(Testing::Clock::GetMilliseconds() - Testing::Clock::kStartMs);
}

class AfxApp : public ::testing::Test {
protected:
    void SetUp() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
        AppCalls().clear();
    }
    void TearDown() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
    }
};

constexpr UINT kPoke = WM_USER + 5;

// Ticks every 10 ms; pokes itself at the third tick and quits with 3 at the fifth.
class Ticker : public CWnd {
public:
    void OnTimer(UINT_PTR) {
        AppCalls().push_back(At("timer"));
        // The count goes up here on each tick, so the next line sees the new value. The poke is
        // only posted, and so is logged after "timer@30" but at the same time.
        if (++mTicks == 3) PostMessage(kPoke);
        if (mTicks == 5) PostQuitMessage(3);
    }
    LRESULT OnPoke(WPARAM, LPARAM) {
        AppCalls().push_back(At("poke"));
        return 0;
    }

    DECLARE_MESSAGE_MAP()

private:
    int mTicks{0};
};

// ON_WM_TIMER binds to a method named OnTimer, so renaming the handler breaks the map.
BEGIN_MESSAGE_MAP(Ticker, CWnd)
ON_WM_TIMER()
ON_MESSAGE(kPoke, OnPoke)
END_MESSAGE_MAP()

class LoopApp : public CWinApp {
public:
    explicit LoopApp(bool timersRestartIdle) : mTimersRestartIdle(timersRestartIdle) {}

    BOOL OnIdle(LONG count) override {
        AppCalls().push_back(At("idle " + std::to_string(count)));
        // The base class's answer decides whether idling goes on; the expected logs show it asking
        // for counts 0 and 1 and then stopping.
        return CWinApp::OnIdle(count);
    }
    // FALSE means that idling does not start again after this message. Messages other than timer
    // ticks are left to the base class in both modes.
    BOOL IsIdleMessage(MSG* msg) override {
        if (!mTimersRestartIdle && msg->message == WM_TIMER) return FALSE;
        return CWinApp::IsIdleMessage(msg);
    }

private:
    bool mTimersRestartIdle;
};

TEST_F(AfxApp, RunIdlesUntilAMessageComesAndIdleMessagesStartIdlingAgain) {
    struct Case {
        bool timersRestartIdle;
        AppLog calls;
    };
    // In the second list the ticks at 10 and 20 are followed by no idling, but the poke at 30
    // starts it again from 0. In both lists nothing follows "timer@50", because that tick has
    // posted the quit.
    const Case cases[] = {
        {true,
         {"idle 0@0", "idle 1@0", "timer@10", "idle 0@10", "idle 1@10", "timer@20", "idle 0@20", "idle 1@20",
          "timer@30", "poke@30", "idle 0@30", "idle 1@30", "timer@40", "idle 0@40", "idle 1@40", "timer@50"}},
        // As the program has it: timer ticks never restart idle processing.
        {false,
         {"idle 0@0", "idle 1@0", "timer@10", "timer@20", "timer@30", "poke@30", "idle 0@30", "idle 1@30",
          "timer@40", "timer@50"}},
    };
    for (const Case& c : cases) {
        // Puts the clock back to its start and empties the log, so the stamps of each case count
        // from 0.
        SetUp();
        LoopApp app(c.timersRestartIdle);
        Ticker ticker;
        ASSERT_TRUE(
            ticker.CreateEx(0, nullptr, u"Ticker", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
        ticker.SetTimer(1, 10);
        EXPECT_EQ(app.Run(), 3) << "the code that came with WM_QUIT";
        EXPECT_EQ(AppCalls(), c.calls);
    }
}

// Logs that it was asked about a message. Answering TRUE consumes the message, which is then not
// dispatched.
class Filter : public CWnd {
public:
    Filter(std::string name, bool eats) : mName(std::move(name)), mEats(eats) {}

    BOOL PreTranslateMessage(MSG*) override {
        AppCalls().push_back(mName);
        return mEats;
    }
    LRESULT OnPoke(WPARAM, LPARAM) {
        AppCalls().push_back("dispatched");
        return 0;
    }

    DECLARE_MESSAGE_MAP()

private:
    std::string mName;
    bool mEats;
};

BEGIN_MESSAGE_MAP(Filter, CWnd)
ON_MESSAGE(kPoke, OnPoke)
END_MESSAGE_MAP()

TEST_F(AfxApp, PreTranslationWalksFromTheWindowUpToTheMainWindow) {
    // The windows are nested outer, main, child, eater. The main window is deliberately not the
    // topmost one, so a walk that went too far would log "outer".
    CWinApp app;
    Filter outer("outer", false);
    Filter mainWnd("main", false);
    Filter child("child", false);
    Filter eater("eater", true);
    ASSERT_TRUE(outer.CreateEx(0, nullptr, u"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, u"", WS_CHILD, 0, 0, 40, 40, outer.m_hWnd, nullptr));
    ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD, 0, 0, 30, 30, mainWnd.m_hWnd, nullptr));
    ASSERT_TRUE(eater.CreateEx(0, nullptr, u"", WS_CHILD, 0, 0, 20, 20, child.m_hWnd, nullptr));
    app.m_pMainWnd = &mainWnd;

    child.PostMessage(kPoke);
    ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(AppCalls(), (AppLog{"child", "main", "dispatched"})) << "the walk stops at the main window";

    AppCalls().clear();
    // The eater is asked first and consumes the message, so neither its parents nor its own
    // handler see it.
    eater.PostMessage(kPoke);
    ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ(AppCalls(), AppLog{"eater"});
    // The windows are destroyed before the application, which must not be left pointing at one of
    // them.
    app.m_pMainWnd = nullptr;
}

// Copies the command line's findings in InitApplication, the one stage that runs even when
// start-up is refused straight away.
class StageApp : public CWinApp {
public:
    bool initApplication{true};
    bool initInstance{true};
    BOOL embedded{FALSE};
    BOOL automated{FALSE};
    std::u16string commandLine;

    BOOL InitApplication() override {
        AppCalls().push_back("InitApplication");
        embedded = RunEmbedded();
        automated = RunAutomated();
        commandLine = m_lpCmdLine;
        return initApplication;
    }
    BOOL InitInstance() override {
        AppCalls().push_back("InitInstance");
        // The quit is queued before the loop starts, so Run ends at once and 4 becomes the exit
        // code.
        if (initInstance) PostQuitMessage(4);
        return initInstance;
    }
    int ExitInstance() override {
        AppCalls().push_back("ExitInstance");
        return CWinApp::ExitInstance();
    }
};

// The first argument is the program's path. AfxWinMain is given no application, so the object must
// have been constructed before this call.
int RunMain(std::vector<const char*> arguments) {
    return AfxWinMain(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()));
}

TEST_F(AfxApp, WinMainRunsTheStagesInOrderAndEndsWithTheirCode) {
    struct Case {
        bool initApplication;
        bool initInstance;
        AppLog stages;
        int exitCode;
    };
    // A refused InitApplication ends the run with 1 and without ExitInstance. A refused
    // InitInstance also gives 1, but ExitInstance still runs.
    const Case cases[] = {
        {true, true, {"InitApplication", "InitInstance", "ExitInstance"}, 4},
        {false, true, {"InitApplication"}, 1},
        {true, false, {"InitApplication", "InitInstance", "ExitInstance"}, 1},
    };
    // AfxWinMain sets this directory from the program's path, here to "/opt/orvel"; the value is
    // kept to be restored at the end.
    const Quarn::UniversalPath applicationDirectory = Quarn::Directory::GetApplicationDirectory();
    for (const Case& c : cases) {
        SetUp();
        StageApp app;
        app.initApplication = c.initApplication;
        app.initInstance = c.initInstance;
        EXPECT_EQ(RunMain({"/opt/orvel/Orvel", "Sales.ov"}), c.exitCode);
        EXPECT_EQ(AppCalls(), c.stages);
    }

    StageApp app;
    // Refusing the first stage ends the run before the loop, after the values of interest have
    // been set.
    app.initApplication = false;
    RunMain({"/opt/orvel/Orvel", "Sales.ov"});
    EXPECT_EQ(app.commandLine, u"Sales.ov");
    EXPECT_EQ(std::u16string(app.m_pszAppName), u"Orvel") << "named after its program file";
    EXPECT_EQ(Quarn::Directory::GetApplicationDirectory().GetPlatformFormat(), "/opt/orvel");
    Quarn::Directory::SetApplicationDirectory(applicationDirectory);
}

TEST_F(AfxApp, EmbeddingAndAutomationAreSwitchesOfTheCommandLine) {
    struct Case {
        std::vector<const char*> arguments;
        BOOL embedded;
        BOOL automated;
    };
    // A switch needs a leading slash or dash and must match as a whole word, in any case:
    // "/Embeddings" and "x/Automation" do not count.
    const Case cases[] = {
        {{"Orvel", "/Embedding"}, TRUE, FALSE},
        {{"Orvel", "-embedding"}, TRUE, FALSE},
        {{"Orvel", "Sales.ov", "/AUTOMATION"}, FALSE, TRUE},
        {{"Orvel", "-Automation", "-Embedding"}, TRUE, TRUE},
        {{"Orvel", "Embedding", "/Embeddings", "x/Automation"}, FALSE, FALSE},
        {{"/Embedding/Orvel"}, FALSE, FALSE}, // the program's own path is no switch
    };
    const Quarn::UniversalPath applicationDirectory = Quarn::Directory::GetApplicationDirectory();
    for (const Case& c : cases) {
        StageApp app;
        app.initApplication = false;
        RunMain(c.arguments);
        EXPECT_EQ(app.embedded, c.embedded) << c.arguments.back();
        EXPECT_EQ(app.automated, c.automated) << c.arguments.back();
    }
    Quarn::Directory::SetApplicationDirectory(applicationDirectory);
}

TEST_F(AfxApp, TheMessageBoxIsCaptionedWithTheApplicationsNameAndReadsTextsByNumber) {
    CWinApp app(u"Orvel");
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    const std::string module = std::string(bin ? bin : ".") + "/English/OVRsrc.DLL";
    const HMODULE english = LoadLibraryW(Quarn::unistring::FromUTF8(module).c_str());
    ASSERT_NE(english, nullptr);
    // Texts asked for by number are now read from this module, until the handle is cleared at the
    // end of the test.
    AfxSetResourceHandle(english);

    // Only one answer is queued. The first box takes it, and the second gets the default.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    EXPECT_EQ(AfxMessageBox(u"Quit now?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(5004, MB_ICONSTOP | MB_SYSTEMMODAL), IDOK) << "the default answer";

    const auto& shown = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].shown.title, u"Orvel");
    EXPECT_EQ(shown[0].shown.text, u"Quit now?");
    WCHAR text[256] = {};
    LoadStringW(english, 5004, text, 256);
    EXPECT_EQ(shown[1].shown.text, Quarn::unistring(text));
    // Needed beside the comparison above: if the text were missing, two empty strings would
    // compare equal.
    EXPECT_FALSE(shown[1].shown.text.empty());
    AfxSetResourceHandle(nullptr);
}

} // namespace
