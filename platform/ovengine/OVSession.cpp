#include "ovengine/OVSession.h"

namespace Quarn {

ScriptRuntimeBase* OVSession::GetScriptRuntime() {
    if (!mScriptRuntime) mScriptRuntime = CreateScriptRuntime();
    return mScriptRuntime.get();
}

void OVSession::DeleteWindow(OVWindowModel&) {}

ScriptRuntimeBase* OVSession::CreateScriptRuntime() {
    return new ScriptRuntimeBase(this);
}

} // namespace Quarn
