/*
 * Keeps a simulated time and a schedule of callbacks, both shared by the whole process. CallAt
 * files a callback under its due time, and Advance takes the due ones out one by one, moves the
 * time to each and runs it. Thread work is counted apart, under its own mutex, so waiting for it
 * does not block the schedule.
 */
#include "headless/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Testing {

namespace {

// The two maps describe the same callbacks and must change together under mutex: due gives the
// earliest, dueTimes finds the time that belongs to an id.
struct ClockState {
    std::atomic<int64_t> now{Clock::kStartMs};
    std::mutex mutex;
    std::map<std::pair<int64_t, Clock::CallbackId>, std::function<void()>> due; // by time, then order
    std::unordered_map<Clock::CallbackId, int64_t> dueTimes;
    Clock::CallbackId nextId{1};
    std::mutex threadWorkMutex;
    std::condition_variable threadWorkEnded;
    int threadWork{0};
};

ClockState& State() {
    static ClockState state;
    return state;
}

} // namespace

int64_t Clock::GetMilliseconds() {
    return State().now.load();
}

// The earliest entry is looked up afresh on each turn, so a callback that registers another one
// within the target has it run in this same call. From 1000000, Advance(100) with callbacks due at
// 1000030 and 1000080 stops at both and ends at 1000100.
void Clock::Advance(int64_t ms) {
    ClockState& s = State();
    const int64_t target = s.now.load() + std::max<int64_t>(ms, 0);
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard guard(s.mutex);
            const auto first = s.due.begin();
            if (first == s.due.end() || first->first.first > target) break;
            // An overdue callback must not pull the time back.
            s.now = std::max(s.now.load(), first->first.first);
            callback = std::move(first->second);
            s.dueTimes.erase(first->first.second);
            s.due.erase(first);
        }
        // Runs with the mutex released, since a callback that calls CallAt or Cancel locks it
        // again. Its entry is already gone, so cancelling itself returns false.
        callback();
    }
    // A callback may itself have advanced the time beyond the target; then it stays there.
    if (s.now.load() < target) s.now = target;
}

void Clock::BeginThreadWork() {
    ClockState& s = State();
    std::lock_guard guard(s.threadWorkMutex);
    ++s.threadWork;
}

void Clock::EndThreadWork() {
    ClockState& s = State();
    {
        std::lock_guard guard(s.threadWorkMutex);
        if (s.threadWork > 0) --s.threadWork;
    }
    s.threadWorkEnded.notify_all();
}

bool Clock::WaitForThreadWork(int64_t limitMs) {
    ClockState& s = State();
    std::unique_lock lock(s.threadWorkMutex);
    return s.threadWorkEnded.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(limitMs, 0)),
                                      [&] { return s.threadWork == 0; });
}

void Clock::Set(int64_t ms) {
    const int64_t now = GetMilliseconds();
    if (ms >= now)
        Advance(ms - now);
    else
        State().now = ms;
}

Clock::CallbackId Clock::CallAt(int64_t dueMs, std::function<void()> callback) {
    ClockState& s = State();
    std::lock_guard guard(s.mutex);
    const CallbackId id = s.nextId++;
    // Ids grow with each registration, so the id in the key puts equal due times in order of
    // registration.
    s.due.emplace(std::make_pair(dueMs, id), std::move(callback));
    s.dueTimes.emplace(id, dueMs);
    return id;
}

bool Clock::Cancel(CallbackId id) {
    ClockState& s = State();
    std::lock_guard guard(s.mutex);
    const auto it = s.dueTimes.find(id);
    if (it == s.dueTimes.end()) return false;
    s.due.erase(std::make_pair(it->second, id));
    s.dueTimes.erase(it);
    return true;
}

size_t Clock::GetPendingCount() {
    ClockState& s = State();
    std::lock_guard guard(s.mutex);
    return s.due.size();
}

bool Clock::GetNextDueTime(int64_t& dueMs) {
    ClockState& s = State();
    std::lock_guard guard(s.mutex);
    if (s.due.empty()) return false;
    dueMs = s.due.begin()->first.first;
    return true;
}

// nextId keeps counting, so an id from before the reset cannot cancel a callback registered after
// it. The count of thread work is left alone too.
void Clock::Reset() {
    ClockState& s = State();
    std::lock_guard guard(s.mutex);
    s.due.clear();
    s.dueTimes.clear();
    s.now = kStartMs;
}

} // namespace Testing
