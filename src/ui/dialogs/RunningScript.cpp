/*
 * Keeps one pointer to the session's script without owning it; null means that no script is
 * installed.
 */
#include "ui/dialogs/RunningScript.h"

namespace {
RunningScript* sRunningScript = nullptr;
} // namespace

RunningScript* GetRunningScript() {
    return sRunningScript;
}
void SetRunningScript(RunningScript* script) {
    sRunningScript = script;
}
Quarn::ScriptRuntimeBase* GetRunningScriptRuntime() {
    return sRunningScript ? &sRunningScript->GetRuntimeBase() : nullptr;
}
