/*
 * Checks that the default task handler and the count of open tasks belong to a thread. Thread and
 * TaskHandler reach the same setting: what SetDefaultTaskHandler installs is what GetCurrent
 * returns, and clearing it through SetDefault shows in the Thread object. A second thread then
 * runs with its own handler and a count that starts at 0.
 */
#include "basekit/Task.h"
#include "basekit/Thread.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

class CountingHandler : public TaskHandler {
public:
    void BeginTask(Task&, const unistring*) override { ++begun; }

    int begun{0};
};

class ThreadTest : public ::testing::Test {
protected:
    // The handlers are locals of the tests, so the thread must not keep pointing to one after its
    // test ends.
    void TearDown() override { Thread::CurrentThread()->SetDefaultTaskHandler(nullptr); }
};

} // namespace

TEST_F(ThreadTest, DefaultTaskHandlerIsTheOneTasksReportTo) {
    Thread* current = Thread::CurrentThread();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Thread::CurrentThread(), current) << "one object per thread";
    EXPECT_EQ(current->GetDefaultTaskHandler(), nullptr);
    EXPECT_NE(TaskHandler::GetCurrent(), nullptr) << "tasks still have the built-in handler";

    CountingHandler handler;
    current->SetDefaultTaskHandler(&handler);
    EXPECT_EQ(TaskHandler::GetCurrent(), &handler);
    {
        Task task(1);
        EXPECT_EQ(handler.begun, 1);
        EXPECT_EQ(current->GetDefaultTaskHandler()->GetTaskCount(), 1);
    }
    EXPECT_EQ(handler.GetTaskCount(), 0);

    TaskHandler::SetDefault(nullptr);
    EXPECT_EQ(current->GetDefaultTaskHandler(), nullptr) << "one notion of the thread's handler";
}

TEST_F(ThreadTest, EachThreadHasItsOwnHandlerAndTaskCount) {
    CountingHandler mainHandler, workerHandler;
    Thread::CurrentThread()->SetDefaultTaskHandler(&mainHandler);
    // Stays open while the worker runs, so a count shared between threads would show 1 there
    // instead of 0.
    Task mainTask(1);

    Thread worker;
    worker.SetDefaultTaskHandler(&workerHandler); // installed from outside before it runs
    Thread* seen = nullptr;
    TaskHandler* used = nullptr;
    int countBefore = -1;
    ASSERT_TRUE(worker.Start([&] {
        seen = Thread::CurrentThread();
        used = TaskHandler::GetCurrent();
        countBefore = TaskHandler::GetTaskCount();
        Task task(2);
    }));
    // The worker writes seen, used and countBefore through references, so they may be read only
    // after Join has returned.
    worker.Join();

    EXPECT_EQ(seen, &worker);
    EXPECT_EQ(used, &workerHandler);
    EXPECT_EQ(countBefore, 0) << "the main thread's task is not the worker's";
    EXPECT_EQ(workerHandler.begun, 1);
    EXPECT_EQ(mainHandler.begun, 1);
    EXPECT_EQ(TaskHandler::GetTaskCount(), 1);
}
