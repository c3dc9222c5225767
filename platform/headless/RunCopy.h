#pragma once

#include <string>

namespace Testing {

/// The database file a headless run works on: a copy of the one that comes
/// with the program, so that a run never changes the file the build made and
/// no run depends on what the runs before it did, unless it asks to. The run
/// holds a lock on its copy for the rest of the process, so a second run at the
/// same time cannot replace or open the file under the first.
class RunCopy {
public:
    /// Replaces `copy` with a copy of `source`. The journal files an earlier
    /// run left beside `copy` go too, so that none of its changes reach the new copy.
    static bool MakeFresh(const std::string& source, const std::string& copy, std::string& error);
    /// Continues with the copy (and its journal files) that an earlier run left.
    static bool UseKept(const std::string& copy, std::string& error);
    /// Lets go of the lock; tests run several programs in one process.
    static void Release();
};

} // namespace Testing
