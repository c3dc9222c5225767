/*
 * Forwards script steps and menu commands to the one registered ScriptCommands object; until one
 * is set, commands return false and steps fall to the engine.
 */
#include "scripting/ScriptStepDispatch.h"

#include "ovengine/ScriptStep.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptRuntime.h"

#include <cstdlib>

namespace {
// Not owned: replacing it deletes nothing.
ScriptCommands* sCommands = nullptr;
} // namespace

ScriptCommands* GetScriptCommands() {
    return sCommands;
}

void SetScriptCommands(ScriptCommands* commands) {
    sCommands = commands;
}

bool ExecuteScriptCommand(Quarn::OVWindowModel* window, uint32_t command, int confirm) {
    return sCommands && sCommands->ExecuteCommand(window, command, confirm);
}

// DoUndoRedo's caller sees false, also when no commands are set, as error 3.
bool PerformScriptCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript, int confirm) {
    return sCommands && sCommands->PerformCommand(window, command, forScript, confirm);
}

// Takes the id as given, sign included, unlike DispatchStep, which drops it.
bool IsStepDispatched(int32_t stepId) {
    return sCommands && sCommands->IsProgramStep(stepId);
}

Quarn::DBError ScriptRuntime::DispatchStep(bool& performed) {
    const int32_t id = std::abs(GetStepID());
    // The alerts of a step that fails name it.
    SetStepName(Quarn::ScriptStep::GetName(static_cast<int16_t>(id)));
    // Step 181 still goes to the commands, 182 to the engine; `performed` stays untouched here.
    if (!sCommands || id > kLastDispatchedStep) return Quarn::DBError(kStepForEngine);
    return sCommands->DispatchStep(*this, GetWindow(true), id, performed);
}
