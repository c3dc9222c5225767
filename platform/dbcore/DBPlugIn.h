#pragma once

#include <cstdint>

namespace Quarn {

/// The engine's plug-ins. None are loaded yet; shutting them all down only
/// counts the calls, so that the program's exit can be checked.
class DBPlugIn {
public:
    static void ShutdownAll();
    static int32_t GetShutdownAllCount();
};

} // namespace Quarn
