#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// The external-object instances (web viewers, charts) of the windows. None is
/// made until the web viewer comes.
class ELOManager {
public:
    /// Deletes the instances of the window; null: of every window.
    static void DeleteInstances(Quarn::OVWindowModel* window);
    static int32_t GetInstanceCount() { return 0; }
};
