#include "app/CloseAndQuit.h"

#include "app/COVProApp.h"
#include "app/ClosingSplash.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/TriggerAction.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxWin.h"

#include <memory>

namespace {

using Quarn::DBError;

bool sClosing = false;

constexpr UINT kQuitProgramCommand = 57665;
// The engine's answers that steer a close.
constexpr int32_t kCloseTakenOverByTrigger = 3000;
constexpr int32_t kCloseStopped = 104;
// The script step that quits the program may quit while its script runs.
constexpr int16_t kQuitProgramStep = 44;

OVAppSession* Session() {
    COVProApp* app = COVProApp::GetApp();
    return app ? app->GetSession() : nullptr;
}

/// The quit a file's trigger interrupted: the exit command again, once the
/// trigger's script is done.
class AppQuitTrigger : public Quarn::TriggerAction {
public:
    void PerformAction(Quarn::OVWindowModel&) override {
        if (COVProApp* app = COVProApp::GetApp()) app->OnAppCommand(kQuitProgramCommand);
    }
};

/// Closing all windows, interrupted by a trigger: done again with the same options.
class CloseAllWindowsTrigger : public Quarn::TriggerAction {
public:
    explicit CloseAllWindowsTrigger(uint32_t options) : mOptions(options) {}
    void PerformAction(Quarn::OVWindowModel&) override { CloseAllWindows(mOptions); }

private:
    uint32_t mOptions;
};

void Capture(std::unique_ptr<Quarn::TriggerAction> action) {
    if (ScriptRuntime* runtime = GetScriptRuntime()) runtime->CaptureTriggerAction(std::move(action), false);
}

// No file is hosted in the cloud on this platform.
bool IsCloudHosted(const Quarn::OVFileUser&) {
    return false;
}

// Steps 3 and 4 of the frame's close: true when every file closed and the
// frame may go.
bool CloseEveryFile(OVAppSession* session) {
    ScriptRuntime* runtime = GetScriptRuntime();
    if ((runtime && runtime->IsTriggerAutoPaused()) || (session && session->GetLastModalDocWnd())) {
        XSound::SysBeep(1);
        return false;
    }
    const Quarn::ScriptStep* step = runtime && runtime->IsRunning() ? runtime->GetCurrentStep() : nullptr;
    const bool mayAbort = !runtime || !runtime->IsRunning() || runtime->AllowAbort();
    if (!mayAbort && !(step && step->GetStepID() == kQuitProgramStep)) return false;
    const DBError result = session ? session->CloseAllFileUsers() : DBError();
    switch (result.GetError()) {
    case 0:
        break;
    case kCloseTakenOverByTrigger:
        Capture(std::make_unique<AppQuitTrigger>());
        return false;
    case kCloseStopped:
        // The background pass asks again, until the files close or the user
        // presses Escape where the script lets them.
        SetQuitPending(!(mayAbort && PollEscapeKey()));
        return false;
    default:
        // A window refused to close and has told the user why: the quit stops
        // there, and no later pass asks again behind the user's back.
        SetQuitPending(false);
        return false;
    }
    SetShuttingDown();
    if (runtime) runtime->Shutdown();
    ShowClosingSplashIfDue();
    return true;
}

} // namespace

bool IsMainFrameClosing() {
    return sClosing;
}

bool CloseMainFrame() {
    CWnd* main = AfxGetMainWnd();
    if (!main || sClosing) return false;
    // The files close with their windows, which code under a dialog still uses.
    if (PostponeCloseUnderDialogs(main->GetSafeHwnd())) return false;
    sClosing = true;
    const bool closed = CloseEveryFile(Session());
    sClosing = false;
    if (!closed || !AfxGetMainWnd()) return false;
    main->DestroyWindow();
    return true;
}

bool CloseDocumentWindow(Quarn::OVWindowModel& window) {
    OVAppSession* session = Session();
    if (!session) return false;
    Quarn::RefCountedObjPtr<Quarn::OVFileUser> file(&window.GetFileUser());
    if (session->CloseWindow(window, true).IsError()) return false;
    if (file->GetWindowCount() == 0) {
        // With its last window the file closes, and the window lists learn that
        // the file has gone.
        DBError error;
        session->CloseFileUser(error, file.get());
        session->OnWindowListChange();
    }
    return true;
}

DBError CloseAllWindows(uint32_t options) {
    OVAppSession* session = Session();
    if (!session) return DBError();
    // Files that trigger scripts open or close meanwhile do not disturb the walk.
    const auto files = session->GetFileUserList().AtomicCopy();
    if (!(options & kClosePrepareOnly)) {
        Quarn::OVWindowModel* previous = nullptr;
        while (session->GetModalDocWndCount() >= 1) {
            Quarn::OVWindowModel* last = session->GetLastModalDocWnd();
            // A modal window that did not close stops everything rather than looping.
            if (!last || last == previous) return DBError(kCloseStopped);
            previous = last;
            Quarn::OVWindowModel* innermost = last;
            while (Quarn::OVWindowModel* card = innermost->GetChildCardWindow())
                innermost = card;
            const DBError closed = innermost->CloseWindow();
            if (closed.GetError() == kCloseTakenOverByTrigger) {
                Capture(std::make_unique<CloseAllWindowsTrigger>(options & ~uint32_t(kClosePrepareOnly)));
                return closed;
            }
        }
    }
    DBError result;
    for (const auto& item : files) {
        auto* file = dynamic_cast<Quarn::OVFileUser*>(item.get());
        if (!file) continue;
        if ((options & kCloseCloudOnly) && !IsCloudHosted(*file)) continue;
        if (auto* appFile = dynamic_cast<OVAppFileUser*>(file)) {
            if (DBError error = appFile->PrepareToClose(true); error.IsError()) return error;
        }
        if (options & kClosePrepareOnly) continue;
        Quarn::RefCountedObjPtr<Quarn::OVFileUser> keep(file);
        const DBError closed = file->CloseAllWindows((options & kCloseFileWindows) ? 2 : 0);
        if (closed.GetError() == kCloseTakenOverByTrigger) {
            Capture(std::make_unique<CloseAllWindowsTrigger>(options & ~uint32_t(kClosePrepareOnly)));
            return closed;
        }
        if (closed.IsError()) {
            if (!result.IsError()) result = closed;
            continue;
        }
        if (file->GetWindowCount() == 0) {
            DBError error;
            session->CloseFileUser(error, file);
        }
    }
    session->OnWindowListChange();
    return result;
}
