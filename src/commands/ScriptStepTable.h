#pragma once

#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}
class ScriptRuntime;

/// Whether the program performs the step through its commands and the runtime's
/// own handlers (else the engine does).
bool IsProgramStep(int32_t stepId);
/// Performs the program's step in the window; 4 (for the engine) for a step it
/// does not perform. `performed` tells the engine that a command did the work.
Quarn::DBError DispatchProgramStep(ScriptRuntime& runtime, Quarn::OVWindowModel* window, int32_t stepId,
                                   bool& performed);
