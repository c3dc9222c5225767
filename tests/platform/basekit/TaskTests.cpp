/*
 * Checks that a Task reports its beginning and end to a TaskHandler and asks it through Continue
 * whether to go on. The fixture makes mHandler the default before each test and takes it away
 * afterwards. A task stays with the handler it began with, even if the default changes while it is
 * open.
 */
#include "basekit/Task.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

class ScriptedHandler : public TaskHandler {
public:
    void BeginTask(Task& task, const unistring*) override { begun.push_back(task.GetId()); }
    void EndTask(Task& task) override { ended.push_back(task.GetId()); }
    bool Continue(Task&) override {
        // Counting the questions shows whether a task asked its handler or answered by itself.
        ++asked;
        return goOn;
    }

    std::vector<int32_t> begun;
    std::vector<int32_t> ended;
    int asked{0};
    bool goOn{true};
};

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { TaskHandler::SetDefault(&mHandler); }
    void TearDown() override { TaskHandler::SetDefault(nullptr); }

    ScriptedHandler mHandler;
};

} // namespace

TEST_F(TaskTest, StopAbortsAbortableTaskForGood) {
    Task task(5);
    EXPECT_TRUE(task.Continue());
    mHandler.goOn = false;
    EXPECT_FALSE(task.Continue());
    EXPECT_TRUE(task.IsAborted());
    mHandler.goOn = true;
    EXPECT_FALSE(task.Continue()) << "an aborted task stays aborted";
    // Continue was called three times, but the last call was answered by the abort already noted,
    // without asking the handler.
    EXPECT_EQ(mHandler.asked, 2);
}

TEST_F(TaskTest, StopDoesNotAbortNonAbortableTask) {
    Task task(7, nullptr, false);
    mHandler.goOn = false;
    EXPECT_TRUE(task.Continue());
    EXPECT_FALSE(task.IsAborted());
}

TEST_F(TaskTest, CountsNestedTasksAndEndsWithHandlerItBeganWith) {
    EXPECT_EQ(TaskHandler::GetTaskCount(), 0);
    ScriptedHandler other;
    {
        Task outer(1);
        EXPECT_EQ(TaskHandler::GetTaskCount(), 1);
        // From here on new tasks report to the other handler, while outer still ends with
        // mHandler. The task count spans both handlers and reaches 2.
        TaskHandler::SetDefault(&other);
        {
            Task inner(2);
            EXPECT_EQ(TaskHandler::GetTaskCount(), 2);
        }
        EXPECT_EQ(TaskHandler::GetTaskCount(), 1);
    }
    EXPECT_EQ(TaskHandler::GetTaskCount(), 0);
    EXPECT_EQ(mHandler.begun, std::vector<int32_t>{1});
    EXPECT_EQ(mHandler.ended, std::vector<int32_t>{1});
    EXPECT_EQ(other.ended, std::vector<int32_t>{2});
}
