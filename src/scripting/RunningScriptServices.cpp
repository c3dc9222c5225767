// The runtime's answers to what the views below it ask through RunningScript.
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"

#include <memory>

bool ScriptRuntime::IsWindowFrozen() const {
    return DSScriptRuntimeBase::IsWindowFrozen();
}

void ScriptRuntime::CaptureCommandForTrigger(uint32_t command) {
    CaptureTriggerAction(std::make_unique<UserCommandEvent>(command), false);
}
