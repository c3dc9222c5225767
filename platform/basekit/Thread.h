#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Quarn {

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

/// A worker thread that runs one function; Join waits for it.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Start(std::function<void()> body);
    void Join();
    bool IsRunning() const { return mThread.joinable(); }
    static bool IsMainThread();
    /// Basekit's thread support is started once by the application.
    static void StartThreadSupport();
    static void EndThreadSupport();

private:
    std::thread mThread;
};

} // namespace Quarn
