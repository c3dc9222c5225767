#include "basekit/Thread.h"

namespace Quarn {

namespace {
std::thread::id sMainThread = std::this_thread::get_id();
}

bool Thread::Start(std::function<void()> body) {
    if (mThread.joinable()) return false;
    mThread = std::thread(std::move(body));
    return true;
}

void Thread::Join() {
    if (mThread.joinable()) mThread.join();
}

bool Thread::IsMainThread() {
    return std::this_thread::get_id() == sMainThread;
}
void Thread::StartThreadSupport() {
    sMainThread = std::this_thread::get_id();
}
void Thread::EndThreadSupport() {}

} // namespace Quarn
