#pragma once

#include "dbcore/DBError.h"

#include <vector>

namespace Quarn {
class OVFileUser;
}

/// The application's keeper of what scripts hold of each open file (its global
/// variables, once scripts run here). A file takes part from the moment its
/// first window is ready and is released when its last window closes.
class ScriptingManager {
public:
    static ScriptingManager& Instance();

    void AddFile(const Quarn::OVFileUser& file);
    bool HoldsFile(const Quarn::OVFileUser& file) const;
    /// Lets go of the file's script state; a file it does not hold is no error.
    Quarn::DBError ReleaseFile(const Quarn::OVFileUser& file);

private:
    std::vector<const Quarn::OVFileUser*> mFiles;
};
