#pragma once

#include "basekit/unistring.h"
#include "ovengine/ScriptRuntimeBase.h"

namespace Quarn {
class Error;
}

/// The program's script runtime: the engine's script steps that need the user
/// interface run here.
class ScriptRuntime : public Quarn::ScriptRuntimeBase {
public:
    explicit ScriptRuntime(Quarn::OVSession* session) : Quarn::ScriptRuntimeBase(session) {}

    /// Clears a pending user-interface update of the running script and brings
    /// the script's display up to date.
    static void FlushPendingUIUpdate(ScriptRuntime* runtime);
    void SetPendingUIUpdate(bool pending) { mPendingUIUpdate = pending; }
    bool HasPendingUIUpdate() const { return mPendingUIUpdate; }
    /// The data viewer watches expressions; it reads them again when refreshed
    /// while it is shown.
    static void RefreshDataViewer(bool force);
    static int32_t GetDataViewerRefreshCount();
    static bool IsDataViewerShown();
    static void SetDataViewerShown(bool shown);

    /// A script froze the window it runs in (Freeze Window): its display waits.
    bool IsWindowFrozen() const { return mWindowFrozen; }
    void SetWindowFrozen(bool on) { mWindowFrozen = on; }
    /// The message of NotifyObservers.
    static constexpr int32_t kDisplayCaughtUp = 0;
    /// Tells the runtime's observers (the views it held back, the script
    /// debugger, the status areas) that the display was brought up to date.
    void NotifyObservers() { Notify(kDisplayCaughtUp); }

    /// Brings the whole interface (menus, status areas, windows) up to date with
    /// what scripts changed.
    static void FullUIUpdate();
    static int32_t GetFullUIUpdateCount();

    /// Stops running and queued scripts for good: the program is quitting.
    void Shutdown();
    /// True when the runtime must still show the error although it captures errors.
    bool MustReportError(const Quarn::Error& error) const;
    /// The name of the current script step as the user sees it; empty when none runs.
    const Quarn::unistring& GetStepName() const { return mStepName; }
    void SetStepName(const Quarn::unistring& name) { mStepName = name; }

private:
    bool mPendingUIUpdate{false};
    bool mWindowFrozen{false};
    Quarn::unistring mStepName;
};

/// The session's script runtime, set at start-up; none before and after.
ScriptRuntime* GetScriptRuntime();
void SetScriptRuntime(ScriptRuntime* runtime);
