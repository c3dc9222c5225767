#pragma once

#include <cstdint>
#include <functional>

namespace Testing {

/// The program's one source of time, in milliseconds. It starts at kStartMs and
/// moves only when told: Advance, Set, or Sleep, which advances it instead of
/// waiting. Platkit's 60 Hz ticks, timers and every other time of the program are
/// read from here, so a run is the same whenever and however fast it happens.
///
/// Work that is due at a time (timers) is registered with CallAt; Advance runs it
/// in time order, each with the clock standing at its due time, and ties in the
/// order they were registered. A callback may register or cancel others.
class Clock {
public:
    static constexpr int64_t kStartMs = 1'000'000;

    static int64_t GetMilliseconds();
    /// Platkit's ticks: 60 to the second, counted from the same origin.
    static int64_t GetTicks() { return GetMilliseconds() * 60 / 1000; }

    /// Moves time forward (a negative amount does nothing), running what falls due.
    static void Advance(int64_t ms);
    /// Jumps to a time: forward as Advance does, backwards without running anything
    /// (for code that must cope with a clock that runs backwards).
    static void Set(int64_t ms);
    static void Sleep(int64_t ms) { Advance(ms); }

    using CallbackId = uint64_t;
    /// Runs the callback once when time reaches dueMs; a time already past runs at
    /// the next Advance.
    static CallbackId CallAt(int64_t dueMs, std::function<void()> callback);
    /// False when the callback already ran or was cancelled.
    static bool Cancel(CallbackId id);
    static size_t GetPendingCount();
    /// The due time of the earliest callback; false when none is registered. A
    /// wait for work (the message pump's) advances to it.
    static bool GetNextDueTime(int64_t& dueMs);

    /// Work under way on a thread of the program's own takes real time, which
    /// this clock does not see. Begin and End bracket it; a pump that would move
    /// the clock on while nothing else is due waits for such work first, so that
    /// a run comes out the same on a slow machine as on a fast one.
    static void BeginThreadWork();
    static void EndThreadWork();
    /// Waits, in real time and for at most limitMs, until no thread work is
    /// under way. False when some still is.
    static bool WaitForThreadWork(int64_t limitMs);

    /// Back to kStartMs with nothing registered.
    static void Reset();
};

} // namespace Testing
