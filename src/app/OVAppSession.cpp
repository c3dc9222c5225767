#include "app/OVAppSession.h"

#include "app/AppUIState.h"
#include "app/KioskMode.h"
#include "dbcore/DBResource.h"
#include "scripting/ScriptRuntime.h"

void OVAppSession::OnIdle(bool modal) {
    if (modal) {
        if (ScriptRuntime* runtime = ::GetScriptRuntime()) ScriptRuntime::FlushPendingUIUpdate(runtime);
        return;
    }
    if (HasPendingWork(kPendingKioskCheck)) UpdateKioskMode(nullptr);
}

Quarn::ScriptRuntimeBase* OVAppSession::CreateScriptRuntime() {
    return new ScriptRuntime(this);
}

Quarn::unistring GetApplicationDisplayName() {
    return Quarn::DBResource::GetResourceString(329, 479);
}
