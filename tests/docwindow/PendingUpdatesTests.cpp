#include "DocWindowFixture.h"

#include "app/WindowList.h"
#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "scripting/ScriptRuntime.h"

namespace {

using Refresh = DocWindowStatusModel::Refresh;

class PendingUpdatesTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        window->FlushPendingUpdates();
        window->ApplyPendingGutterRefresh();
        ASSERT_EQ(window->GetPendingUpdates(), 0u);
    }
    /// The refreshes one flush performed, in the order of their kinds.
    std::vector<Refresh> Flushed() {
        const DocWindowStatusModel& status = *window->GetStatusModel();
        int32_t before[Refresh::kRefreshKinds];
        for (int kind = 0; kind < Refresh::kRefreshKinds; ++kind)
            before[kind] = status.GetRefreshCount(Refresh(kind));
        window->FlushPendingUpdates();
        std::vector<Refresh> performed;
        for (int kind = 0; kind < Refresh::kRefreshKinds; ++kind)
            performed.insert(performed.end(), size_t(status.GetRefreshCount(Refresh(kind)) - before[kind]),
                             Refresh(kind));
        return performed;
    }
};

} // namespace

TEST_F(PendingUpdatesTest, EachFlushPerformsOneStatusRefreshInTheFixedOrder) {
    struct Case {
        uint32_t bits;
        std::vector<Refresh> first;
        uint32_t left;
    };
    const Case cases[] = {
        {OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingPartialStatusRefresh, {Refresh::kFull},
         OVDocWindow::kPendingPartialStatusRefresh},
        {OVDocWindow::kPendingFullStatusRefresh | OVDocWindow::kPendingRecordStateRefresh, {Refresh::kFull}, 0},
        {OVDocWindow::kPendingRecordStateRefresh | OVDocWindow::kPendingPartialStatusRefresh,
         {Refresh::kRecordState}, OVDocWindow::kPendingPartialStatusRefresh},
        {OVDocWindow::kPendingPartialStatusRefresh | OVDocWindow::kPendingFormattingBar,
         {Refresh::kSecondPartial, Refresh::kFormattingA, Refresh::kFormattingB}, 0},
        {OVDocWindow::kPendingTextRuler | OVDocWindow::kPendingWindowMoved | OVDocWindow::kPendingRowGutter, {},
         OVDocWindow::kPendingTextRuler | OVDocWindow::kPendingWindowMoved | OVDocWindow::kPendingRowGutter},
    };
    for (const Case& c : cases) {
        window->SetPendingUpdates(c.bits);
        EXPECT_EQ(Flushed(), c.first) << std::hex << c.bits;
        EXPECT_EQ(window->GetPendingUpdates(), c.left) << std::hex << c.bits;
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
    EXPECT_EQ(window->GetPendingUpdates(), OVDocWindow::kPendingDeferredStatusRefresh);
    runtime->SetPaused(false);
    EXPECT_EQ(Flushed(), std::vector<Refresh>{Refresh::kFull});
    EXPECT_EQ(window->GetPendingUpdates(), OVDocWindow::kPendingRowGutter) << "the gutter waits for its own performer";
}

TEST_F(PendingUpdatesTest, ManyStatusRequestsBetweenTwoPassesCostOneRefresh) {
    for (int i = 0; i < 25; ++i) window->InvalidateStatusArea();
    window->OnRowStateChange();
    window->OnViewChange();
    const int before = window->GetStatusModel()->GetFullRefreshCount();
    window->OnIdle(false);
    window->OnIdle(false);
    EXPECT_EQ(window->GetStatusModel()->GetFullRefreshCount(), before + 1);
}

TEST_F(PendingUpdatesTest, TheIdlePassRunsInFullOnlyWithoutAScript) {
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    const int flushes = coordinator.GetFlushCount();
    window->InvalidateStatusArea();
    runtime->SetRunning(true);
    window->OnIdle(false);
    EXPECT_EQ(coordinator.GetFlushCount(), flushes);
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "a full pass ends early";
    window->OnIdle(true);
    EXPECT_EQ(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << "a busy pass flushes";
    EXPECT_EQ(coordinator.GetFlushCount(), flushes);
    runtime->SetRunning(false);
    window->OnIdle(false);
    EXPECT_EQ(coordinator.GetFlushCount(), flushes + 1);
}

TEST_F(PendingUpdatesTest, DataChangesOfOneKindOverManyRecordsAreOneNote) {
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    const std::vector<Quarn::KTSerialKey<9>> three{Quarn::KTSerialKey<9>(uint64_t{1}), Quarn::KTSerialKey<9>(uint64_t{2}),
                                                   Quarn::KTSerialKey<9>(uint64_t{3})};
    const std::vector<Quarn::KTSerialKey<9>> two(three.begin(), three.begin() + 2);
    struct Case {
        uint32_t flags;
        const std::vector<Quarn::KTSerialKey<9>>* records;
        int notes;
    };
    for (const Case& c : {Case{0x400, &three, 1}, Case{0x400 | 0x3, &two, 1}, Case{0x200, &two, 2}, Case{0x400, &two, 1}}) {
        const int before = coordinator.GetNotedDataChangeCount();
        window->OnDataChange(c.flags, Quarn::KUnknown, *c.records);
        EXPECT_EQ(coordinator.GetNotedDataChangeCount() - before, c.notes) << std::hex << c.flags;
    }
    const std::vector<Quarn::KTSerialKey<9>> one(three.begin(), three.begin() + 1);
    const int before = coordinator.GetNotedDataChangeCount();
    window->OnDataChange(0x400, Quarn::KUnknown, one);
    EXPECT_EQ(coordinator.GetNotedDataChangeCount() - before, 1);
}

TEST_F(PendingUpdatesTest, RowCountChangesOfAnotherRowSetChangeNothing) {
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> other(new Quarn::DBRowSet(Quarn::KUnknown, Quarn::KUnknown));
    ScriptRuntime::SetDataViewerShown(true);
    const int refreshes = ScriptRuntime::GetDataViewerRefreshCount();
    window->OnRowCountChange(other.get());
    EXPECT_EQ(window->GetPendingUpdates(), 0u);
    EXPECT_EQ(ScriptRuntime::GetDataViewerRefreshCount(), refreshes);
    window->OnRowCountChange(window->GetRowSet());
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u);
    EXPECT_EQ(ScriptRuntime::GetDataViewerRefreshCount(), refreshes + 1);
    ScriptRuntime::SetDataViewerShown(false);
}

TEST_F(PendingUpdatesTest, RefreshWindowFlushesAtOnceAndRenderPassesBracketTheCounters) {
    const int before = window->GetStatusModel()->GetFullRefreshCount();
    window->RefreshWindow(false, false, false);
    EXPECT_EQ(window->GetStatusModel()->GetFullRefreshCount(), before + 1);
    // The window was drawn at once: the pass that drew it took the engine's
    // request for a redraw.
    EXPECT_FALSE(window->HasRedrawFlag());

    window->Quarn::OVWindowModel::RefreshWindow(false, false, false);
    ASSERT_TRUE(window->HasRedrawFlag());

    ASSERT_TRUE(window->BeginRenderPass());
    EXPECT_EQ(window->GetUpdateSuspendCount(), 1);
    EXPECT_TRUE(window->IsViewUpdateSuspended()) << "drawing code cannot update the views again";
    window->EndRenderPass();
    EXPECT_EQ(window->GetUpdateSuspendCount(), 0);
    EXPECT_FALSE(window->HasRedrawFlag());

    window->HideWindow();
    EXPECT_FALSE(window->BeginRenderPass()) << "a hidden window is not drawn";
}
