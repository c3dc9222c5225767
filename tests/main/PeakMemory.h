#pragma once

// Runs one piece of work in a child process of its own and reports how far its
// resident memory rose, so that a test can bound what a reader costs on hostile
// bytes and see a crash as a failure of that case rather than of the binary.
//
// The child forks from the test, resets its peak (writing 5 to
// /proc/self/clear_refs sets VmHWM to the current VmRSS), runs the work, and
// sends back VmHWM minus that starting point with the work's own answer. The
// growth counts pages touched, not pages reserved: an allocation that nothing
// writes costs nothing, as it costs the user nothing. Under the sanitizers the
// growth includes their shadow and quarantine, so bounds are set generously.
//
// A child without the sanitizers also has its address space capped, so that a
// runaway reader fails quickly with bad_alloc instead of taking the machine's
// memory; with AddressSanitizer (which reserves terabytes of address space)
// its own max_allocation_size_mb stops a runaway allocation instead.

#include <cstdint>
#include <functional>
#include <string>

namespace Testing {

struct MeasuredRun {
    /// The work returned (no signal, no exit, no exception).
    bool finished{false};
    /// What the work returned, or how the child ended when it did not.
    std::string outcome;
    /// The rise of the child's resident memory over the work, in bytes.
    uint64_t peakGrowth{0};
};

/// The work runs in the child only: anything it changes stays there. Its
/// answer is a short text the caller compares with what it expects. An
/// exception it throws ends it as "exception: <what>".
MeasuredRun RunMeasured(const std::function<std::string()>& work);

/// The peak a test allows for a bound set for a plain build. Under
/// AddressSanitizer freed memory stays in its quarantine (256 MB by default)
/// and every allocation carries redzones and shadow, so the bound is doubled
/// and the quarantine added: a runaway reader still goes far past it.
uint64_t AllowedPeak(uint64_t bound);

/// Sizes for bounds, in bytes.
inline constexpr uint64_t operator""_MB(unsigned long long n) { return n << 20; }

} // namespace Testing
