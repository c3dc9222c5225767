#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

/// A library the program runs on, and the version it runs with.
struct LibraryVersion {
    std::string name;
    std::string version;
};

/// Facts about the machine the program runs on.
class Machine {
public:
    /// The physical memory in megabytes.
    static int64_t GetPhysicalMemorySize();
    /// The physical memory in bytes; 0 when the system tells none.
    static uint64_t GetPhysicalMemoryBytes();
    /// How much of the physical memory is in use, in percent (0 to 100).
    static int32_t GetMemoryLoad();
    /// The system's name and release as the kernel reports them ("Linux 6.1.0-18-amd64");
    /// empty when it reports none.
    static std::string GetOSShortVersion();
    /// The kernel's build ("#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)").
    static std::string GetOSBuildNumber();
    /// The distribution's name as it gives it (os-release's PRETTY_NAME), else the system's name.
    static std::string GetOSProductName();
    /// The machine's architecture as the kernel names it ("x86_64").
    static std::string GetAppArchitecture();
    /// The libraries of this layer: ICU.
    static std::vector<LibraryVersion> GetLibraryVersions();
};

} // namespace Quarn
