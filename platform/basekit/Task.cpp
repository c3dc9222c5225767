/*
 * Reports a task's start, text, progress and end to the handler current on its thread, falling
 * back to a shared built-in one.
 */
#include "basekit/Task.h"

#include "basekit/Thread.h"

namespace Quarn {

namespace {
// Counted per thread, so a task must be destroyed on the thread that created it.
thread_local int tTaskCount = 0;
TaskHandler sBuiltIn;
} // namespace

void TaskHandler::BeginTask(Task&, const unistring*) {}
void TaskHandler::SetTaskText(Task&, const unistring*) {}
void TaskHandler::EndTask(Task&) {}
bool TaskHandler::Continue(Task&) {
    return !mAborted;
}

int TaskHandler::GetTaskCount() {
    return tTaskCount;
}
TaskHandler* TaskHandler::GetCurrent() {
    TaskHandler* installed = Thread::CurrentThread()->GetDefaultTaskHandler();
    return installed ? installed : &sBuiltIn;
}
void TaskHandler::SetDefault(TaskHandler* handler) {
    Thread::CurrentThread()->SetDefaultTaskHandler(handler);
}

// The handler is kept for the task's whole life, so it must outlive the task even if another is
// installed.
Task::Task(int32_t id, const unistring* text, bool abortable)
    : mId(id), mAbortable(abortable), mHandler(TaskHandler::GetCurrent()) {
    ++tTaskCount;
    mHandler->BeginTask(*this, text);
}

Task::~Task() {
    mHandler->EndTask(*this);
    --tTaskCount;
}

void Task::SetText(const unistring& text) {
    mHandler->SetTaskText(*this, &text);
}

// An abort sticks; a task that is not abortable carries on despite the handler's refusal.
bool Task::Continue() {
    if (mAborted) return false;
    if (!mHandler->Continue(*this) && mAbortable) mAborted = true;
    return !mAborted;
}

} // namespace Quarn
