#include "basekit/Thread.h"

namespace Quarn {

namespace {
std::thread::id sMainThread = std::this_thread::get_id();
// The object of a thread started through Start; other threads get their own below.
thread_local Thread* tStarted = nullptr;
} // namespace

bool Thread::Start(std::function<void()> body) {
    if (mThread.joinable()) return false;
    mThread = std::thread([this, body = std::move(body)] {
        tStarted = this;
        body();
    });
    return true;
}

void Thread::Join() {
    if (mThread.joinable()) mThread.join();
}

Thread* Thread::CurrentThread() {
    if (tStarted) return tStarted;
    thread_local Thread adopted;
    return &adopted;
}

bool Thread::IsMainThread() {
    return std::this_thread::get_id() == sMainThread;
}

void Thread::InitializeSupport() {
    sMainThread = std::this_thread::get_id();
}

// Nothing outlives the support here: every thread object cleans up after itself.
void Thread::ShutdownSupport() {}

} // namespace Quarn
