#pragma once

#include "ovengine/ScriptRuntimeBase.h"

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
    /// Stops running and queued scripts for good: the program is quitting.
    void Shutdown();

private:
    bool mPendingUIUpdate{false};
};

/// The session's script runtime, set at start-up; none before and after.
ScriptRuntime* GetScriptRuntime();
void SetScriptRuntime(ScriptRuntime* runtime);
