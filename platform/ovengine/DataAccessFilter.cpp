/*
 * Ties two states to object lifetime: a process-wide count of living filters, and a script
 * runtime's full access, disabled on construction and restored on destruction unless the runtime
 * is null.
 */
#include "ovengine/DataAccessFilter.h"

#include "ovengine/ScriptRuntimeBase.h"

namespace Quarn {

DataAccessFilter::DataAccessFilter(OVWindowModel& window) : mWindow(window) {
    ++sActive;
}

DataAccessFilter::~DataAccessFilter() {
    --sActive;
}

TemporaryFullAccessDisabler::TemporaryFullAccessDisabler(ScriptRuntimeBase* runtime) : mRuntime(runtime) {
    if (mRuntime) mRuntime->DisableFullAccess();
}

TemporaryFullAccessDisabler::~TemporaryFullAccessDisabler() {
    if (mRuntime) mRuntime->RestoreFullAccess();
}

} // namespace Quarn
