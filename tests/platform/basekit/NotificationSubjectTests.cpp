/*
 * Checks how a subject delivers messages to its observers, at once through Notify and later
 * through the queue that ProcessDelayedNotifications empties. An observer's callback may remove or
 * destroy observers, destroy subjects or queue more messages while delivery is still running, and
 * each test then compares what the Recorders stored. The queue is static, so the fixture insists
 * that it is empty before a test and drains it afterwards.
 */
#include "basekit/NotificationSubject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Quarn;

namespace {

// Records what it is told and runs an optional action while being told.
class Recorder : public NotificationObserver {
public:
    void HandleNotification(NotificationSubject&, int32_t message, const void*) override {
        // Stored before the action runs, so the message is on record even when the action destroys
        // the subject that sent it.
        messages.push_back(message);
        if (onNotify) onNotify();
    }

    std::vector<int32_t> messages;
    std::function<void()> onNotify;
};

// Delayed messages live in one process-wide queue; no test may leave any behind.
class NotificationSubjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(NotificationSubject::GetDelayedCount(), 0u); }
    void TearDown() override {
        // One pass may not be enough, since a message queued during delivery waits for the next
        // pass.
        while (NotificationSubject::GetDelayedCount() > 0)
            NotificationSubject::ProcessDelayedNotifications();
    }
};

} // namespace

TEST_F(NotificationSubjectTest, ObserverRemovedOrDestroyedDuringNotificationIsNotCalled) {
    NotificationSubject subject;
    Recorder first, removed;
    auto destroyed = std::make_unique<Recorder>();
    subject.AddObserver(first);
    subject.AddObserver(removed);
    subject.AddObserver(*destroyed);
    // The observer added first is told first, so both others are gone before their turn. The count
    // falls from 3 to 1: once through RemoveObserver, once through the observer's own destruction.
    first.onNotify = [&] {
        subject.RemoveObserver(removed);
        destroyed.reset();
    };
    subject.Notify(7);
    EXPECT_EQ(first.messages, std::vector<int32_t>{7});
    EXPECT_TRUE(removed.messages.empty());
    EXPECT_EQ(subject.GetObserverCount(), 1u);
}

TEST_F(NotificationSubjectTest, SubjectDestroyedByAnObserverStopsTheNotification) {
    auto subject = std::make_unique<NotificationSubject>();
    Recorder killer, later;
    subject->AddObserver(killer);
    subject->AddObserver(later);
    // Notify is still running on the subject when this destroys it, so after the callback returns
    // it must not touch the subject or its list again.
    killer.onNotify = [&] { subject.reset(); };
    subject->Notify(1);
    EXPECT_EQ(killer.messages.size(), 1u);
    EXPECT_TRUE(later.messages.empty());
}

TEST_F(NotificationSubjectTest, DelayedMessagesCoalesceAndArriveInOrder) {
    NotificationSubject subject;
    Recorder r;
    subject.AddObserver(r);
    subject.NotifyDelayed(1);
    subject.NotifyDelayed(2);
    // Message 1 is still waiting, so this adds no entry and does not move it behind 2.
    subject.NotifyDelayed(1);
    EXPECT_EQ(NotificationSubject::GetDelayedCount(), 2u);
    EXPECT_TRUE(r.messages.empty());
    NotificationSubject::ProcessDelayedNotifications();
    EXPECT_EQ(r.messages, (std::vector<int32_t>{1, 2}));
}

TEST_F(NotificationSubjectTest, DestroyedSubjectNeverDeliversQueuedMessage) {
    Recorder r;
    {
        NotificationSubject subject;
        subject.AddObserver(r);
        subject.NotifyDelayed(3);
    }
    EXPECT_EQ(NotificationSubject::GetDelayedCount(), 0u);
    NotificationSubject::ProcessDelayedNotifications();
    EXPECT_TRUE(r.messages.empty());
}

TEST_F(NotificationSubjectTest, MessagesQueuedDuringDeliveryWaitForNextDelivery) {
    NotificationSubject first, third;
    auto second = std::make_unique<NotificationSubject>();
    Recorder r;
    first.AddObserver(r);
    third.AddObserver(r);
    // While the first message is delivered, one queued subject goes away and a new
    // message comes in: the new one still waits for the next delivery point.
    bool once = true;
    // The callback runs again for message 30; the flag keeps it from queuing 30 once more.
    r.onNotify = [&] {
        if (!std::exchange(once, false)) return;
        second.reset();
        third.NotifyDelayed(30);
    };
    first.NotifyDelayed(10);
    second->NotifyDelayed(20);
    // The pass starts with 10 and 20 queued. Delivering 10 removes 20 and adds 30, so a pass that
    // only counted off two entries would deliver 30 too early.
    NotificationSubject::ProcessDelayedNotifications();
    EXPECT_EQ(r.messages, std::vector<int32_t>{10});
    NotificationSubject::ProcessDelayedNotifications();
    EXPECT_EQ(r.messages, (std::vector<int32_t>{10, 30}));
}

TEST_F(NotificationSubjectTest, CopiedObserverStartsUnattached) {
    Recorder original;
    auto subject = std::make_unique<NotificationSubject>();
    subject->AddObserver(original);
    {
        Recorder copy(original);
        EXPECT_EQ(subject->GetObserverCount(), 1u);
        subject.reset();
    } // the copy must not reach for the subject that is gone
    Recorder assigned;
    NotificationSubject other;
    other.AddObserver(assigned);
    assigned = original;
    other.Notify(4);
    EXPECT_EQ(assigned.messages, std::vector<int32_t>{4}) << "assignment keeps the target's own subjects";
}
