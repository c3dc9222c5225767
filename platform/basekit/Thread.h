#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Quarn {

class TaskHandler;

class Mutex {
public:
    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

    class Locker {
    public:
        explicit Locker(Mutex& m) : mLock(m.mMutex) {}

    private:
        std::lock_guard<std::recursive_mutex> mLock;
    };

private:
    std::recursive_mutex mMutex;
};

/// A worker thread that runs one function; Join waits for it. Every thread,
/// including the main one and threads started elsewhere, has one Thread object
/// that CurrentThread returns.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Start(std::function<void()> body);
    void Join();
    bool IsRunning() const { return mThread.joinable(); }

    /// The handler that tasks of this thread report to; null when none was
    /// installed (tasks then use a built-in handler that shows nothing). It is
    /// the same handler as TaskHandler::GetCurrent and SetDefault see.
    void SetDefaultTaskHandler(TaskHandler* handler) { mDefaultTaskHandler = handler; }
    TaskHandler* GetDefaultTaskHandler() const { return mDefaultTaskHandler; }

    static Thread* CurrentThread();
    static bool IsMainThread();
    /// Basekit's thread support: started by the application before any engine
    /// call, on the thread that counts as the main thread from then on, and
    /// ended as the last step of its exit.
    static void InitializeSupport();
    static void ShutdownSupport();

private:
    std::thread mThread;
    // Set from the owning thread or, while it waits, from another one.
    std::atomic<TaskHandler*> mDefaultTaskHandler{nullptr};
};

} // namespace Quarn
