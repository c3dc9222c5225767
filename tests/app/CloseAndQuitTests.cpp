// Closing windows and quitting: one window, Alt for all, refusals while a
// script holds the program, quitting, and a quit that an uncommitted edit
// refuses without losing the text.
#include "AppFixture.h"

#include "app/ClosingSplash.h"
#include "app/OVAppSession.h"
#include "docwindow/WindowList.h"
#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVDevToolNode.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XMLWindow.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"
#include "win/WinKeyState.h"

#include <fstream>
#include <functional>
#include <string>

namespace {

TEST_F(AppFixture, ClosingAWindowOrQuittingFollowsWhatTheUserAndTheScriptsAllow) {
    struct Case {
        const char* what;
        std::function<void()> holdScript; // what a script does meanwhile; none
        bool alt;
        bool quit; // the main window's close, else the front window's
        size_t windowsLeft;
        size_t filesLeft;
        int beeps;
        // The script that held the close is resumed: the close comes again
        // after it, and takes everything.
        bool resumeCloses{false};
    };
    const auto notAbortable = [] {
        GetScriptRuntime()->SetRunning(true);
        GetScriptRuntime()->SetAllowAbort(false);
    };
    const auto triggerPaused = [] { GetScriptRuntime()->SetTriggerAutoPaused(true); };
    // The layout's trigger for being left, which runs as its window closes,
    // performs a script that pauses there.
    const auto closeTriggerPauses = [] {
        Quarn::OVWindowModel* window = GetFrontWindowModel();
        Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
        ASSERT_FALSE(script.Create(u"Hold").IsError());
        script.AddStep(Quarn::ScriptStepID::kPauseResume);
        ASSERT_FALSE(script.Commit().IsError());
        const_cast<Quarn::OVLayout*>(window->GetLayout())->SetScriptTrigger({102, u"Hold", {}});
    };
    const Case cases[] = {
        {"one window closes", nullptr, false, false, 1, 1, 0},
        {"Alt closes every window, and the file with its last", nullptr, true, false, 0, 0, 0},
        {"a script that may not be aborted keeps the window, with a beep", notAbortable, false, false, 2, 1, 1},
        {"and keeps the program, silently", notAbortable, false, true, 2, 1, 0},
        {"a paused trigger's script keeps the program, with a beep", triggerPaused, false, true, 2, 1, 1},
        {"quitting closes every file", nullptr, false, true, 0, 0, 0},
        // The windows close front first: the front one's layout trigger
        // pauses and holds the rest of the quit, the other window with it.
        {"a close trigger whose script pauses takes the quit over", closeTriggerPauses, false, true, 2, 1, 0, true},
    };
    PlaceSolution();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartProgram();
        Quarn::OVWindowModel* first = GetFrontWindowModel();
        ASSERT_NE(first, nullptr);
        Quarn::RefCountedObjPtr<Quarn::OVFileUser> file(&first->GetFileUser());
        ASSERT_NE(mApp->OpenFileWindow(*file, false), nullptr);
        ASSERT_EQ(file->GetWindowCount(), 2u);
        if (c.holdScript) c.holdScript();
        Testing::KeyState::SetDown(VK_MENU, c.alt);
        const int beeps = XSound::GetBeepCount();
        if (c.quit)
            SendMessageW(AfxGetMainWnd()->GetSafeHwnd(), WM_CLOSE, 0, 0);
        else
            mApp->RequestCloseWindow(XMLWindow::GetWindowPtr(GetPlatformWindowOf(GetFrontWindowModel())));
        Testing::KeyState::Reset();
        EXPECT_EQ(XSound::GetBeepCount() - beeps, c.beeps);
        EXPECT_EQ(file->GetWindowCount(), c.windowsLeft);
        EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), c.filesLeft);
        EXPECT_EQ(AfxGetMainWnd() != nullptr, !c.quit || c.filesLeft != 0) << "the main window goes with the quit";
        if (c.resumeCloses) {
            // The window's close runs its trigger once; the quit comes again
            // once the trigger's script is done.
            EXPECT_EQ(GetScriptRuntime()->GetCapturedActionCount(), 1u) << "the rest of the quit, held";
            ASSERT_FALSE(GetScriptRuntime()->ResumeScript().IsError());
            EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 0u);
            EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the quit came again after the script";
        }
        if (ScriptRuntime* runtime = GetScriptRuntime()) {
            runtime->SetTriggerAutoPaused(false);
            runtime->SetAllowAbort(true);
            runtime->SetRunning(false);
        }
        file = nullptr;
        EndProgram();
    }
}

// A solution bound for running (it carries developer settings) says farewell
// as the program quits; the splash goes by itself once its delay has passed
// on the program's clock. A solution without such settings quits at once.
TEST_F(AppFixture, QuittingABoundSolutionShowsTheClosingSplashForItsDelay) {
    struct Case {
        const char* what;
        bool settings;
        uint32_t options;
        int32_t delay; // as stored
        int64_t shownMs; // 0: no splash
    };
    const Case cases[] = {
        {"no developer settings: no splash", false, 0, 0, 0},
        {"the splash on, for 2 seconds", true, Quarn::OVDevToolNode::kCloseSplashOn, 2, 2000},
        {"the splash off shows the standard content", true, 0, 5, 5000},
        {"a delay below the least is the default", true, Quarn::OVDevToolNode::kCloseSplashOn, 0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceSolution();
        StartProgram();
        Quarn::OVWindowModel* window = GetFrontWindowModel();
        ASSERT_NE(window, nullptr);
        if (c.settings) {
            Quarn::OVDevToolNode settings(window->GetFileUser());
            settings.SetOptions(c.options);
            settings.SetCloseSplashSecsDelay(c.delay);
            ASSERT_FALSE(settings.Write().IsError());
        }
        EndProgram();
        StartProgram();
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(0)); // the user waits
        const int64_t start = Testing::Clock::GetMilliseconds();
        SendMessageW(AfxGetMainWnd()->GetSafeHwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        if (c.shownMs == 0) {
            EXPECT_TRUE(transcript.empty());
        } else {
            ASSERT_EQ(transcript.size(), 1u);
            EXPECT_EQ(transcript[0].shown.id, RuntimeClosingSplashDialog::kTemplate);
            const int64_t waited = Testing::Clock::GetMilliseconds() - start;
            EXPECT_GE(waited, c.shownMs);
            EXPECT_LT(waited, c.shownMs + 1000);
        }
        EndProgram();
    }
}

class QuitRun : public SampleRunFixture {};

// samples/runs/quit-refused.txt: a quit with a date that does not exist in
// Customer Since is refused by the field's check, the program stays with the
// text in the field; put right, the next quit commits it.
TEST_F(QuitRun, AQuitThatAnUncommittedEditRefusesKeepsTheText) {
    ASSERT_EQ(Play("quit-refused.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_NE(transcript[0].shown.text.find(u"2024-02-30"), std::u16string::npos);
    // Two characters taken back from the text that stayed, "29" typed: what
    // the field held after the refusal was the typed text.
    EXPECT_EQ(ContactText(Copy(), u"Customer Since"), u"2024-02-29");
    EXPECT_TRUE(Picture("quit-refused.png"));
}

// samples/runs/quit-under-dialog.txt: a quit while the delete question is up
// over a second window ends the question as cancelled and then the program.
TEST_F(QuitRun, AQuitUnderTheDeleteQuestionEndsTheProgramAndDeletesNothing) {
    ASSERT_EQ(Play("quit-under-dialog.txt"), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_FALSE(ContactText(Copy(), u"First Name", 50).empty()) << "the fiftieth record is there";
}

// samples/runs/close-paused.txt: the only window closed while its script is
// paused ends the script with the file, and the program with its last file.
TEST_F(QuitRun, ClosingTheOnlyWindowUnderAPausedScriptEndsTheProgram) {
    ASSERT_EQ(Play("close-paused.txt"), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

// Every command of the menus that shows a dialog, closed under it: by a quit
// and by the window's own close, and the answer the user meant for the
// dialog comes after. The dialog ends as cancelled, the command stops there,
// and the window left in front is not the one the answer acts on.
TEST_F(QuitRun, ClosingUnderTheDialogOfAnyCommandEndsTheCommandAndChangesNothing) {
    struct Case {
        const char* menu;
        const char* before; // what the user does first in the second window
    };
    const char* const kEditAField = "click 200 150 after 1000\ntype x\n";
    const Case commands[] = {
        {"Records/Go to Record", ""},
        {"Records/Omit Multiple", ""},
        {"Records/Delete Record", ""},
        {"Records/Delete All Records", ""},
        {"Records/Sort Records", ""},
        {"Records/Replace Field Contents", kEditAField},
        {"Records/Revert Record", kEditAField},
        {"Records/Send Mail", ""},
        {"Edit/Preferences", ""},
        {"File/File Options", ""},
        {"File/Manage/Value Lists", ""},
        {"File/Export Records", ""},
        {"File/Print", ""},
    };
    const std::string firstName =
        ContactText(ProgramFolder() + "/Orvel Sample.ovp12", u"First Name").ToUTF8();
    ASSERT_FALSE(firstName.empty());
    for (const char* closer : {"quit", "close-window"}) {
        for (const Case& c : commands) {
            SCOPED_TRACE(std::string(c.menu) + " / " + closer);
            const std::string script = mFiles.Append("under-dialog.txt");
            std::ofstream(script) << "menu Window/New Window after 1000\n"
                                  << c.before << "menu " << c.menu << " after 1000\nanswer 0\n"
                                  << closer << " after 500\nanswer 1\nquit after 500\n";
            Testing::ScriptedUser::Reset();
            ASSERT_EQ(RunWithScript(script), 0);
            EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the program ended";
            EXPECT_FALSE(ContactText(Copy(), u"First Name", 50).empty())
                << "no record was deleted or omitted";
            EXPECT_EQ(ContactText(Copy(), u"First Name").ToUTF8(), firstName);
        }
    }
}

} // namespace
