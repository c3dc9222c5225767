#pragma once

// The timing helpers every benchmark shares.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

/// The middle value of the runs (the upper middle of an even count).
inline double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace Bench
