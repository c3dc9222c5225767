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
    Quarn::unistring mStepName;
};

/// The session's script runtime, set at start-up; none before and after.
ScriptRuntime* GetScriptRuntime();
void SetScriptRuntime(ScriptRuntime* runtime);
