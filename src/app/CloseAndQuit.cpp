#include "app/CloseAndQuit.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"

namespace {
bool sClosing = false;
}

bool IsMainFrameClosing() {
    return sClosing;
}

bool CloseMainFrame() {
    CWnd* main = AfxGetMainWnd();
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    if (!main || sClosing) return false;
    sClosing = true;
    if (session && session->CloseAllFileUsers().IsError()) {
        // A window refused to close and has told the user why: the quit stops
        // there, and no later pass asks again behind the user's back.
        SetQuitPending(false);
        sClosing = false;
        return false;
    }
    SetShuttingDown();
    if (ScriptRuntime* runtime = GetScriptRuntime()) runtime->Shutdown();
    main->DestroyWindow();
    sClosing = false;
    return true;
}

bool CloseDocumentWindow(Quarn::OVWindowModel& window) {
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    if (!session) return false;
    Quarn::RefCountedObjPtr<Quarn::OVFileUser> file(&window.GetFileUser());
    if (session->CloseWindow(window, true).IsError()) return false;
    if (file->GetWindowCount() == 0) {
        // With its last window the file closes, and the window lists learn that
        // the file has gone.
        Quarn::DBError error;
        session->CloseFileUser(error, file.get());
        session->OnWindowListChange();
    }
    return true;
}
