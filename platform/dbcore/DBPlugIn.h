#pragma once

namespace Quarn {

/// The engine's plug-ins. None are loaded yet, so shutting them all down has
/// nothing to do.
class DBPlugIn {
public:
    static void ShutdownAll();
};

} // namespace Quarn
