#pragma once

#include "dbcore/DBError.h"
#include "ovengine/ScriptRuntimeBase.h"

namespace Quarn {
class OVSession;
class OVWindowModel;
} // namespace Quarn

/// The shared client tier's script runtime, over the engine's: what scripts
/// ask of the document window and its views (the Freeze Window state, the
/// animation the views may play, Scroll Window and Refresh Object), and the
/// run loop held back while a card window fades in. The program's runtime
/// derives from it.
class DSScriptRuntimeBase : public Quarn::ScriptRuntimeBase {
public:
    explicit DSScriptRuntimeBase(Quarn::OVSession* session) : Quarn::ScriptRuntimeBase(session) {}

    /// A freeze holds while a script runs; a forced one (a modal operation
    /// keeping the window still) also when none runs.
    bool IsWindowFrozen() const { return mFreezeOn && (mFreezeForced || IsRunning()); }
    void SetWindowFrozen(bool frozen, bool forced = false);
    bool IsFreezeForced() const { return mFreezeForced; }

    /// The engine's setting; while a script runs the views animate as it says.
    void SetScriptAnimation(bool on) override;
    /// Nothing runs while a card window fades in (the run loop is suspended).
    Quarn::DBError DoRunLoop() override;
    void SuspendRunLoop() { mRunLoopSuspended = true; }
    bool IsRunLoopSuspended() const { return mRunLoopSuspended; }
    /// The suspension ends; the views animate as the running script says, or
    /// freely when none runs.
    void ResetRunLoopState();
    /// Ends the suspension and lets the script that waited go on.
    void ResumeRunLoop();

    /// Refresh Object: the step's first calculation names the object, its
    /// second the repetition. 116 when the window's layout has no object of
    /// that name; nothing in a layout the account may not see. With `flush`
    /// a portal's related records are read again first.
    Quarn::DBError DoRefreshObject(Quarn::OVWindowModel& window, bool flush) override;
    /// Scroll Window: the step's value asks for 1 home, 2 end, 3 page up,
    /// 4 page down or 5 the selection (others: no scroll). The window scrolls
    /// at once when nothing of its views waits to be rebuilt; a frozen window
    /// keeps the request for its next refresh; otherwise its views are
    /// brought up to date first.
    Quarn::DBError ApplyScrollWindowStep(Quarn::OVWindowModel* window);

private:
    bool mFreezeOn{false};
    bool mFreezeForced{false};
    bool mRunLoopSuspended{false};
};

/// The session's script runtime, as the document window and its views see it:
/// the one installed as the running script (ui/dialogs/RunningScript.h); none
/// while no runtime is installed.
DSScriptRuntimeBase* GetWindowScriptRuntime();
