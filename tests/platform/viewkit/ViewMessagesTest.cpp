/*
 * Checks how the view toolkit delivers posted messages, timers, hooked events and mouse events, by
 * having small views write what reaches them into one shared log. Nothing queued arrives by
 * itself: a test moves the clock by hand and then calls a Deliver function, so the order in the
 * log is exact. The fixture empties the log before each test. It leaves new views to the
 * autorelease pool, so a flush in mid-test destroys those that nothing else holds.
 */
#include "viewkit/BaseView.h"
#include "viewkit/IEventPriorityView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything that reaches any of these views, in order, as "<name>:<what>".
std::vector<std::string> sLog;

class LoggingView : public BaseView {
public:
    explicit LoggingView(std::string name) : mName(std::move(name)) {}

    void OnMessage(void*, uint64_t message, int64_t argument, bool) override {
        // The sender and the flag are left out of the entry: message 1 with argument 10 to view
        // "a" reads "a:msg1/10".
        sLog.push_back(mName + ":msg" + std::to_string(message) + "/" + std::to_string(argument));
    }
    void OnTimer(ViewTimerID) override {
        // The flag is asked for inside the callback, so a timer run without it spoils the entry
        // and fails the log comparison.
        sLog.push_back(mName + ":timer" + (Viewkit::HandlingTimer() ? "" : " (not flagged)"));
    }
    bool OnHookedEvent(const ViewEvent& event) override {
        sLog.push_back(mName + ":hook");
        hookedTarget = event.target;
        // True consumes the event. This compares the whole value and is no bit test, so kConsume
        // joined with another modifier would let the event pass.
        return event.modifiers == kConsume;
    }
    bool OnMouseDown(const ViewEvent& event) override {
        // The location is in this view's own coordinates, and the casts cut off fractions.
        sLog.push_back(mName + ":down " + std::to_string(int(event.location.x)) + "," +
                       std::to_string(int(event.location.y)));
        return handles;
    }

    static constexpr uint64_t kConsume = 0x80;
    // False declines the event, which then climbs to the parent.
    bool handles{true};
    ViewID hookedTarget{0};

private:
    std::string mName;
};

class ViewMessages : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        sLog.clear();
    }
    void TearDown() override {
        // The views go first, so that messages still queued for them find no receiver when the
        // queue is emptied next.
        Viewkit::ForceFlushAutoReleasedViews();
        Viewkit::DeliverPostedMessages();
        // The switch is static and outlives the test, so one that ended with messages disabled
        // would silence the next.
        IView::SetMessagesEnabled(true);
        Testing::ResetAll();
    }

    LoggingView* Make(const std::string& name, Quarn::CoordRect frame = {0, 0, 100, 100}) {
        auto* view = new LoggingView(name);
        // The pointer is good only until the next flush, unless the test retains the view or gives
        // it a parent.
        Viewkit::AutoReleaseView(view);
        view->SetFrame(frame);
        return view;
    }
};

using Testing::Clock;
using Log = std::vector<std::string>;

TEST_F(ViewMessages, PostedMessagesArriveInOrderAndSkipAReleasedView) {
    LoggingView* a = Make("a");
    // Only the ID of b is kept, because the view itself will be gone when it is used.
    const ViewID b = Make("b")->ID();
    Viewkit::RetainView(a);
    IView::PostMessage(a->ID(), nullptr, 1, 10);
    IView::PostMessage(b, nullptr, 2, 20);
    IView::PostMessage(a->ID(), nullptr, 3, 30);
    EXPECT_TRUE(sLog.empty());

    Viewkit::ForceFlushAutoReleasedViews(); // b dies with its message queued
    // Three were posted, but the one for the dead view is dropped: it is neither counted here nor
    // left in the queue.
    EXPECT_EQ(Viewkit::DeliverPostedMessages(), 2u);
    EXPECT_EQ(sLog, (Log{"a:msg1/10", "a:msg3/30"}));
    EXPECT_EQ(Viewkit::GetPostedMessageCount(), 0u);

    // A send runs OnMessage before it returns, with no delivery call, and its result tells whether
    // a view received it.
    EXPECT_TRUE(IView::SendMessage(a->ID(), nullptr, 4, 40));
    EXPECT_FALSE(IView::SendMessage(b, nullptr, 5, 50));
    EXPECT_EQ(sLog.back(), "a:msg4/40");
    a->Release();
}

TEST_F(ViewMessages, DelayedMessagesWaitForTheClock) {
    LoggingView* a = Make("a");
    IView::PostMessage(a->ID(), nullptr, 1, 0, 0.5);
    IView::PostMessage(a->ID(), nullptr, 2, 0);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(sLog, (Log{"a:msg2/0"}));

    int64_t due = 0;
    ASSERT_TRUE(Viewkit::GetNextDueTime(due));
    // Delays are given in seconds and the clock counts milliseconds, so 0.5 becomes 500.
    EXPECT_EQ(due, Clock::kStartMs + 500);
    // The due time itself counts as due: at 499 the message still waits, at 500 it is delivered.
    Clock::Advance(499);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(sLog.size(), 1u);
    Clock::Advance(1);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(sLog, (Log{"a:msg2/0", "a:msg1/0"}));
}

TEST_F(ViewMessages, DisabledMessagesWaitAndSendsDoNotRun) {
    LoggingView* a = Make("a");
    IView::SetMessagesEnabled(false);
    IView::PostMessage(a->ID(), nullptr, 1, 0);
    // A send refused while messages are disabled is lost, whereas the post is kept: after
    // enabling, only message 1 appears.
    EXPECT_FALSE(IView::SendMessage(a->ID(), nullptr, 2, 0));
    EXPECT_EQ(Viewkit::DeliverPostedMessages(), 0u);
    IView::SetMessagesEnabled(true);
    EXPECT_EQ(Viewkit::DeliverPostedMessages(), 1u);
    EXPECT_EQ(sLog, (Log{"a:msg1/0"}));
}

TEST_F(ViewMessages, TimersFireOnTheClockUntilReleased) {
    LoggingView* a = Make("a");
    LoggingView* b = Make("b");
    const ViewTimerID fast = a->AcquireTimer(0.1);
    b->AcquireTimer(0.25);
    EXPECT_FALSE(Viewkit::HandlingTimer());

    EXPECT_EQ(Viewkit::DeliverDueTimers(), 0u);
    Clock::Advance(100);
    EXPECT_EQ(Viewkit::DeliverDueTimers(), 1u);
    Clock::Advance(150);
    // Both due; a's second tick (at 200) came first. Missed ticks are not made up.
    EXPECT_EQ(Viewkit::DeliverDueTimers(), 2u);
    EXPECT_EQ(sLog, (Log{"a:timer", "a:timer", "b:timer"}));

    // This must come before the flush, which destroys a as well, since nothing retains it.
    a->ReleaseTimer(fast);
    Viewkit::ForceFlushAutoReleasedViews(); // b and its timer go
    Clock::Advance(1000);
    EXPECT_EQ(Viewkit::DeliverDueTimers(), 0u);
    int64_t due = 0;
    EXPECT_FALSE(Viewkit::GetNextDueTime(due));
}

TEST_F(ViewMessages, AHookSeesTheEventFirstAndMayConsumeIt) {
    LoggingView* root = Make("root");
    LoggingView* target = Make("target", {10, 20, 30, 30});
    root->AddChild(target);
    LoggingView* hook = Make("hook");
    // The hook is not in the root's tree; it sees the event through the chain alone.
    hook->PushOntoEventHookChain();

    ViewEvent down{.kind = ViewEvent::Kind::MouseDown, .location = {15, 25}};
    EXPECT_TRUE(Viewkit::DispatchMouseEvent(root, down));
    EXPECT_EQ(sLog, (Log{"hook:hook", "target:down 5,5"}));
    EXPECT_EQ(hook->hookedTarget, target->ID()) << "the hook learns where the event goes";

    sLog.clear();
    down.modifiers = LoggingView::kConsume;
    // Consuming counts as handling, so the result is true although the target never saw the event.
    EXPECT_TRUE(Viewkit::DispatchMouseEvent(root, down));
    EXPECT_EQ(sLog, (Log{"hook:hook"}));

    // Unhandled, the event climbs to the parent in the parent's coordinates.
    sLog.clear();
    hook->RemoveFromEventHookChain();
    down.modifiers = 0;
    target->handles = false;
    Viewkit::DispatchMouseEvent(root, down);
    EXPECT_EQ(sLog, (Log{"target:down 5,5", "root:down 15,25"}));
}

TEST_F(ViewMessages, CaptureTakesMouseEventsWhereverTheyFall) {
    LoggingView* root = Make("root");
    LoggingView* target = Make("target", {10, 20, 30, 30});
    root->AddChild(target);
    target->SetMouseCapture();
    Viewkit::DispatchMouseEvent(root, {.kind = ViewEvent::Kind::MouseDown, .location = {90, 90}});
    // The point is outside the target's frame (x 10..40, y 20..50) but is still converted to its
    // coordinates: 90 - 10 = 80 and 90 - 20 = 70.
    EXPECT_EQ(sLog, (Log{"target:down 80,70"}));

    target->ReleaseMouseCapture();
    EXPECT_EQ(IView::GetMouseCaptureView(), nullptr);
    Viewkit::DispatchMouseEvent(root, {.kind = ViewEvent::Kind::MouseDown, .location = {90, 90}});
    EXPECT_EQ(sLog.back(), "root:down 90,90");
}

} // namespace

namespace {

// Claims the events whose point (its own coordinates) lies left of `claimsLeftOf`.
class PriorityView : public BaseView, public IEventPriorityView {
public:
    bool HasEventPriority(const ViewEvent*, Quarn::CoordPoint point) override {
        // The comparison is strict: a point exactly at the limit is not claimed.
        return point.x < claimsLeftOf;
    }
    double claimsLeftOf{0};
};

} // namespace

TEST_F(ViewMessages, EventPriorityGoesToTheNearestViewOnTheTargetsWayUpThatClaimsIt) {
    auto* root = new BaseView;
    auto* outer = new PriorityView;
    auto* inner = new PriorityView;
    auto* leaf = new BaseView;
    // The casts give the list a single element type, without which the loop would not compile.
    for (IView* view : {static_cast<IView*>(root), static_cast<IView*>(outer), static_cast<IView*>(inner),
                        static_cast<IView*>(leaf)})
        Viewkit::AutoReleaseView(view);
    root->SetFrame({0, 0, 200, 200});
    outer->SetFrame({10, 10, 150, 150});
    inner->SetFrame({20, 20, 100, 100});
    leaf->SetFrame({5, 5, 50, 50});
    root->AddChild(outer);
    outer->AddChild(inner);
    inner->AddChild(leaf);
    // A point at 10 in the leaf lies at 15 in the inner view and 35 in the outer one.
    const ViewEvent down{.kind = ViewEvent::Kind::MouseDown, .location = {10, 10}};
    struct Case {
        double innerClaims, outerClaims;
        IView* receiver;
    };
    // The point's x is 15 in the inner view and 35 in the outer. With 0/40 only the outer claims
    // (35 < 40); with 20/40 both would; with 15/35 neither does, since both points lie exactly on
    // the limit.
    const Case cases[] = {
        {0, 0, leaf}, // nobody claims: the target keeps it
        {0, 40, outer},
        {20, 40, inner}, // the nearer claim wins
        {15, 35, leaf},  // each judges the point in its own coordinates
    };
    for (const Case& c : cases) {
        inner->claimsLeftOf = c.innerClaims;
        outer->claimsLeftOf = c.outerClaims;
        EXPECT_EQ(Viewkit::FindEventPriorityView(leaf, down), c.receiver)
            << c.innerClaims << "/" << c.outerClaims;
    }
}
