#include "app/CloseAndQuit.h"

#include "app/AppUIState.h"
#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"

namespace {
bool sClosing = false;
}

bool IsMainFrameClosing() {
    return sClosing;
}

bool CloseMainFrame() {
    CWnd* main = AfxGetMainWnd();
    if (!main || sClosing) return false;
    sClosing = true;
    // Files cannot be open yet, so nothing can refuse the quit.
    SetShuttingDown();
    if (ScriptRuntime* runtime = GetScriptRuntime()) runtime->Shutdown();
    main->DestroyWindow();
    sClosing = false;
    return true;
}
