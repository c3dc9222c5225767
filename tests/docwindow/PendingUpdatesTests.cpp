/*
 * Checks how a document window collects refresh requests as pending bits and carries them out
 * later, in a flush, an idle pass or the row gutter's own pass. A log put in place of the window's
 * status views records what they are told, so a test can compare both the notifications made and
 * the bits left over. Whether a script is running or paused decides which work has to wait. The
 * refresh coordinator keeps a full-refresh request of its own, apart from the window's bits. The
 * tests count on starting with no bits pending, which the fixture's setup ensures.
 */
#include "DocWindowFixture.h"

#include <algorithm>

#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "scripting/ScriptRuntime.h"

namespace {

// What the status views were told, in order; a full refresh reads as 0 before
// its notifications.
class StatusLog : public IDocWindowStatusReceiver {
public:
    void StatusRefreshAll(DocWindowStatusModel&) override { told.push_back(0); }
    void Notified(DocWindowStatusModel&, StatusNotification what) override { told.push_back(int32_t(what)); }
    // Counts the zeros, which works because the notifications of a full refresh, as listed below,
    // are all nonzero.
    int FullRefreshes() const { return int(std::count(told.begin(), told.end(), 0)); }
    std::vector<int32_t> told;
};

// This is the order of telling and not a numeric one: 67 comes before 66.
const std::vector<int32_t> kFull = {0, 62, 63, 64, 65, 67, 66, 68, 69, 70, 71, 72, 73, 74};

class PendingUpdatesTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // Two calls are needed, because a flush leaves the row gutter's bit for its own performer.
        window->FlushPendingUpdates();
        window->ApplyPendingGutterRefresh();
        ASSERT_EQ(window->GetPendingUpdates(), 0u);
        // The log stands in for the window's own status views while a test runs.
        views = window->GetStatusModel()->GetReceiver();
        // The present receiver is taken out before the log goes in, and remembered so that
        // TearDown can put it back.
        window->GetStatusModel()->RemoveReceiver(views);
        ASSERT_TRUE(window->GetStatusModel()->SetReceiver(&log));
    }
    void TearDown() override {
        // The log is a member of the fixture, so the window must let go of it before the fixture
        // is destroyed. The check covers a test that ends without a window.
        if (window) {
            window->GetStatusModel()->RemoveReceiver(&log);
            window->GetStatusModel()->SetReceiver(views);
        }
        DocWindowFixture::TearDown();
    }
    /// What one flush told the status views.
    std::vector<int32_t> Flushed() {
        // Forgets earlier notifications, so the result holds those of this flush alone.
        log.told.clear();
        window->FlushPendingUpdates();
        return log.told;
    }
    StatusLog log;
    IDocWindowStatusReceiver* views{nullptr};
};

} // namespace

TEST_F(PendingUpdatesTest, EachFlushPerformsOneStatusRefreshInTheFixedOrder) {
    struct Case {
        uint32_t bits;
        std::vector<int32_t> first;
        uint32_t left;
    };
    // A full refresh goes first and also settles the record state, but a partial one still waits
    // for the next flush. Record state in turn goes before partial. Partial and formatting bar are
    // settled together as 66, 71, 72, while the ruler, window-moved and gutter bits pass through a
    // flush untouched.
    const Case cases[] = {
        {OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingPartialStatusRefresh, kFull,
         OVDocWindow::kPendingPartialStatusRefresh},
        {OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingRecordStateRefresh, kFull, 0},
        {OVDocWindow::kPendingRecordStateRefresh | OVDocWindow::kPendingPartialStatusRefresh,
         {63}, OVDocWindow::kPendingPartialStatusRefresh},
        {OVDocWindow::kPendingPartialStatusRefresh | OVDocWindow::kPendingFormattingBar,
         {66, 71, 72}, 0},
        {OVDocWindow::kPendingTextRuler | OVDocWindow::kPendingWindowMoved | OVDocWindow::kPendingRowGutter, {},
         OVDocWindow::kPendingTextRuler | OVDocWindow::kPendingWindowMoved | OVDocWindow::kPendingRowGutter},
    };
    for (const Case& c : cases) {
        window->SetPendingUpdates(c.bits);
        EXPECT_EQ(Flushed(), c.first) << std::hex << c.bits;
        EXPECT_EQ(window->GetPendingUpdates(), c.left) << std::hex << c.bits;
        // These three calls between them work off whatever the case left behind, such as the
        // partial refresh of the first row, so that the next case starts from zero.
        window->FlushPendingUpdates();
        window->OnIdle(false);
        window->ApplyPendingGutterRefresh();
        ASSERT_EQ(window->GetPendingUpdates(), 0u) << std::hex << c.bits;
    }
}

TEST_F(PendingUpdatesTest, ADeferredRefreshWaitsForTheScript) {
    window->SetPendingUpdates(OVDocWindow::kPendingDeferredStatusRefresh);
    runtime->SetPaused(true);
    EXPECT_TRUE(Flushed().empty());
    // The request is kept and not dropped while the script is paused.
    EXPECT_EQ(window->GetPendingUpdates(), OVDocWindow::kPendingDeferredStatusRefresh);
    runtime->SetPaused(false);
    // Once the script goes on, the deferred request is carried out as a full refresh. It also
    // raises the gutter bit, which was not set before.
    EXPECT_EQ(Flushed(), kFull);
    EXPECT_EQ(window->GetPendingUpdates(), OVDocWindow::kPendingRowGutter) << "the gutter waits for its own performer";
}

TEST_F(PendingUpdatesTest, ManyStatusRequestsBetweenTwoPassesCostOneRefresh) {
    // Repeated requests only set bits that are already set, so 27 calls leave one refresh to do.
    // The second idle pass finds nothing left.
    for (int i = 0; i < 25; ++i) window->InvalidateStatusArea();
    window->OnRowStateChange();
    window->OnViewChange();
    log.told.clear();
    window->OnIdle(false);
    window->OnIdle(false);
    EXPECT_EQ(log.FullRefreshes(), 1);
}

TEST_F(PendingUpdatesTest, TheIdlePassRunsInFullOnlyWithoutAScript) {
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    window->UpdateViewsIfNeeded();
    // Two separate requests are set up, one in the coordinator and one in the window's bits,
    // because the passes below treat them differently.
    coordinator.RequestFullRefresh();
    window->InvalidateStatusArea();
    runtime->SetRunning(true);
    // With a script running, a full pass stops before either request is met.
    window->OnIdle(false);
    EXPECT_TRUE(coordinator.HasFullRefreshRequest()) << "no flush while a script runs";
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "a full pass ends early";
    // A busy pass settles the window's status bit even during the script, but leaves the
    // coordinator's request for a full pass.
    window->OnIdle(true);
    EXPECT_EQ(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "a busy pass flushes";
    EXPECT_TRUE(coordinator.HasFullRefreshRequest()) << "a busy pass does not flush";
    runtime->SetRunning(false);
    window->OnIdle(false);
    EXPECT_FALSE(coordinator.HasFullRefreshRequest());
}

TEST_F(PendingUpdatesTest, DataChangesOfOneKindOverManyRecordsAreOneNote) {
    // A note of records no view shows asks for nothing; a note of the many
    // records of one change, without a record, refreshes the whole window.
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    // Data changes are reported for the base table, so the layout's table alias is resolved to it.
    const Quarn::KTSerialKey<9> table =
        window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(window->GetLayout()->GetTableAliasKey());
    const std::vector<Quarn::KTSerialKey<9>> three{Quarn::KTSerialKey<9>(uint64_t{9001}),
                                                   Quarn::KTSerialKey<9>(uint64_t{9002}),
                                                   Quarn::KTSerialKey<9>(uint64_t{9003})};
    const std::vector<Quarn::KTSerialKey<9>> two(three.begin(), three.begin() + 2);
    const std::vector<Quarn::KTSerialKey<9>> one(three.begin(), three.begin() + 1);
    struct Case {
        uint32_t flags;
        const std::vector<Quarn::KTSerialKey<9>>* records;
        bool oneNote;
    };
    // Of these cases, those with 0x400 and more than one record ask for the whole window. A single
    // record with 0x400, or two records with 0x200, do not, since no view shows them.
    for (const Case& c : {Case{0x400, &three, true}, Case{0x400 | 0x3, &two, true}, Case{0x200, &two, false},
                          Case{0x400, &one, false}}) {
        (void)coordinator.Reset();
        window->OnDataChange(c.flags, table, *c.records);
        EXPECT_EQ(coordinator.HasFullRefreshRequest(), c.oneNote) << std::hex << c.flags;
    }
}

TEST_F(PendingUpdatesTest, RowCountChangesOfAnotherRowSetChangeNothing) {
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> other(new Quarn::DBRowSet(Quarn::KUnknown, Quarn::KUnknown));
    ScriptRuntime::SetDataViewerShown(true);
    // The counter is shared by the whole program, so only its change since this point is compared.
    const int refreshes = ScriptRuntime::GetDataViewerRefreshCount();
    window->OnRowCountChange(other.get());
    EXPECT_EQ(window->GetPendingUpdates(), 0u);
    EXPECT_EQ(ScriptRuntime::GetDataViewerRefreshCount(), refreshes);
    window->OnRowCountChange(window->GetRowSet());
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u);
    EXPECT_EQ(ScriptRuntime::GetDataViewerRefreshCount(), refreshes + 1);
    // The setting is static and would carry over into later tests.
    ScriptRuntime::SetDataViewerShown(false);
}

TEST_F(PendingUpdatesTest, RefreshWindowFlushesAtOnceAndRenderPassesBracketTheCounters) {
    log.told.clear();
    window->RefreshWindow(false, false, false);
    EXPECT_EQ(log.FullRefreshes(), 1);
    // The window was drawn at once: the pass that drew it took the engine's
    // request for a redraw.
    EXPECT_FALSE(window->HasRedrawFlag());

    // The qualified call runs only the engine's part, which asks for a redraw without drawing, so
    // the flag is still set when the render pass begins.
    window->Quarn::OVWindowModel::RefreshWindow(false, false, false);
    ASSERT_TRUE(window->HasRedrawFlag());

    ASSERT_TRUE(window->BeginRenderPass());
    EXPECT_EQ(window->GetUpdateSuspendCount(), 1);
    EXPECT_TRUE(window->IsViewUpdateSuspended()) << "drawing code cannot update the views again";
    // Ending the pass undoes the suspension and takes the redraw request with it. A pass that was
    // refused, as for the hidden window below, has nothing to end.
    window->EndRenderPass();
    EXPECT_EQ(window->GetUpdateSuspendCount(), 0);
    EXPECT_FALSE(window->HasRedrawFlag());

    window->HideWindow();
    EXPECT_FALSE(window->BeginRenderPass()) << "a hidden window is not drawn";
}

TEST_F(PendingUpdatesTest, AnotherWindowOpeningOrClosingRefreshesThisOnesStatusArea) {
    // The open window's status views are the log's; a second window of the
    // file opens and closes beside it, and this window's next pass refreshes.
    log.told.clear();
    auto* second = dynamic_cast<OVDocWindow*>(
        window->GetFileUser().GetSession().OpenWindow(window->GetFileUser(), nullptr, nullptr, nullptr, false, true,
                                                      Quarn::KUnknown, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "opening";
    // Flushing here also clears the bit, so the one found after closing can only come from the
    // closing.
    EXPECT_EQ(Flushed(), kFull);
    ASSERT_FALSE(second->CloseWindow().IsError());
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "closing";
    EXPECT_EQ(Flushed(), kFull);
    // Without a window opening or closing, nothing is refreshed.
    EXPECT_TRUE(Flushed().empty());
}
