// The steps that act on the script's window and on the program as a whole, run
// from scripts in the running program: what each does, and when it refuses.
#include "AppFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/Clock.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"
#include "win/WinSystemParams.h"
#include "win/WinUser.h"

#include <functional>
#include <vector>

namespace {

// The text and the options keep their defaults; a step that needs a calculation, a name or a key
// has them set by the caller on the returned copy.
Quarn::OVScript::Step Step(int16_t id, uint16_t value = 0, uint32_t flags = 0) {
    Quarn::OVScript::Step step;
    step.step = Quarn::ScriptStep(id);
    step.step.SetStepValue(value);
    step.step.SetFlags(flags);
    return step;
}

// Runs the steps as a script of the window's file; the error it ended with.
int32_t RunSteps(Quarn::OVWindowModel& window, const std::vector<Quarn::OVScript::Step>& steps) {
    // The script is committed to the file's catalog and not removed here, so each run needs a name
    // of its own: "Steps 1", "Steps 2" and so on, counted over all the tests of the process.
    static int serial = 0;
    Quarn::OVFileUser& file = window.GetFileUser();
    Quarn::OVScript script(file.GetScriptCatalog());
    EXPECT_FALSE(script.Create(u"Steps " + Quarn::unistring::FromNumber(++serial)).IsError());
    for (const Quarn::OVScript::Step& step : steps)
        script.AddStep(step.step, step.text, step.options);
    EXPECT_FALSE(script.Commit().IsError());
    ScriptRuntime& runtime = *GetScriptRuntime();
    // With capture on, a refused step leaves its number to be read afterwards. The last error is
    // cleared first, so that a run whose steps set none is not credited with the number of the run
    // before.
    runtime.SetCaptureErrors(true);
    runtime.SetLastError(0);
    // The call itself is expected to succeed even when a step refuses; the refusal comes back only
    // as the last error. Arrange 4 below, for example, passes this check and returns 3.
    EXPECT_FALSE(runtime.CallScript(&window, file, script.GetKey(), Quarn::DBData()).IsError());
    return runtime.GetLastError();
}

// GetWindowRects fills both rectangles; only the frame is of use here, the restored one is
// dropped.
Quarn::CoordRect FrameRect(const OVDocWindow& window) {
    Quarn::CoordRect frame, restored;
    window.GetWindowRects(frame, restored, false, false);
    return frame;
}

// Dispatches the timer messages that are due and stops when none is left. The filter is WM_TIMER
// at both ends, so other messages stay in the queue.
void PumpTimers() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        ::DispatchMessageW(&msg);
}

constexpr int16_t kAdjustWindow = 31, kUndoRedo = 45, kFreezeWindow = 79, kBeep = 93, kAllowFormattingBar = 115,
                  kMoveResize = 119, kArrange = 120, kGetDirectory = 181;

} // namespace

// The cases run in order on one window and build on each other: Adjust 4 has something to restore
// only because Adjust 3 minimized the window, and something to show only because Adjust 5 hid it.
// Rows cannot be reordered freely.
TEST_F(AppFixture, WindowStepsActOnTheScriptsWindowOrRefuseAsItStands) {
    PlaceSolution();
    StartProgram();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    const Quarn::CoordRect start = FrameRect(*window);
    // A width of 1 is put through the program's own minimum to learn the least width, so no number
    // is fixed here. The assertion that it grew makes the later comparison meaningful, since the
    // step also asks for a width of 1.
    Quarn::CoordRect narrowest{start.x, start.y, 1, start.height};
    ScriptRuntime::ApplyMinimumWindowSize(narrowest);
    ASSERT_GT(narrowest.width, 1);

    Quarn::OVScript::Step widthOnly = Step(kMoveResize);
    widthOnly.options.calcs = {u"", u"", u"1"}; // top, left and height empty; width 1
    Quarn::OVScript::Step next = Step(Quarn::ScriptStepID::kGoToRecord, Quarn::ScriptStep::kGotoNext);

    struct Case {
        const char* what;
        std::vector<Quarn::OVScript::Step> steps;
        int32_t error;
        std::function<void()> check;
    };
    // Read before the cases run, as the row to compare with after the step that goes to the next
    // record.
    const Quarn::KTSerialKey<9> firstRow(window->GetCursor()->GetRowKey());
    // A null check means that the error number alone is tested. The formatting bar pair differs
    // only in the flag 0x20000: without it the window gets the no-bar flag, with it the flag is
    // taken away again. The Freeze Window check runs once the script has ended, so it sees the
    // release and not the hold.
    const Case cases[] = {
        {"Move/Resize with only a width keeps the corner and the least width",
         {widthOnly},
         0,
         [&] {
             const Quarn::CoordRect moved = FrameRect(*window);
             EXPECT_EQ(moved.x, start.x);
             EXPECT_EQ(moved.y, start.y);
             EXPECT_EQ(moved.width, narrowest.width);
             EXPECT_EQ(moved.height, start.height);
         }},
        {"Arrange 4 has no form here", {Step(kArrange, 4)}, 3, nullptr},
        {"Arrange 7 does nothing", {Step(kArrange, 7)}, 0, nullptr},
        {"Go to Record in browse mode is the engine's and moves the record",
         {next},
         0,
         [&] { EXPECT_NE(window->GetCursor()->GetRowKey(), firstRow); }},
        {"formatting bar refused", {Step(kAllowFormattingBar)}, 0,
         [&] { EXPECT_TRUE(window->HasFlag(OVDocWindow::kNoFormattingBarFlag)); }},
        {"formatting bar allowed", {Step(kAllowFormattingBar, 0, 0x20000)}, 0,
         [&] { EXPECT_FALSE(window->HasFlag(OVDocWindow::kNoFormattingBarFlag)); }},
        {"Freeze Window holds the window while the script runs, not after", {Step(kFreezeWindow)}, 0,
         [&] { EXPECT_FALSE(GetScriptRuntime()->IsWindowFrozen()); }},
        {"Get Directory without a variable", {Step(kGetDirectory)}, 5, nullptr},
        {"Adjust 3 minimizes", {Step(kAdjustWindow, 3)}, 0, [&] { EXPECT_TRUE(window->IsMinimized()); }},
        {"Adjust 4 restores", {Step(kAdjustWindow, 4)}, 0, [&] { EXPECT_FALSE(window->IsMinimized()); }},
        {"Adjust 5 hides", {Step(kAdjustWindow, 5)}, 0, [&] { EXPECT_TRUE(window->IsHidden()); }},
        {"Adjust 4 shows it again", {Step(kAdjustWindow, 4)}, 0, [&] { EXPECT_FALSE(window->IsHidden()); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunSteps(*window, c.steps), c.error) << c.what;
        if (c.check) {
            // Names the row in failures raised inside the check, which has no access to `what`.
            SCOPED_TRACE(c.what);
            c.check();
        }
    }
}

// Beep is heard; whoever has asked to see sounds sees the menu bar flash too.
TEST_F(AppFixture, BeepFlashesTheMenuBarOnlyWhenSoundsAreShown) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    for (const bool shown : {false, true}) {
        // The setting belongs to the system parameters and not to a window, so it is set on both
        // passes and turned off again after the loop for whatever runs next.
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETSHOWSOUNDS, shown ? TRUE : FALSE, nullptr, 0));
        // Both counters start at zero on each pass: the beep must count 1 both times, the flash 0
        // on the first pass and 1 on the second.
        XSound::ResetBeepCount();
        XSound::ResetMenuBarFlashCount();
        EXPECT_EQ(RunSteps(*window, {Step(kBeep)}), 0);
        EXPECT_EQ(XSound::GetBeepCount(), 1) << shown;
        EXPECT_EQ(XSound::GetMenuBarFlashCount(), shown ? 1 : 0) << shown;
    }
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETSHOWSOUNDS, FALSE, nullptr, 0));
}

// A window with a card over it, and the card itself, stay as they are when a
// script would minimize or hide them.
TEST_F(AppFixture, AWindowWithACardAndTheCardRefuseToMinimize) {
    PlaceSolution();
    StartProgram();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    // A New Window step becomes a card through its window style value, and the step's key names
    // the layout the card shows.
    Quarn::OVScript::Step card = Step(Quarn::ScriptStepID::kNewWindow);
    card.options.values[Quarn::ScriptStep::kWindowStyleValue] = Quarn::ScriptStep::kCardWindowStyle;
    Quarn::KTSerialKey<9> cardLayout;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact Card", cardLayout));
    card.step.SetKey(cardLayout);
    EXPECT_EQ(RunSteps(*window, {card}), 0);
    // The card is looked for only after the test clock has gone past two card timer intervals and
    // the due timer messages have been dispatched. Both steps are needed: moving the clock does
    // not by itself deliver a message.
    Testing::Clock::Advance(2 * OVDocFrameWnd::kCardTimerInterval);
    PumpTimers();
    Quarn::OVWindowModel* opened = window->GetChildCardWindow();
    ASSERT_NE(opened, nullptr);
    // The cast gives both elements of the braced list one type, without which the loop would not
    // compile. The script runs once with the window and once with the card as its own window; 3
    // and 5 are the values that minimize and hide in the test of the window steps.
    for (Quarn::OVWindowModel* target : {static_cast<Quarn::OVWindowModel*>(window), opened}) {
        for (const uint16_t value : {3, 5}) {
            EXPECT_EQ(RunSteps(*target, {Step(kAdjustWindow, value)}), 3) << value;
            EXPECT_FALSE(target->IsMinimized());
            EXPECT_FALSE(target->IsHidden());
        }
    }
}

TEST_F(AppFixture, GetDirectoryKeepsTheChosenFoldersPathOrEndsCancelled) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Testing::TemporaryFolder folder;
    Quarn::OVScript::Step ask = Step(kGetDirectory);
    // The options' name is the variable that receives the path; a Get Directory step without one
    // ends with error 5, as the window steps test shows.
    ask.options.name = u"$$folder";
    const struct {
        Testing::Answer answer;
        int32_t error;
        std::string kept;
    } cases[] = {
        {Testing::Answer::Path(folder.GetPath()), 0, folder.GetPath()},
        {Testing::Answer::Button(2), 1, ""},
    };
    for (const auto& c : cases) {
        Testing::ScriptedUser::Queue(c.answer);
        EXPECT_EQ(RunSteps(*window, {ask}), c.error);
        // An empty `kept` marks the cancelled row, where the error is the whole test. The variable
        // is not looked at there, as the row before has already filled it.
        if (c.kept.empty()) continue;
        Quarn::DBData value;
        ASSERT_TRUE(GetScriptRuntime()->GetVariable(u"$$folder", value));
        EXPECT_EQ(value.GetAsText().ToUTF8(), c.kept);
    }
}
