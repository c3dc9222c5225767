#pragma once

#include <cstdint>

namespace Quarn {

/// The user accounts of files. So far only the process-wide limit is here.
class DBUserAccountCatalog {
public:
    /// How many connections one account may hold to a file at once; the desktop
    /// client allows one. 0 until set, which means no limit.
    static void SetMaxConnections(int32_t count);
    static int32_t GetMaxConnections();
};

} // namespace Quarn
