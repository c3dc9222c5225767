/*
 * Drives the program's main timer by hand and checks what one pass of its handler does. The
 * fixture starts the program, and the tests then set script, modal, quit and pending-work state
 * before sending WM_TIMER straight to the main window. Because SendMessageW returns only after the
 * handler has run, results can be checked on the next line. A tick can arrive at top level or
 * nested inside another message, and several expectations depend on which.
 */
#include "AppFixture.h"

#include "app/MainLoop.h"
#include "app/StartupFiles.h"
#include "basekit/NotificationSubject.h"
#include "platkit/XEvt.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxWin.h"

namespace {

class Watcher : public Quarn::NotificationObserver {
public:
    void HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) override { ++told; }
    int told{0};
};

} // namespace

class MainLoop : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        StartProgram();
        mMain = AfxGetMainWnd()->GetSafeHwnd();
        // No solution lies beside the program, so the start-up asked to quit.
        EXPECT_TRUE(IsQuitPending());
        // Left set, the flag would make the first top-level Tick destroy the main window, whatever
        // the test is about.
        SetQuitPending(false);
    }
    // A tick of timer 1 as the top-level loop delivers it.
    void Tick() { SendMessageW(mMain, WM_TIMER, kMainTimerId, 0); }
    // A tick delivered from inside another message's processing.
    void NestedTick() {
        // The raised count is what makes the tick look nested; the decrement must follow so that
        // later ticks count as top level again.
        XEvt::IncrementMessageCount();
        Tick();
        XEvt::DecrementMessageCount();
    }
    bool MainFrameAlive() const { return IsWindow(mMain); }
    ScriptRuntime& Runtime() { return *GetScriptRuntime(); }

    HWND mMain{nullptr};
};

TEST_F(MainLoop, TimerIntervalFollowsScriptsAndActivation) {
    struct Case {
        bool running, queued, active;
        UINT interval;
    };
    const Case cases[] = {
        {true, false, false, 10},
        {false, true, true, 10},
        {false, false, true, 50},
        {false, false, false, 250},
    };
    // A running or a queued script gives 10 by itself; activation only decides between 50 and 250.
    // The last row leaves 250 in force, which the clock check below relies on.
    for (const Case& c : cases) {
        Runtime().SetRunning(c.running);
        Runtime().SetQueued(c.queued);
        SetApplicationActive(c.active);
        EXPECT_EQ(MainTimerInterval(), c.interval);
    }

    // The timer really ticks at that interval on the clock.
    ResetMainTimer();
    MSG msg;
    // Empties the queue first, so a timer message already waiting can't satisfy the peeks below.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Testing::Clock::Advance(249);
    EXPECT_FALSE(PeekMessageW(&msg, mMain, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    Testing::Clock::Advance(1);
    EXPECT_TRUE(PeekMessageW(&msg, mMain, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(MainLoop, IdleWithNoFileOpenMakesTheNextTickQuit) {
    EXPECT_FALSE(IsQuitPending());
    // Idling only raises the quit flag; the window goes at the following tick.
    mApp->OnIdle(0);
    EXPECT_TRUE(IsQuitPending());

    Tick();

    EXPECT_FALSE(MainFrameAlive());
    MSG msg;
    // GetMessageW returns 0 only for WM_QUIT; an error gives -1, which would fail here.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0)); // the quit message
}

TEST_F(MainLoop, ModalInterfaceSkipsTheQuitButStillOpensQueuedFiles) {
    SetQuitPending(true);
    sDialogModalCount = 1;
    QueueFileToOpen(Quarn::UniversalPath::FromPlatform("/tmp/queued.ovp12"));
    QueueFileToOpen(Quarn::UniversalPath::FromPlatform("/tmp/second.ovp12"));

    NestedTick(); // a dialog's own loop delivers the tick

    EXPECT_TRUE(MainFrameAlive());
    // Two files were queued and one pass took one, so one is left.
    EXPECT_EQ(mApp->GetQueuedFileCount(), 1u); // one file per pass
    sDialogModalCount = 0;
}

TEST_F(MainLoop, APausedScriptKeepsTheProgramFromQuitting) {
    SetQuitPending(true);
    Runtime().SetPaused(true);
    Tick();
    EXPECT_TRUE(MainFrameAlive());
    EXPECT_TRUE(IsQuitPending()); // asked again at every pass

    Runtime().SetPaused(false);
    Tick();
    EXPECT_FALSE(MainFrameAlive());
}

TEST_F(MainLoop, ARunningScriptStopsThePassAfterTheNotificationsUnlessModal) {
    Quarn::NotificationSubject subject;
    Watcher watcher;
    subject.AddObserver(watcher);
    Runtime().SetRunning(true);
    SetPendingWork(kPendingMenuBarRefresh);
    subject.NotifyDelayed(1);

    Tick();
    EXPECT_EQ(watcher.told, 1);
    EXPECT_TRUE(HasPendingWork(kPendingMenuBarRefresh));

    // The script is still running; the modal count alone lets this second pass reach the menu bar
    // work.
    sDialogModalCount = 1;
    Tick();
    EXPECT_FALSE(HasPendingWork(kPendingMenuBarRefresh));
    sDialogModalCount = 0;
    Runtime().SetRunning(false);
}

TEST_F(MainLoop, PendingWorkIsConsumedOnlyWhereThePassMayRun) {
    struct Case {
        const char* what;
        bool nested, modal, shuttingDown;
        uint8_t bits;
        uint8_t left;
    };
    const Case cases[] = {
        {"top level: fonts, locale, menu bar and kiosk all done", false, false, false,
         0x01 | 0x02 | 0x08 | 0x20, 0},
        {"nested without modal interface: nothing", true, false, false, 0x01 | 0x02 | 0x08 | 0x20,
         0x01 | 0x02 | 0x08 | 0x20},
        {"nested under modal interface: no system changes, no kiosk check", true, true, false,
         0x01 | 0x02 | 0x08 | 0x20, 0x01 | 0x02 | 0x20},
        {"shutting down: only system changes", false, false, true, 0x02 | 0x08, 0x08},
    };
    for (const Case& c : cases) {
        // Sets the whole mask, so bits left by the row before don't carry over. In the third row
        // 0x2B goes in and 0x23 stays: only 0x08 was consumed.
        SetPendingWorkExactly(c.bits);
        sDialogModalCount = c.modal ? 1 : 0;
        // Nothing in the loop takes this back, so the shutting-down row has to stay last.
        if (c.shuttingDown) SetShuttingDown();
        c.nested ? NestedTick() : Tick();
        EXPECT_EQ(GetPendingWork(), c.left) << c.what;
    }
    sDialogModalCount = 0;
}

TEST_F(MainLoop, TimerTicksDoNotRestartIdleWork) {
    MSG msg{};
    for (UINT message : {WM_TIMER, 0x2A48u, 0x2A49u}) {
        msg.message = message;
        EXPECT_FALSE(mApp->IsIdleMessage(&msg)) << message;
    }
    // The counter-check: an ordinary command does restart idle work, so the refusals above aren't
    // a blanket answer.
    msg.message = WM_COMMAND;
    EXPECT_TRUE(mApp->IsIdleMessage(&msg));
}
