#pragma once

#include "basekit/NotificationSubject.h"
#include "basekit/RefCountedObj.h"
#include "ovengine/TriggerAction.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

class OVSession;
class OVWindowModel;

/// The engine's script runtime of one session: whether a script runs, waits
/// or is paused, and what the user may do to it. The program's runtime derives
/// from it and drives the states; until scripts run here the base only keeps
/// them and counts the requests to start and abort. Its observers hear when
/// the display a script held back may catch up (a frozen window let go).
class ScriptRuntimeBase : public RefCountedObj, public NotificationSubject {
public:
    explicit ScriptRuntimeBase(OVSession* session = nullptr) : mSession(session) {}

    /// The session that made the runtime; none for a runtime made on its own.
    OVSession* GetSession() const { return mSession; }

    bool IsRunning() const { return mRunning; }
    void SetRunning(bool on) { mRunning = on; }
    /// A script waits to start at the next chance the main loop gives.
    bool IsQueued() const { return mQueued; }
    void SetQueued(bool on) { mQueued = on; }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool on) { mPaused = on; }
    /// A script's full access is off while drawing (TemporaryFullAccessDisabler); nests.
    void DisableFullAccess() { ++mFullAccessDisabled; }
    void RestoreFullAccess() {
        if (mFullAccessDisabled > 0) --mFullAccessDisabled;
    }
    bool IsFullAccessDisabled() const { return mFullAccessDisabled > 0; }
    /// Paused by a script trigger that waits for the user, not by the script's
    /// own Pause step.
    bool IsTriggerAutoPaused() const { return mTriggerAutoPaused; }
    void SetTriggerAutoPaused(bool on) { mTriggerAutoPaused = on; }
    /// Paused by the script itself and waiting for the user to go on.
    bool IsTrulyPaused() const { return mPaused && !mTriggerAutoPaused; }
    /// The window a paused script waits in; none.
    OVWindowModel* GetPausedWindow() const { return mPausedWindow; }
    void SetPausedWindow(OVWindowModel* window) { mPausedWindow = window; }
    /// Whether the user may stop the running script; scripts allow it unless
    /// they turn it off.
    bool AllowAbort() const { return mAllowAbort; }
    void SetAllowAbort(bool on) { mAllowAbort = on; }
    /// Whether user actions fire the script triggers of layouts and objects.
    bool AreUserTriggersEnabled() const { return mUserTriggersEnabled; }
    void SetUserTriggersEnabled(bool on) { mUserTriggersEnabled = on; }

    /// Whether record commands ask before they delete or revert; a script may
    /// turn the questions off for what it does.
    bool GetConfirmation() const { return mConfirmation; }
    void SetConfirmation(bool on) { mConfirmation = on; }

    /// Errors of the running script are kept for the script to read, not shown.
    bool CaptureErrors() const { return mCaptureErrors; }
    void SetCaptureErrors(bool on) { mCaptureErrors = on; }
    /// The error the running script's Get(LastError) reads: 1 when the user
    /// cancelled a question the script caused.
    int32_t GetLastError() const { return mLastError; }
    void SetLastError(int32_t error) { mLastError = error; }
    /// Whether the error is one that other users' work causes (a record, item
    /// or file in use, locked, changed meanwhile): the user is asked whether
    /// the script goes on rather than only told.
    /// Here: 301 to 304 (a record, item, layout or table in use or being
    /// changed by someone else) and 308 (an item in use by named users).
    static bool SharedErrorsThatCauseConfirmAlert(int32_t error) {
        return (error >= 301 && error <= 304) || error == 308;
    }
    /// The current script step: its id (0 when none runs) and its step flags.
    int32_t GetStepID() const { return mStepID; }
    bool HasFlag(uint32_t flag) const { return (mStepFlags & flag) != 0; }
    void SetCurrentStep(int32_t stepID, uint32_t flags) {
        mStepID = stepID;
        mStepFlags = flags;
    }

    virtual void StartQueuedScripts() { ++mStartQueuedCount; }
    virtual void AbortScript() { ++mAbortCount; }
    int32_t GetStartQueuedCount() const { return mStartQueuedCount; }
    int32_t GetAbortCount() const { return mAbortCount; }

    /// Takes an action that a trigger's script interrupted; it is performed
    /// once the script is done (`withState`: the active object's state was
    /// saved with it).
    void CaptureTriggerAction(std::unique_ptr<TriggerAction> action, bool /*withState*/) {
        mCapturedActions.push_back(std::move(action));
    }
    size_t GetCapturedActionCount() const { return mCapturedActions.size(); }
    /// After the trigger's script: performs and deletes the captured actions,
    /// in their order; those they capture again wait for the next time.
    void PerformCapturedActions(OVWindowModel& window) {
        std::vector<std::unique_ptr<TriggerAction>> actions = std::move(mCapturedActions);
        mCapturedActions.clear();
        for (const std::unique_ptr<TriggerAction>& action : actions)
            action->PerformAction(window);
    }

private:
    OVSession* mSession{nullptr};
    bool mRunning{false};
    bool mQueued{false};
    bool mPaused{false};
    int32_t mFullAccessDisabled{0};
    bool mTriggerAutoPaused{false};
    OVWindowModel* mPausedWindow{nullptr};
    bool mAllowAbort{true};
    bool mUserTriggersEnabled{false};
    bool mCaptureErrors{false};
    bool mConfirmation{true};
    int32_t mLastError{0};
    int32_t mStepID{0};
    uint32_t mStepFlags{0};
    int32_t mStartQueuedCount{0};
    int32_t mAbortCount{0};
    std::vector<std::unique_ptr<TriggerAction>> mCapturedActions;
};

} // namespace Quarn
