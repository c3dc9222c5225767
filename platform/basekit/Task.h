#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

class Task;

/// Turns running tasks into feedback. Each thread has a current handler: the
/// one installed on its Thread object (Thread::SetDefaultTaskHandler), else a
/// built-in one that shows nothing.
class TaskHandler {
public:
    virtual ~TaskHandler() = default;

    virtual void BeginTask(Task& task, const unistring* text);
    virtual void SetTaskText(Task& task, const unistring* text);
    virtual void EndTask(Task& task);
    /// False asks the task to stop.
    virtual bool Continue(Task& task);
    virtual void OnStartNetworkingActivity() {}
    virtual void OnEndNetworkingActivity() {}

    /// The user asked the running tasks to stop; Continue then answers false.
    void SetAborted(bool on) { mAborted = on; }
    bool IsAborted() const { return mAborted; }

    /// The number of tasks running on this thread.
    static int GetTaskCount();
    /// Never null: the built-in handler stands in when none is installed.
    static TaskHandler* GetCurrent();
    /// Installs the handler of this thread; none restores the built-in one.
    /// The same as Thread::CurrentThread()->SetDefaultTaskHandler.
    static void SetDefault(TaskHandler* handler);

private:
    bool mAborted{false};
};

/// A long operation with a numeric id, a progress range and an abort state.
/// It begins when it is made and ends when it goes away.
class Task {
public:
    Task(int32_t id, const unistring* text = nullptr, bool abortable = true);
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    int32_t GetId() const { return mId; }
    bool IsAbortable() const { return mAbortable; }
    void SetAbortable(bool on) { mAbortable = on; }
    bool IsAborted() const { return mAborted; }

    void SetRange(int64_t initial, int64_t end) {
        mInitial = initial;
        mCurrent = initial;
        mEnd = end;
    }
    void SetCurrent(int64_t v) { mCurrent = v; }
    int64_t GetInitial() const { return mInitial; }
    int64_t GetCurrent() const { return mCurrent; }
    int64_t GetEnd() const { return mEnd; }

    void SetText(const unistring& text);
    /// Asks the handler whether to go on; an abortable task that is told to
    /// stop stays aborted.
    bool Continue();

private:
    int32_t mId;
    bool mAbortable;
    bool mAborted{false};
    int64_t mInitial{0};
    int64_t mCurrent{0};
    int64_t mEnd{0};
    TaskHandler* mHandler;
};

} // namespace Quarn
