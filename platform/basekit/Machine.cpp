/*
 * Answers questions about the host by asking the system afresh on each call: sysconf,
 * /proc/meminfo, uname and /etc/os-release, with ICU asked for its own version. Nothing is cached
 * and no state is shared, so the calls may come in any order. A failed source gives 0, an empty
 * string or the next source's answer.
 */
#include "basekit/Machine.h"

#include <unicode/uversion.h>

#include <fstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Quarn {

namespace {

/// A value of /proc/meminfo in bytes; 0 when missing.
uint64_t MemInfo(const std::string& key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kilobytes = 0;
    std::string unit;
    while (in >> name >> kilobytes) {
        // Eats the rest of the line, a unit or nothing, so that the next read starts at a name.
        std::getline(in, unit);
        if (name == key + ":") return kilobytes * 1024;
    }
    return 0;
}

} // namespace

int64_t Machine::GetPhysicalMemorySize() {
    return static_cast<int64_t>(GetPhysicalMemoryBytes() / (1024 * 1024));
}

uint64_t Machine::GetPhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which the unsigned casts below would turn into a huge size.
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

int32_t Machine::GetMemoryLoad() {
    const uint64_t total = MemInfo("MemTotal");
    const uint64_t available = MemInfo("MemAvailable");
    if (total == 0 || available > total) return 0;
    // Multiplies before dividing, since the integer quotient alone would be 0: total 16000 with
    // 4000 available gives 75.
    return static_cast<int32_t>((total - available) * 100 / total);
}

std::string Machine::GetOSShortVersion() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return std::string(names.sysname) + " " + names.release;
}

std::string Machine::GetOSBuildNumber() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.version;
}

std::string Machine::GetOSProductName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string value = line.substr(12);
        // Quotes go only as a matching pair; the size check keeps a lone quote from pairing with
        // itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!value.empty()) return value;
    }
    utsname names{};
    return uname(&names) == 0 ? std::string(names.sysname) : std::string();
}

std::string Machine::GetAppArchitecture() {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::vector<LibraryVersion> Machine::GetLibraryVersions() {
    UVersionInfo version{};
    u_getVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    return {{"ICU", text}};
}

} // namespace Quarn
