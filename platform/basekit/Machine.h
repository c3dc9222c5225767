#pragma once

#include <cstdint>

namespace Quarn {

/// Facts about the machine the program runs on.
class Machine {
public:
    /// The physical memory in megabytes.
    static int64_t GetPhysicalMemorySize();
};

} // namespace Quarn
