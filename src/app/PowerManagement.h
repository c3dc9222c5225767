#pragma once

#include "basekit/RefCountedObj.h"

#include <vector>

namespace Quarn {
class DBFileUser;
}

/// Watches the machine's sleep through systemd-logind (a delay inhibitor on the
/// system bus): before it sleeps, the open files at risk are closed. Without
/// logind this is never entered, and the program says so once in its log.
bool StartPowerManagement();
void StopPowerManagement();

/// One sleep's handling: which open files are at risk, and closing them.
class OVPowerMng {
public:
    /// Files that are hosted, remote, or whose main file lies on a network
    /// volume; true when there is at least one.
    bool CollectFilesAtRisk();
    void CloseFilesAtRisk();
    const std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>>& GetFilesAtRisk() const { return mFiles; }

private:
    std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> mFiles;
};
