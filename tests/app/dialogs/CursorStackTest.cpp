/*
 * Tests of the cursor stack, run on a test clock, mouse and message queue. A pushed kind takes
 * effect at once, except that a busy kind stays hidden until it is due and AnimateBusyCursor or
 * PollEscapeKey is called. The fixture resets the global clock, window system, modal counts and
 * script runtime, then pushes the arrow as level 1, so the depths checked below count from one. A
 * running script and an open dialog change which kind is taken, and the escape tests reuse the
 * fixture with keys posted to the thread's own queue.
 */
#include "scripting/ScriptRuntime.h"
#include "testing/Testing.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ModalState.h"
#include "viewkit/DragSystem.h"
#include "win/WinCursor.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

namespace {

// Ticks are 60 to the second: moves on by at least that many whole ticks.
void AdvanceTicks(int64_t ticks) {
    // Rounded up to whole milliseconds, as a tick is 16.67 ms: 1 tick gives 1059 / 60 = 17, while
    // 45 ticks give exactly 750. Rounded down, a step of one tick would fall short of it.
    Testing::Clock::Advance((ticks * 1000 + 59) / 60);
}

int ShownCursor() {
    return Win::GetCursorId(GetCursor());
}

class CursorStack : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        Win::ResetWindowSystem();
        Win::ResetCursor();
        ResetAppUIState();
        SetApplicationActive(true);
        SetScriptRuntime(nullptr);
        sDialogModalCount = sAlertModalCount = sSheetModalCount = 0;
        InitCursorTable();
        ResetCursorStack();
        PushCursor(kArrowCursor); // the base level of the run
    }
    // The script tests install a runtime that lives on the test's own stack and raise the modal
    // count; both are global, so they are put back before the next test.
    void TearDown() override {
        SetScriptRuntime(nullptr);
        sDialogModalCount = 0;
    }
};

TEST_F(CursorStack, TableHoldsTheSystemCursorsAndResourceIds) {
    EXPECT_EQ(GetCursorTableEntry(4).cursorId, kIdcWait);
    EXPECT_EQ(GetCursorTableEntry(4).frameCount, 1);
    EXPECT_EQ(GetCursorTableEntry(21).cursorId, kIdcSizeNESW);
    // The module has no cursor images: resource kinds keep their id and no frame.
    EXPECT_EQ(GetCursorTableEntry(8).cursorId, 2800);
    EXPECT_EQ(GetCursorTableEntry(8).frameCount, 0);
}

// A kind whose pictures the module lacks still shows a pointer: the system's
// nearest, never none.
TEST_F(CursorStack, AKindWithoutPicturesShowsTheNearestSystemCursor) {
    const struct {
        int kind;
        int shown;
    } cases[] = {{14, kIdcHand}, {15, kIdcArrow}, {8, kIdcArrow}, {6, kIdcWait}, {1, kIdcIBeam}};
    for (const auto& c : cases) {
        SetCursorKind(c.kind);
        EXPECT_EQ(ShownCursor(), c.shown) << "kind " << c.kind;
    }
}

TEST_F(CursorStack, PushedBusyCursorAppearsOnlyAfterItsDelay) {
    PushCursor(kWaitCursor);
    EXPECT_EQ(GetCursorKind(), kWaitCursor);
    AdvanceTicks(kBusyCursorDelayTicks);
    AnimateBusyCursor();
    EXPECT_EQ(ShownCursor(), kIdcArrow);
    // One tick past the delay: the cursor changes once more than kBusyCursorDelayTicks have gone
    // by, not on that tick itself.
    AdvanceTicks(1);
    AnimateBusyCursor();
    EXPECT_EQ(ShownCursor(), kIdcWait);
}

TEST_F(CursorStack, QuickOperationNeverShowsTheBusyCursor) {
    PushCursor(kWaitCursor);
    AdvanceTicks(30);
    AnimateBusyCursor();
    PopCursor();
    // By now 90 ticks have passed since the push, well beyond the delay, but the pop took the
    // pending level with it.
    AdvanceTicks(60);
    AnimateBusyCursor();
    EXPECT_EQ(ShownCursor(), kIdcArrow);
    EXPECT_EQ(GetCursorStackDepth(), 1);
}

TEST_F(CursorStack, NonBusyKindAndWatchCursorShowAtOnce) {
    PushCursor(2);
    EXPECT_EQ(ShownCursor(), kIdcCross);
    {
        // Unlike a push of the wait kind, this guard shows the wait cursor without a delay, and
        // gives back the cross as its scope ends.
        WatchCursor watch;
        EXPECT_EQ(ShownCursor(), kIdcWait);
    }
    EXPECT_EQ(ShownCursor(), kIdcCross);
}

TEST_F(CursorStack, ATrackedDragKeepsItsOwnCursor) {
    PushCursor(2);
    EXPECT_EQ(ShownCursor(), kIdcCross);
    {
        DragSystem::TrackingScope drag;
        // The kind asked for during the drag is kept but not shown; the refresh after the scope
        // applies it.
        SetCursorKind(kArrowCursor);
        EXPECT_EQ(ShownCursor(), kIdcCross);
        RefreshCursor();
        EXPECT_EQ(ShownCursor(), kIdcCross);
    }
    RefreshCursor();
    EXPECT_EQ(ShownCursor(), kIdcArrow);
}

TEST_F(CursorStack, WithoutAMouseOnlyABusyCursorIsShown) {
    // The count the cursor is shown at, read without changing it.
    auto displayCount = [] {
        // ShowCursor returns the count after its change, so raising gives the old count plus one;
        // lowering it again at once restores it.
        const int raised = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return raised - 1;
    };
    Testing::Mouse::SetPresent(false);
    SetCursorKind(kWaitCursor);
    EXPECT_TRUE(IsBusyCursorForcedVisible());
    // Windows shows the cursor at a count of 0 or more. Without a mouse it rests at -1, so the
    // busy kind has to raise it and the arrow has to lower it again.
    EXPECT_GE(displayCount(), 0);
    SetCursorKind(kArrowCursor);
    EXPECT_FALSE(IsBusyCursorForcedVisible());
    EXPECT_EQ(displayCount(), -1);
}

TEST_F(CursorStack, PoppingOntoAPendingLevelKeepsItsOwnDueTime) {
    PushCursor(kWaitCursor); // due in 45 ticks
    AdvanceTicks(20);
    PushCursor(5);
    PopCursor();
    // 20 + 24 = 44 ticks since the first push, one short of due; the 2 below make it 46. Had the
    // pop restarted the delay, the wait cursor would still be hidden at the end.
    AdvanceTicks(24);
    AnimateBusyCursor();
    EXPECT_EQ(ShownCursor(), kIdcArrow);
    AdvanceTicks(2);
    AnimateBusyCursor();
    EXPECT_EQ(ShownCursor(), kIdcWait);
}

TEST_F(CursorStack, PushBeyondDepthKeepsPopsBalanced) {
    // Counts from 2 because SetUp already pushed level 1.
    for (int level = 2; level <= kMaxCursorDepth; ++level)
        PushCursor(2);
    ASSERT_EQ(GetCursorStackDepth(), kMaxCursorDepth);
    constexpr int kIgnored = 3;
    for (int i = 0; i < kIgnored; ++i)
        PushCursor(1);
    EXPECT_EQ(GetCursorStackDepth(), kMaxCursorDepth);
    EXPECT_EQ(GetCursorKind(), 2);

    // The ignored pushes' pops take no level of another caller.
    for (int i = 0; i < kIgnored; ++i)
        PopCursor();
    EXPECT_EQ(GetCursorStackDepth(), kMaxCursorDepth);
    for (int level = 2; level <= kMaxCursorDepth; ++level)
        PopCursor();
    EXPECT_EQ(GetCursorStackDepth(), 1);
    EXPECT_EQ(ShownCursor(), kIdcArrow);
    // The base level stays: a pop with one level left changes nothing.
    PopCursor();
    EXPECT_EQ(GetCursorStackDepth(), 1);
}

// One push under a given script state. Kinds are plain numbers here: 0 is the arrow, 3 the
// abortable busy cursor, 4 the wait cursor.
struct ScriptRuleCase {
    const char* name;
    bool scriptRunning;
    bool allowAbort;
    bool dialogOpen;
    int32_t step;
    int below; // the current level's kind before the push
    int pushed;
    int expected;
};
constexpr ScriptRuleCase kScriptRuleCases[] = {
    {"no script: wait over abortable busy stays abortable", false, true, false, 0, 3, 4, 3},
    {"no script: as requested", false, true, false, 0, 0, 4, 4},
    {"script, no dialog, abortable", true, true, false, 0, 0, 0, 3},
    {"script, no dialog, not abortable", true, false, false, 0, 0, 0, 4},
    {"script over a dialog shows the arrow", true, true, true, 7, 2, 4, 0},
    {"script over a dialog in step 129 keeps its busy cursor", true, false, true, 129, 0, 0, 4},
    {"script leaves kind 5 alone", true, true, false, 0, 0, 5, 5},
};

TEST_F(CursorStack, ScriptRuleChoosesWhatAPushShows) {
    for (const ScriptRuleCase& c : kScriptRuleCases) {
        SCOPED_TRACE(c.name);
        // The level below is set with no runtime installed, so the script rule acts on the push
        // and not on this preparation.
        SetScriptRuntime(nullptr);
        SetCursorKind(c.below);
        ScriptRuntime runtime(nullptr);
        runtime.SetRunning(c.scriptRunning);
        runtime.SetAllowAbort(c.allowAbort);
        runtime.SetCurrentStep(c.step, 0);
        SetScriptRuntime(&runtime);
        sDialogModalCount = c.dialogOpen ? 1 : 0;
        PushCursor(c.pushed);
        EXPECT_EQ(GetCursorKind(), c.expected);
        PopCursor();
        SetScriptRuntime(nullptr);
    }
}

TEST_F(CursorStack, SetCursorKindOverADialogOfARunningScriptShowsTheArrow) {
    ScriptRuntime runtime(nullptr);
    runtime.SetRunning(true);
    // In step 129 a push keeps its busy cursor over a dialog, as in the table above, but
    // SetCursorKind gives the arrow there all the same.
    runtime.SetCurrentStep(129, 0);
    SetScriptRuntime(&runtime);
    SetCursorKind(kArrowCursor);
    EXPECT_EQ(GetCursorKind(), kAbortableBusyCursor);
    sDialogModalCount = 1;
    SetCursorKind(kWaitCursor);
    EXPECT_EQ(ShownCursor(), kIdcArrow);
}

class EscapePolling : public CursorStack {
protected:
    static void PostKey(UINT message, WPARAM key) {
        PostThreadMessageW(GetCurrentThreadId(), message, key, 0);
    }
    static std::vector<std::pair<UINT, WPARAM>> Remaining() {
        std::vector<std::pair<UINT, WPARAM>> left;
        MSG msg;
        // The filter takes keyboard messages, from WM_KEYDOWN up to 0x109, so other messages in
        // the queue do not disturb the comparison.
        while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, 0x109, PM_REMOVE))
            left.emplace_back(msg.message, msg.wParam);
        return left;
    }
};

TEST_F(EscapePolling, EscapeTakesTheKeysBeforeItAndLeavesThoseAfter) {
    PostKey(WM_KEYUP, 'A');
    PostKey(WM_CHAR, 'a');
    PostKey(WM_KEYDOWN, VK_ESCAPE);
    PostKey(WM_KEYDOWN, 'B');
    EXPECT_TRUE(PollEscapeKey());
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, 'B'}};
    EXPECT_EQ(Remaining(), expected);
}

// The poll stops at the first key down, here A; as that is not Escape, it returns false and takes
// nothing from the queue.
TEST_F(EscapePolling, OnlyTheFirstKeyDownCounts) {
    PostKey(WM_KEYDOWN, 'A');
    PostKey(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(PollEscapeKey());
    EXPECT_EQ(Remaining().size(), 2u);
}

TEST_F(EscapePolling, InactiveApplicationDoesNotLook) {
    SetApplicationActive(false);
    PostKey(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(PollEscapeKey());
    EXPECT_EQ(Remaining().size(), 1u);
}

// PollEscapeKey also brings up a due busy cursor, so a loop that polls for Escape needs no
// AnimateBusyCursor call beside it.
TEST_F(EscapePolling, PollingShowsADueBusyCursor) {
    PushCursor(kWaitCursor);
    AdvanceTicks(kBusyCursorDelayTicks + 1);
    EXPECT_FALSE(PollEscapeKey());
    EXPECT_EQ(ShownCursor(), kIdcWait);
}

} // namespace
