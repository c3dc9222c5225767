#pragma once

#include <cstdint>
#include <string>

namespace Quarn {

/// Facts about the machine the program runs on.
class Machine {
public:
    /// The physical memory in megabytes.
    static int64_t GetPhysicalMemorySize();
    /// The system's name and release as the kernel reports them ("Linux 6.1.0-18-amd64");
    /// empty when it reports none.
    static std::string GetOSShortVersion();
};

} // namespace Quarn
