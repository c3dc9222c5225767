#include "basekit/Machine.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace Quarn {

int64_t Machine::GetPhysicalMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
}

std::string Machine::GetOSShortVersion() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return std::string(names.sysname) + " " + names.release;
}

} // namespace Quarn
