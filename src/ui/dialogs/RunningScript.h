#pragma once

#include <cstdint>

namespace Quarn {
class Error;
class ScriptRuntimeBase;
class unistring;
} // namespace Quarn

/// What the dialogs ask of the session's script: whether one runs, its step, how its
/// errors reach the user. The dialogs stand below the scripting subsystem, so the
/// program's script runtime implements this and installs itself when it becomes the
/// session's runtime; with none installed no script runs.
class RunningScript {
public:
    /// The engine side of the runtime: run state, step, abort and error settings.
    virtual Quarn::ScriptRuntimeBase& GetRuntimeBase() = 0;
    /// The name of the current step as the user sees it; empty when none runs.
    virtual const Quarn::unistring& GetStepName() const = 0;
    /// Whether a step error reaches the user although the script captures errors.
    virtual bool MustReportError(const Quarn::Error& error) const = 0;
    /// Whether the script keeps the document windows still (Freeze Window).
    virtual bool IsWindowFrozen() const = 0;

    // What the layout's views and the table view's commands ask of it.
    /// Holds a command that a script trigger took over, to run again on the
    /// same window once the trigger's script is done.
    virtual void CaptureCommandForTrigger(uint32_t command) = 0;

protected:
    ~RunningScript() = default;
};

RunningScript* GetRunningScript();
void SetRunningScript(RunningScript* script);
/// The installed script's runtime, or null when none is installed.
Quarn::ScriptRuntimeBase* GetRunningScriptRuntime();
