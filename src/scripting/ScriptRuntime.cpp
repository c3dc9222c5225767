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

// Scripts do not run here yet, so no error is ever captured that must be shown.
bool ScriptRuntime::MustReportError(const Quarn::Error&) const {
    return false;
}

ScriptRuntime* GetScriptRuntime() {
    return sScriptRuntime;
}
void SetScriptRuntime(ScriptRuntime* runtime) {
    sScriptRuntime = runtime;
}

namespace {
int32_t sFullUIUpdateCount = 0;
int32_t sDataViewerRefreshCount = 0;
bool sDataViewerShown = false;
} // namespace

void ScriptRuntime::RefreshDataViewer(bool) {
    if (sDataViewerShown) ++sDataViewerRefreshCount;
}

int32_t ScriptRuntime::GetDataViewerRefreshCount() {
    return sDataViewerRefreshCount;
}

bool ScriptRuntime::IsDataViewerShown() {
    return sDataViewerShown;
}

void ScriptRuntime::SetDataViewerShown(bool shown) {
    sDataViewerShown = shown;
}

void ScriptRuntime::FullUIUpdate() {
    // The menus and status areas read their state when they are next shown.
    ++sFullUIUpdateCount;
}

int32_t ScriptRuntime::GetFullUIUpdateCount() {
    return sFullUIUpdateCount;
}
