/*
 * Checks which numbered messages the render proxy manager gives to the views of an object or a
 * record, in what order, and whether at once or at the next pump. The fixture hangs listening
 * views in one root, registers a proxy for each with one manager and lets them all write to one
 * log. A test calls a manager operation, reads the log, usually calls
 * Viewkit::DeliverPostedMessages and reads the log again. The message switch and the script
 * runtime are global, so TearDown puts them back for the next test.
 */
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Manager = LayoutObjectRenderProxyManager;

Quarn::KTSerialKey<9> Key(uint64_t value) {
    return Quarn::KTSerialKey<9>(value);
}

/// What reached the views, in order: (view id, message).
using Heard = std::vector<std::pair<uint64_t, uint64_t>>;

// Holds the log by reference, so the log must outlive the view. In the fixture it does: TearDown
// releases the root before the members are destroyed.
class ListeningView : public LayoutObjectView {
public:
    ListeningView(uint64_t object, uint64_t record, Heard& heard)
        : LayoutObjectView(Key(object), Key(record)), mHeard(heard) {}
    void OnMessage(void*, uint64_t message, int64_t, bool) override {
        // Logged before the hook runs, so the message that set off a hook stands in the log ahead
        // of whatever the hook causes.
        mHeard.push_back({ID(), message});
        if (onMessage) onMessage(message);
    }
    std::function<void(uint64_t)> onMessage;

private:
    Heard& mHeard;
};

class RenderProxyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new CVComposite;
        root->SetIsWindowRoot(true);
    }
    void TearDown() override {
        // The order matters. Messages are enabled and the pending ones delivered while the views
        // still exist, so none is left for the next test. The runtime pointer is cleared first,
        // because it may point at a local of the test body that is gone by now. The root is
        // released and the released views are flushed last but still here, since the proxies refer
        // to the manager, a member destroyed only after TearDown.
        IView::SetMessagesEnabled(true);
        SetScriptRuntime(nullptr);
        Viewkit::DeliverPostedMessages();
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
    }
    /// A view in the window's tree with its proxy registered.
    ListeningView* AddView(uint64_t object, uint64_t record) {
        auto* view = new ListeningView(object, record, heard);
        root->AddChild(view);
        // Gives up the creator's reference, which leaves the root as the holder. The pointer
        // returned is borrowed and good only while the view stays in the tree.
        view->Release();
        auto* proxy = new LayoutObjectRenderProxy(manager, nullptr, *view);
        view->SetRenderProxy(proxy);
        manager.RegisterProxy(proxy);
        return view;
    }
    std::vector<uint64_t> MessagesOf(const IView* view) const {
        std::vector<uint64_t> out;
        for (auto [id, message] : heard)
            if (id == view->ID()) out.push_back(message);
        return out;
    }

    // An owned reference, made in SetUp and released in TearDown.
    CVComposite* root{nullptr};
    ProLayoutObjectRenderProxyManager manager;
    Heard heard;
};

// Runs one operation after another on the same two views and compares the full list of messages,
// so a missing, extra or reordered message fails.
TEST_F(RenderProxyManagerTest, EachOperationDeliversItsMessagesSentOrPosted) {
    ListeningView* view = AddView(1, 7);
    AddView(2, 8); // another object and record: only the "all" operations reach it
    const Quarn::KTSerialKey<9> object = Key(1), record = Key(7);
    struct Case {
        const char* name;
        std::function<void()> operation;
        std::vector<uint64_t> messages;
        bool posted;
    };
    // The flags of an operation show in its list: RefreshRecordData with true, false ends in
    // 10012, while the next test passes false, false and gets the same list without it.
    // RestyleObject sends the same three messages either way, and its flag decides whether they
    // wait for the pump.
    const Case cases[] = {
        {"InvalidateObjectAppearance",
         [&] { manager.InvalidateObjectAppearance(object); },
         {10001, 10006},
         true},
        {"RedrawObjectViews", [&] { manager.RedrawObjectViews(object); }, {10001, 10006}, true},
        {"RefreshObjectData", [&] { manager.RefreshObjectData(object); }, {10002, 10019, 10003}, true},
        {"RefreshSubtree", [&] { manager.RefreshSubtree(view); }, {10002, 10019, 10003}, true},
        {"RefreshSubtreeAndResetScroll",
         [&] { manager.RefreshSubtreeAndResetScroll(view); },
         {10002, 10019, 10003, 10008},
         true},
        {"PostSubtreeBoundsChanged", [&] { manager.PostSubtreeBoundsChanged(view); }, {10004}, true},
        {"RedisplayObjectForRecord",
         [&] { manager.RedisplayObjectForRecord(object, record); },
         {10001},
         true},
        {"RefreshRecordViews", [&] { manager.RefreshRecordViews(record); }, {10012, 10001}, true},
        {"ResetRecordPortalScrolling",
         [&] { manager.ResetRecordPortalScrolling(record); },
         {10002, 10010},
         true},
        {"RefreshRecordData",
         [&] { manager.RefreshRecordData(record, true, false); },
         {10002, 10019, 10003, 10012},
         true},
        {"PostObjectBoundsChanged", [&] { manager.PostObjectBoundsChanged(object); }, {10004}, true},
        {"RefreshObjectVisibilityInRow",
         [&] { manager.RefreshObjectVisibilityInRow(object, record, nullptr); },
         {10019},
         true},
        {"RefreshObjectContentsInRow",
         [&] { manager.RefreshObjectContentsInRow(object, record, nullptr); },
         {10019, 10018},
         true},
        {"RefreshObjectContentsInRepetition",
         [&] { manager.RefreshObjectContentsInRepetition(object, 1); },
         {10019, 10018},
         true},
        {"RestyleObjectForRecord",
         [&] { manager.RestyleObjectForRecord(object, record); },
         {10016, 10000, 10001},
         true},
        {"RestyleObject later", [&] { manager.RestyleObject(object, false); }, {10016, 10000, 10001}, true},
        {"RestyleObject at once", [&] { manager.RestyleObject(object, true); }, {10016, 10000, 10001}, false},
        {"NotifyObjectBoundsChanged", [&] { manager.NotifyObjectBoundsChanged(object); }, {10004}, false},
        {"RevealActivePortalRow", [&] { manager.RevealActivePortalRow(object, record); }, {10011}, false},
        {"SendMessageToObjectProxies",
         [&] { manager.SendMessageToObjectProxies(object, 10008); },
         {10008},
         false},
        {"PostMessageToObjectProxies",
         [&] { manager.PostMessageToObjectProxies(object, 10004); },
         {10004},
         true},
        {"RedisplayAll", [&] { manager.RedisplayAll(); }, {10001}, true},
        {"RefreshAllViewStates", [&] { manager.RefreshAllViewStates(); }, {10016, 10015}, true},
        {"ResetAllPortalScrolling", [&] { manager.ResetAllPortalScrolling(); }, {10010}, true},
        {"RefreshAllObjectData", [&] { manager.RefreshAllObjectData(); }, {10002, 10019, 10003}, true},
    };
    for (const Case& c : cases) {
        // The log is shared by all cases, so the messages of the one before must go first.
        heard.clear();
        c.operation();
        // A posted operation must have delivered nothing yet, a sent one everything.
        EXPECT_EQ(MessagesOf(view), c.posted ? std::vector<uint64_t>{} : c.messages)
            << c.name << " before the pump";
        Viewkit::DeliverPostedMessages();
        // For the sent operations this also shows that the pump does not deliver their messages a
        // second time.
        EXPECT_EQ(MessagesOf(view), c.messages) << c.name;
    }
}

// The three views differ from each other in object, record or both, so each filter has something
// to leave out. The first call needs object 1 and record 7 and reaches one view; the second needs
// record 7 alone and reaches two.
TEST_F(RenderProxyManagerTest, OperationsOfOneRecordOrObjectLeaveTheOthersAlone) {
    ListeningView* mine = AddView(1, 7);
    ListeningView* otherRecord = AddView(1, 8);
    ListeningView* otherObject = AddView(2, 7);
    manager.RedisplayObjectForRecord(Key(1), Key(7));
    manager.RefreshRecordData(Key(7), false, false);
    Viewkit::DeliverPostedMessages();
    // 10001 comes first because posted messages arrive in the order of the calls that posted them.
    EXPECT_EQ(MessagesOf(mine), (std::vector<uint64_t>{10001, 10002, 10019, 10003}));
    EXPECT_TRUE(MessagesOf(otherRecord).empty());
    EXPECT_EQ(MessagesOf(otherObject), (std::vector<uint64_t>{10002, 10019, 10003}));
    EXPECT_EQ(manager.FindViewIDOfObject(Key(1), Key(8)), otherRecord->ID());
    EXPECT_EQ(manager.FindViewIDOfObject(Key(3), Key(8)), Manager::kNullViewID);
}

TEST_F(RenderProxyManagerTest, SuppressedMessagesAreDroppedUnlessForced) {
    ListeningView* view = AddView(1, 7);
    IView::SetMessagesEnabled(false);
    // Dropped when posted, not held back: if these three were kept, the last pump of the test
    // would deliver six messages instead of three.
    manager.RefreshObjectData(Key(1));
    Viewkit::DeliverPostedMessages();
    EXPECT_TRUE(MessagesOf(view).empty());

    manager.SetForceMessages(true);
    manager.RefreshObjectData(Key(1));
    // Forcing ends before the pump, so it counts at the moment of posting; the messages are
    // enabled again by the time they are delivered.
    manager.SetForceMessages(false);
    IView::SetMessagesEnabled(true);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(MessagesOf(view), (std::vector<uint64_t>{10002, 10019, 10003}));
}

TEST_F(RenderProxyManagerTest, QueuedViewsHearTheirUpdateOnceAtOnce) {
    ListeningView* view = AddView(1, 7);
    manager.QueueViewForUpdate(view->ID());
    // The same view queued twice gets one 10005, and the second send finds the queue empty. No
    // pump runs here, so the update is sent and not posted.
    manager.QueueViewForUpdate(view->ID());
    manager.SendQueuedViewUpdates();
    manager.SendQueuedViewUpdates();
    EXPECT_EQ(MessagesOf(view), (std::vector<uint64_t>{10005}));
}

TEST_F(RenderProxyManagerTest, AFrozenWindowHearsAtOnceWhatOtherwiseWaitsForThePump) {
    ListeningView* view = AddView(1, 7);
    ScriptRuntime runtime(nullptr);
    // The runtime is a local of the test; TearDown takes the pointer back after it is gone.
    SetScriptRuntime(&runtime);
    struct Case {
        bool running;
        bool frozen;
        bool atOnce;
    };
    // Both conditions are needed: a script that runs without a frozen window, or a frozen window
    // without a running script, still waits for the pump.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        runtime.SetRunning(c.running);
        runtime.SetWindowFrozen(c.frozen);
        heard.clear();
        manager.RedisplayAll();
        manager.RedisplayAll();
        // Two equal calls give two messages; repeats are not merged.
        EXPECT_EQ(MessagesOf(view).size(), c.atOnce ? 2u : 0u) << c.running << c.frozen;
        Viewkit::DeliverPostedMessages();
        EXPECT_EQ(MessagesOf(view), (std::vector<uint64_t>{10001, 10001}))
            << "posted messages are replayed in order";
    }
}

TEST_F(RenderProxyManagerTest, PortalFollowUpsReachOnlyMarkedProxiesAndClearTheirMarks) {
    ListeningView* marked = AddView(1, 7);
    ListeningView* unmarked = AddView(1, 8);
    // Marks this one proxy, which is enough for the manager to report pending updates. The flush
    // sends 10007 to it at once and clears both the mark and the pending state.
    marked->GetRenderProxy()->RequestPortalFollowUp();
    EXPECT_TRUE(manager.HasPendingPortalUpdates());
    manager.FlushPendingPortalUpdates();
    EXPECT_EQ(MessagesOf(marked), (std::vector<uint64_t>{10007}));
    EXPECT_TRUE(MessagesOf(unmarked).empty());
    EXPECT_FALSE(manager.HasPendingPortalUpdates());
    EXPECT_FALSE(marked->GetRenderProxy()->GetPortalFollowUp());
}

TEST_F(RenderProxyManagerTest, UnregisteringTheLastProxyDropsTheObjectsEntry) {
    ListeningView* view = AddView(1, 7);
    LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
    manager.UnregisterProxy(proxy);
    EXPECT_FALSE(manager.HasProxiesOfObject(Key(1)));
    auto* again = new LayoutObjectRenderProxy(manager, nullptr, *view);
    view->SetRenderProxy(again);
    // Registering after the object's entry is gone must build the entry anew.
    manager.RegisterProxy(again);
    EXPECT_TRUE(manager.HasProxiesOfObject(Key(1)));
}

// A view that leaves at a message is released by the next flush, and its
// destructor unregisters its proxy while the walk that delivered the message
// still has later proxies of the same copy to visit.
TEST_F(RenderProxyManagerTest, AWalkSurvivesProxiesRemovedAndReleasedDuringIt) {
    ScriptRuntime runtime(nullptr);
    runtime.SetRunning(true);
    runtime.SetWindowFrozen(true); // delivered at once, inside the walk
    SetScriptRuntime(&runtime);
    ListeningView* first = AddView(1, 7);
    ListeningView* second = AddView(1, 7);
    ListeningView* third = AddView(1, 7);
    // Runs inside the manager's walk over the three proxies of object 1 and record 7, and removes
    // the two that the walk has yet to reach.
    first->onMessage = [&](uint64_t message) {
        if (message != Manager::kStayCheckMessage) return;
        for (ListeningView* leaving : {second, third}) {
            manager.UnregisterProxy(leaving->GetRenderProxy());
            leaving->SetRenderProxy(nullptr);
            // After AddView the parent holds the view's reference, so removing it would destroy
            // the view in the middle of this loop. The extra reference keeps it until
            // AutoReleaseView hands it to the flush below.
            Viewkit::RetainView(leaving);
            leaving->RemoveFromParent();
            Viewkit::AutoReleaseView(leaving);
        }
        // Destroys both views here, while the walk is still on the stack.
        Viewkit::ForceFlushAutoReleasedViews();
    };
    manager.RestyleObjectForRecord(Key(1), Key(7));
    // The remaining view gets all three messages, so the walk went on after the removal.
    EXPECT_EQ(MessagesOf(first), (std::vector<uint64_t>{10016, 10000, 10001}));
    EXPECT_EQ(manager.CollectViewIDsOfObject(Key(1), Key(7)), std::vector<uint64_t>{first->ID()});
}

} // namespace
