#include "scripting/ScriptRuntime.h"

namespace {
ScriptRuntime* sScriptRuntime = nullptr;
}

void ScriptRuntime::FlushPendingUIUpdate(ScriptRuntime* runtime) {
    if (runtime && runtime->mPendingUIUpdate) runtime->mPendingUIUpdate = false;
}

void ScriptRuntime::Shutdown() {
    SetRunning(false);
    SetQueued(false);
    SetPaused(false);
}

ScriptRuntime* GetScriptRuntime() {
    return sScriptRuntime;
}
void SetScriptRuntime(ScriptRuntime* runtime) {
    sScriptRuntime = runtime;
}
