/*
 * Runs tasks against a clock the tests move by hand, and checks what a user would see as time
 * passes: first a busy cursor, then a progress window, and the end of the work on Cancel or
 * Escape. The fixture makes one OVTaskHandler the default before a test creates its Task, and the
 * task's Continue calls bring the handler up to date and answer whether to go on. Window and
 * cursor go when the Task is destroyed, so most checks run inside its scope. Default handler,
 * cursor stack and active state outlive a test unless TearDown resets them.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "headless/Clock.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/OVTaskHandler.h"
#include "win/AfxDialog.h"

#include <optional>

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;
using Quarn::Task;

namespace {

// Has to match the number of the Cancel button in ProgressTemplate.
constexpr int kCancelItem = 3;

// Item 2 the bar, 3 Cancel, 4 the count, 5 the message.
DialogTemplate ProgressTemplate() {
    return {360,
            110,
            "^1",
            {{2, DialogItemKind::kStatic, 0, true, true, "0"},
             {3, DialogItemKind::kButton, 0, true, true, "4Cancel"},
             {4, DialogItemKind::kStatic, 0, true, true, "8"},
             {5, DialogItemKind::kStatic, 0, true, true, "8"}}};
}

class TaskProgressTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // Just these two templates are loaded. MissingTemplateLeavesOnlyTheCursor depends on that:
        // adding the one for task 170 would open a window there.
        UseModule({DialogTest::Template(14100, ProgressTemplate()),
                   DialogTest::Template(14119, ProgressTemplate()),
                   DialogTest::Text(329, 815, "Saving a copy…")});
        StartClassicDialogs();
        ResetCursorStack();
        PushCursor(kArrowCursor); // the program's base level
        SetApplicationActive(true);
        mHandler.emplace();
        // The default is a plain pointer into mHandler, so the handler has to be built first and
        // must not be replaced while a test runs.
        Quarn::TaskHandler::SetDefault(&*mHandler);
    }
    void TearDown() override {
        // The default is cleared before the handler is destroyed, so that it never points at a
        // dead object.
        Quarn::TaskHandler::SetDefault(nullptr);
        mHandler.reset();
        ShutdownClassicDialogs();
        ResetCursorStack();
        SetApplicationActive(false);
        DialogTest::Fixture::TearDown();
    }
    // The task calls Continue every 250 ms (and at the end) for the time given;
    // the last answer.
    static bool RunFor(Task& task, int64_t ms) {
        // A time of 0 makes no call and gives true.
        bool goOn = true;
        for (int64_t t = 0; t < ms; t += 250) {
            // The last step is cut to what is left: 900 ms runs as 250, 250, 250 and 150, which
            // makes four Continue calls.
            Testing::Clock::Advance(std::min<int64_t>(250, ms - t));
            goOn = task.Continue();
        }
        return goOn;
    }
    OVTaskHandler& Handler() { return *mHandler; }

    // Tasks are given the address of this name, so it lives in the fixture and outlasts any task
    // in a test body.
    const Quarn::unistring mName{u"Contacts"};

private:
    std::optional<OVTaskHandler> mHandler;
};

TEST_F(TaskProgressTest, CursorAfterOneSecondWindowAfterTwo) {
    struct Case {
        int64_t ms;
        bool cursor;
        bool window;
    };
    // One time before the first limit, one between the two and one after both, so each limit is
    // tested from either side.
    for (const Case c : {Case{900, false, false}, Case{1500, true, false}, Case{3000, true, true}}) {
        SCOPED_TRACE(c.ms);
        // Measured before the task exists, because the fixture has already pushed the arrow as the
        // base level.
        const int depth = GetCursorStackDepth();
        {
            Task task(150, &mName);
            RunFor(task, c.ms);
            EXPECT_EQ(Handler().IsBusyCursorShown(), c.cursor);
            // However many Continue calls follow the first second, the task adds a single cursor
            // level.
            EXPECT_EQ(GetCursorStackDepth(), depth + (c.cursor ? 1 : 0));
            EXPECT_EQ(Handler().GetProgressWindow() != nullptr, c.window);
        }
        // The task has left its scope: its cursor level is popped and its window closed without
        // any explicit call.
        EXPECT_EQ(GetCursorStackDepth(), depth);
        EXPECT_EQ(Handler().GetProgressWindow(), nullptr);
        EXPECT_FALSE(IsClassicDialogUp());
    }
}

TEST_F(TaskProgressTest, WindowShowsNameMessageBarAndCount) {
    Task task(150, &mName);
    task.SetRange(0, 10);
    // Nine steps of 250 ms, just past the two seconds after which the window opens.
    RunFor(task, 2250);
    HWND window = Handler().GetProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(Handler().GetCancelItem(), kCancelItem);
    EXPECT_EQ(Handler().GetProgressBarItem(), 2);
    EXPECT_EQ(GetClassicItemText(window, 5), u"Saving a copy…");
    task.SetCurrent(3);
    // The new value is given further Continue calls to reach the window before the bar is read.
    RunFor(task, 750);
    ClassicProgressState bar;
    ASSERT_TRUE(GetClassicProgressState(window, 2, bar));
    EXPECT_EQ(bar.value, 3);
    EXPECT_EQ(bar.maximum, 10);
    // The count shows what is left, not what is done: 10 - 3 = 7.
    EXPECT_EQ(GetClassicItemText(window, 4), u"7");
    EXPECT_TRUE(IsInModalState());
}

TEST_F(TaskProgressTest, TaskOfImmediateWindowOpensAtTheFirstUpdate) {
    Task task(183, &mName);
    // No window may be there at 500 ms, but by 750 ms it must be, long before the two seconds an
    // ordinary task waits.
    RunFor(task, 500);
    EXPECT_EQ(Handler().GetProgressWindow(), nullptr);
    RunFor(task, 250);
    EXPECT_NE(Handler().GetProgressWindow(), nullptr);
}

TEST_F(TaskProgressTest, LargeRangesDriveTheBarScaled) {
    Task task(150, &mName);
    // 2^33 does not fit in 32 bits, so value and maximum have to be scaled down together. If the
    // bar's maximum were 32767, the halfway point would read 16383.
    const int64_t end = int64_t(1) << 33;
    task.SetRange(0, end);
    RunFor(task, 2250);
    task.SetCurrent(end / 2);
    RunFor(task, 750);
    ClassicProgressState bar;
    ASSERT_TRUE(GetClassicProgressState(Handler().GetProgressWindow(), 2, bar));
    EXPECT_LE(bar.maximum, 32767);
    EXPECT_EQ(bar.value, bar.maximum / 2);
}

// Cancel (pressed by the user on the window) and Escape abort an abortable task.
TEST_F(TaskProgressTest, CancelAndEscapeAbortAnAbortableTask) {
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel);
        Task task(150, &mName);
        EXPECT_TRUE(RunFor(task, 2250));
        HWND window = Handler().GetProgressWindow();
        ASSERT_NE(window, nullptr);
        HWND cancel = nullptr;
        GetClassicItem(window, kCancelItem, &cancel);
        EXPECT_TRUE(::IsWindowVisible(cancel));
        // The button press is addressed to the progress template, so no other dialog can use up
        // the answer. Escape is posted without a window and lands in the thread's message queue.
        if (byCancel)
            Testing::ScriptedUser::Queue(Testing::Answer::Button(kCancelItem).For(Handler().GetProgressTemplate()));
        else
            ::PostMessageW(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(RunFor(task, 500)); // the queue is looked at every 500 ms
        EXPECT_TRUE(Handler().IsAborted());
        EXPECT_TRUE(task.IsAborted());
        // Once the abort is taken the button disappears, so it cannot be pressed a second time.
        EXPECT_FALSE(::IsWindowVisible(cancel));
    }
}

// A task that may not be aborted shows no Cancel button, and Escape, though
// recorded, lets it run on.
TEST_F(TaskProgressTest, EscapeLeavesANonAbortableTaskRunning) {
    Task task(150, &mName, false);
    EXPECT_TRUE(RunFor(task, 2250));
    HWND cancel = nullptr;
    GetClassicItem(Handler().GetProgressWindow(), kCancelItem, &cancel);
    EXPECT_FALSE(::IsWindowVisible(cancel));
    ::PostMessageW(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(RunFor(task, 500));
    // The handler's flag only says that Escape was seen. Whether the work stops is up to the task,
    // whose own flag stays false and whose Continue keeps giving true.
    EXPECT_TRUE(Handler().IsAborted());
    EXPECT_FALSE(task.IsAborted());
    EXPECT_EQ(GetCursorKind(), kWaitCursor);
}

TEST_F(TaskProgressTest, CountedTasksMakeTheProgramBusy) {
    {
        Task task(150, &mName);
        EXPECT_EQ(sModalBusyCount, 1);
        Task opening(304);
        // Task 304 is not a counted one, so the count stays at 1 while both are alive.
        EXPECT_EQ(sModalBusyCount, 1);
    }
    EXPECT_EQ(sModalBusyCount, 0);
}

TEST_F(TaskProgressTest, MissingTemplateLeavesOnlyTheCursor) {
    Task task(170, &mName); // its template is not in the module
    // Well past the two seconds, so the window is absent for want of a template and not because it
    // is too early.
    RunFor(task, 3000);
    EXPECT_TRUE(Handler().IsBusyCursorShown());
    EXPECT_EQ(Handler().GetProgressWindow(), nullptr);
    EXPECT_EQ(Handler().GetProgressTemplate(), 0);
}

} // namespace
