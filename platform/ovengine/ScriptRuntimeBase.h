#pragma once

#include "basekit/Coord.h"
#include "basekit/NotificationSubject.h"
#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/TriggerAction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Quarn {

class DBCalcFormula;
class OVFileUser;
class OVODBCConnProfile;
class OVPluginHelper;
class OVScript;
struct ScriptStepOptions;
class OVSession;
class OVWindowModel;
struct ScriptTrigger;

/// One running script on the stack: which script of which file, where it
/// stands, what it was given and will hand back, its own variables and the
/// access it runs with.
class ScriptStackElement {
public:
    OVFileUser* fileUser{nullptr};
    KTSerialKey<9> scriptKey;
    /// The steps as they were when the script started: edits made meanwhile
    /// reach the next run, not this one.
    std::shared_ptr<const OVScript> script;
    /// The step performed now (or last).
    size_t index{0};
    /// The step to perform next; a jump sets it.
    size_t next{0};
    DBData parameter;
    DBData result;
    /// $name variables, by name folded to lower case.
    std::map<unistring, DBData> locals;
    /// The script runs with full access whatever the account may do.
    bool fullAccess{false};
    /// The script catalog's access level for the script (3 = may be changed).
    int32_t access{3};
    /// The layout the script's window showed when the script started.
    KTSerialKey<9> originalLayoutKey;
    /// When a button started the script: the layout that owns the button.
    KTSerialKey<9> buttonLayoutKey;
    /// Error capture of this script (and the scripts it calls, until they set their own).
    bool captureErrors{false};
    bool allowAbort{true};

    /// Whether steps of this frame are checked before they run: a frame whose
    /// script is gone or finished has nothing to check.
    bool IsCheckable() const;
    /// Whether the frame runs without restriction on what may be watched of it.
    bool IsDebugExempt() const { return fullAccess; }
    bool IsButtonFrame() const { return buttonLayoutKey.GetValue() != 0; }
};

/// The steps of the current frame, as the runtime reads them.
class ScriptStepList {
public:
    explicit ScriptStepList(const ScriptStackElement* frame) : mFrame(frame) {}
    /// The step performed now, or last.
    size_t GetCurrentIndex() const { return mFrame ? mFrame->index : 0; }
    /// The step performed next unless a step jumps.
    size_t GetNextIndex() const { return mFrame ? mFrame->next : 0; }
    size_t GetStepCount() const;
    const ScriptStep* GetStep(size_t index) const;
    /// A disabled step (stored with a negative id) is passed over.
    bool IsStepEnabled(size_t index) const;

private:
    const ScriptStackElement* mFrame;
};

/// The trigger whose script runs or waits: the window that fired it and
/// whether its script runs now.
struct ScriptTriggerState {
    OVWindowModel* window{nullptr};
    int32_t trigger{0};
    bool running{false};
};

/// The model the script debugger and the Data Viewer read; its observers hear
/// the part of the display that is due (UIUpdate) or everything (FullUIUpdate).
class ScriptDataModel : public NotificationSubject {
public:
    static constexpr int32_t kFullUpdate = -1;
    void UIUpdate(int32_t part) { Notify(part); }
    void FullUIUpdate() { Notify(kFullUpdate); }
    /// Whether the script pauses at a step that failed, for the user to look.
    bool GetPauseOnError() const { return mPauseOnError; }
    void SetPauseOnError(bool on) { mPauseOnError = on; }

private:
    bool mPauseOnError{false};
};

/// The engine's script interpreter of one session: it runs the scripts of the
/// open files step by step, keeps the stack of running scripts with their
/// parameters, results and variables, the global variables, the scripts that
/// wait to run, pauses, aborts and the last error. Steps that need the user
/// interface go to the program through DispatchStep; the operations named Do
/// are the engine's answers where the program offers nothing (error 3: not
/// available here). Its observers hear when the display a script held back
/// may catch up (a frozen window let go).
class ScriptRuntimeBase : public RefCountedObj, public NotificationSubject {
public:
    /// Step results beside the engine's errors.
    static constexpr int32_t kStepNotAvailable = 3;
    static constexpr int32_t kStepForEngine = 4;
    static constexpr int32_t kStepOptionsMissing = 5;
    /// How deep scripts may call scripts before the call is refused.
    static constexpr size_t kMaxStackDepth = 1000;
    /// The error of a call beyond kMaxStackDepth.
    static constexpr int32_t kStackTooDeep = 3761;
    /// The error of a script that is not there (any more).
    static constexpr int32_t kScriptMissing = 104;
    /// Go to Record/Request/Page past the first or last one.
    static constexpr int32_t kGotoOutOfRange = 101;

    explicit ScriptRuntimeBase(OVSession* session = nullptr);

    /// The session that made the runtime; none for a runtime made on its own.
    OVSession* GetSession() const { return mSession; }

    // ---- The virtual operations, in the order the program overrides them ----
    ~ScriptRuntimeBase() override;
    /// Whether a host asked to stop the script: never here.
    virtual bool IsServerAbort() const { return false; }
    virtual void SetScriptAnimation(bool on) { mAnimation = on; }
    /// Stops every running, paused and queued script at once.
    virtual void AbortScript();
    /// Stops every running script but leaves the queued ones to run.
    virtual void HaltScript();
    /// Idle work: a pause whose time is up resumes, queued scripts start.
    virtual void OnIdle();
    /// The file's scripts stop (their steps would act on a file that is gone).
    virtual void OnCloseFile(OVFileUser& fileUser);
    /// Seconds left of a timed pause; -1.0 without limit, 0 when not paused.
    virtual double GetPauseTime() const;
    /// Whether record commands ask before they delete or revert; a script may
    /// turn the questions off for what it does.
    virtual bool GetConfirmation() const { return mConfirmation; }
    /// Performs the current step of the top frame and moves on.
    virtual DBError ExecuteScriptStep();
    virtual DBError DoToggleStatusArea(OVWindowModel& window);
    virtual DBError DoToggleTextRuler(OVWindowModel& window);
    /// Starts the first queued script and runs until the stack is empty, the
    /// script pauses or is aborted.
    virtual DBError Run();
    virtual void ExitModalWindowState();
    virtual void EnterModalWindowState();
    /// Whether user actions fire the script triggers of layouts and objects.
    virtual bool AllowTriggers() const { return mUserTriggersEnabled; }
    virtual bool AllowFileTriggers() const { return mUserTriggersEnabled; }
    /// Whether the error is one that other users' work causes (a record, item
    /// or file in use, locked, changed meanwhile): the user is asked whether
    /// the script goes on rather than only told.
    /// Here: 301 to 304 (a record, item, layout or table in use or being
    /// changed by someone else) and 308 (an item in use by named users).
    virtual bool SharedErrorsThatCauseConfirmAlert(int32_t error) const { return IsSharedConfirmError(error); }
    virtual void SetSkipScriptRuntime(bool skip) { mSkipScriptRuntime = skip; }
    /// The program performs the current step; `performed` tells the engine the
    /// step did its work through a command. kStepForEngine: the engine
    /// performs it (the engine's own answer for every step).
    virtual DBError DispatchStep(bool& performed);
    /// After DispatchStep, with its result.
    virtual void PostDispatchStep(const DBError& /*result*/) {}
    /// The error a script reads for an error of the engine; unchanged here.
    virtual int32_t MapError(int32_t error) const { return error; }
    /// Runs steps until the stack is empty, the script pauses or is aborted.
    virtual DBError DoRunLoop();
    virtual void OnRunStateChange(bool /*started*/) {}
    virtual void OnAbortStateChange(bool /*allow*/) {}
    virtual void OnDebugStateChange() {}
    /// A script opens a window of this rectangle; `restore` undoes a zoom.
    virtual void OnWindowCreate(CoordRect& /*rect*/, bool /*restore*/) {}
    virtual void OnDebugPreCleanup() {}
    virtual void OnDebugCleanup() {}
    /// Before each step; true when the program paused the script there.
    virtual bool OnStepCheck() { return false; }
    virtual void OnSetLastError(int32_t /*error*/) {}
    /// The outermost script ended with this result.
    virtual void OnFinalScriptResult(const DBData& /*result*/) {}
    /// A step failed: without error capture the script stops unless the
    /// error is one a step leaves for the script to test.
    virtual void CheckError(const DBError& error);
    virtual DBError SpecifyRecordNumber(OVWindowModel& window, int32_t& number);
    virtual bool OkToPerformScript(OVFileUser& /*fileUser*/) { return true; }
    /// Asked before a script's first step: an error keeps the script from
    /// starting and is its caller's result.
    virtual DBError CheckScriptBeforeRun(const OVScript& /*script*/) { return DBError(); }
    virtual DBError DoUndoRedo(OVWindowModel& window, int32_t direction);
    virtual DBError DoRelogin(OVWindowModel& window);
    virtual DBError DoCreateWindow(OVWindowModel& window);
    virtual DBError DoSendMail(OVWindowModel& window);
    virtual DBError DoRefreshWindow(OVWindowModel& window);
    virtual DBError DoRefreshPortal(OVWindowModel& window);
    virtual DBError DoAskOpenFile(OVWindowModel& window);
    virtual DBError DoChangePassword(OVWindowModel& window);
    virtual DBError DoChangePasswordUI(OVWindowModel& window);
    virtual DBError DoQuickFind(OVWindowModel& window);
    virtual DBError DoClosePopover(OVWindowModel& window);
    /// Refresh Object: the named object of the window shows its contents
    /// again (`flush`: its related records are read again first). The
    /// engine's window has no views: nothing to refresh.
    virtual DBError DoRefreshObject(OVWindowModel& /*window*/, bool /*flush*/) { return DBError(kStepNotAvailable); }
    virtual DBError DoZoomLevel(OVWindowModel& window);
    virtual DBError DoInstallFile(OVWindowModel& window, OVPluginHelper* helper);
    virtual DBError DoInsertFromDevice(OVWindowModel& window);
    virtual DBError DoAVPlayerOperation(OVWindowModel& window);
    virtual DBError DoInsertFromURLUI(OVWindowModel& window);
    /// Execute SQL shows the step's statement before it runs: the user may
    /// change it (`statement` in and out) and the data source (`profile`).
    virtual DBError DoExecuteSQLUI(OVWindowModel& window, unistring& statement, OVODBCConnProfile& profile);
    virtual DBError DoToggleTouchKeyboard(OVWindowModel& window);
    virtual DBError DoToggleMenubar(OVWindowModel& window);

    // ---- Run state ----
    /// A script is on the stack (running or paused).
    bool IsRunning() const { return mRunning; }
    /// A script is on the stack and not paused.
    bool IsScriptRunning() const { return mRunning && !mPaused; }
    /// A script waits to start at the next chance the main loop gives.
    bool IsQueued() const { return mQueued || !mQueue.empty(); }
    bool IsPaused() const { return mPaused; }
    /// Paused by the script itself and waiting for the user to go on.
    bool IsTrulyPaused() const { return mPaused && !mTriggerAutoPaused; }
    /// Paused by a script trigger that waits for the user, not by the script's
    /// own Pause step.
    bool IsTriggerAutoPaused() const { return mTriggerAutoPaused; }
    void SetTriggerAutoPaused(bool on) { mTriggerAutoPaused = on; }
    bool IsTriggerActive() const { return mTriggerState != nullptr; }
    ScriptTriggerState* GetActiveTriggerState() const { return mTriggerState.get(); }
    void SetActiveTriggerState(std::unique_ptr<ScriptTriggerState> state) { mTriggerState = std::move(state); }
    /// Whether the user may stop the running script; scripts allow it unless
    /// they turn it off.
    bool AllowAbort() const;
    void SetAllowAbort(bool on);
    /// `pause` true: the running script pauses, for `seconds` (-1.0: until the
    /// user resumes it); false: a paused script goes on at the next Run.
    void PauseScript(bool pause, double seconds);
    /// The script stops where it is without pausing for the user: used while a
    /// modal dialog of the script is up; Run resumes it.
    void SuspendScript();
    /// Continue: a script paused until the user goes on resumes where it
    /// stopped and runs on; kStepNotAvailable when none is paused so.
    DBError ResumeScript();
    /// Pause/Resume Script: a paused script resumes, a running one pauses
    /// (for the step's time, else without limit).
    DBError DoPauseResume();
    bool IsScriptInRuntimeStack(const OVFileUser& fileUser, const KTAbstractKey& scriptKey) const;

    // The states as the program drives them where no script of the engine is
    // behind them (the window a dialog waits in, a test's own state).
    void SetRunning(bool on) { mRunning = on; }
    void SetQueued(bool on) { mQueued = on; }
    void SetPaused(bool on) { mPaused = on; }
    /// The window a paused script waits in; none.
    OVWindowModel* GetPausedWindow() const { return mPausedWindow.get(); }
    void SetPausedWindow(OVWindowModel* window);

    /// A script's full access is off while drawing (TemporaryFullAccessDisabler); nests.
    void DisableFullAccess() { ++mFullAccessDisabled; }
    void RestoreFullAccess() {
        if (mFullAccessDisabled > 0) --mFullAccessDisabled;
    }
    bool IsFullAccessDisabled() const { return mFullAccessDisabled > 0; }
    bool AreUserTriggersEnabled() const { return mUserTriggersEnabled; }
    void SetUserTriggersEnabled(bool on) { mUserTriggersEnabled = on; }
    void SetConfirmation(bool on) { mConfirmation = on; }
    bool IsScriptAnimation() const { return mAnimation; }
    bool GetSkipScriptRuntime() const { return mSkipScriptRuntime; }
    bool IsInModalWindowState() const { return mModalDepth > 0; }

    // ---- The current step ----
    /// The current step of the top frame; none when no script runs.
    const ScriptStep* GetCurrentStep() const;
    /// The steps the current step's options are read against.
    const OVScript* GetCurrentListPtr() const;
    /// What the current step keeps beyond its record; none when no script runs.
    const ScriptStepOptions* GetCurrentStepOptions() const;
    /// The current step's id without its sign (0 when none runs).
    int32_t GetStepID() const;
    bool HasFlag(uint32_t flag) const;
    /// The step the program acts in when no script of the engine runs (a
    /// dialog standing for a step).
    void SetCurrentStep(int32_t stepID, uint32_t flags) {
        mStepID = stepID;
        mStepFlags = flags;
    }
    ScriptStepList GetStepList() const { return ScriptStepList(GetCurrentStackFrame()); }
    ScriptStackElement* GetCurrentStackFrame() const;
    const std::vector<std::unique_ptr<ScriptStackElement>>& GetScriptStack() const { return mStack; }

    // ---- Evaluation ----
    /// Calculation n of the current step, in the context of the script's
    /// window (its record) with the script's variables.
    DBError SolveCalculation(int32_t index, DBData& result);
    /// Sets $local (the current frame) or $$global; other names are refused.
    DBError DoSetVariable(const unistring& name, const DBData& value);
    /// The variable by its full name; false when it is not set.
    bool GetVariable(const unistring& name, DBData& value) const;
    /// The $$global variables, by name folded to lower case.
    const std::map<unistring, DBData>& GetGlobalVariables() const { return mGlobals; }
    /// Go to Record/Request/Page's target from the step's option (first,
    /// last, previous, next, or calculation 0's number), kept within lowest
    /// and highest. `exitLoop`: next or previous went past the end with the
    /// step's exit-after-last flag; the target is then the current one.
    DBError GetGotoValue(int64_t current, int64_t lowest, int64_t highest, int64_t& target, bool& exitLoop);
    /// Go to Record/Request/Page went past the last one with exit after
    /// last: the enclosing loop ends.
    void ProcessExitLoop();
    /// The rectangle of the current step's calculations 0-3 (top, left, height,
    /// width); an empty calculation keeps the window's own edge.
    DBError GetSpecifiedWindowRect(OVWindowModel& window, CoordRect& rect);
    /// The window the current step names; none when it names none.
    OVWindowModel* GetLimitWindow() const { return nullptr; }

    // ---- Errors ----
    int32_t GetLastError() const { return mLastError; }
    void SetLastError(int32_t error);
    /// Errors that reach the user even under error capture: none of the
    /// engine's own.
    bool NeverSuppressError(int32_t /*error*/) const { return false; }
    /// The button a Show Custom Dialog ended with (1-3, 0 = none).
    void SetLastMessageHit(int32_t button) { mLastMessageHit = button; }
    int32_t GetLastMessageHit() const { return mLastMessageHit; }
    /// Errors of the running script are kept for the script to read, not shown.
    bool CaptureErrors() const;
    void SetCaptureErrors(bool on);
    static bool IsSharedConfirmError(int32_t error) { return (error >= 301 && error <= 304) || error == 308; }

    // ---- Engine steps the program calls ----
    /// Moves into the field the current step names; 0 when it names none.
    DBError DoGoToField(OVWindowModel& window);
    DBError DoOpenFile(OVWindowModel& window, bool& performed);
    DBError DoCloseFile(OVFileUser* fileUser);
    DBError InstallOnTimerScript(OVWindowModel& window);
    DBError DoPerformWebScript(OVWindowModel& window);

    // ---- Windows and triggers ----
    /// The window the running script acts on; with `front`, the front window
    /// when the script has none.
    OVWindowModel* GetWindow(bool front) const;
    void SetWindow(OVWindowModel* window);
    /// Takes an action that a trigger's script interrupted; it is performed
    /// once the script is done (`withState`: the active object's state was
    /// saved with it).
    void CaptureTriggerAction(std::unique_ptr<TriggerAction> action, bool withState);
    /// Drops the captured actions without performing them.
    void ClearActiveTriggerAction() { mCapturedActions.clear(); }
    /// Takes one captured action back, unperformed; none when it is not held
    /// (any more).
    std::unique_ptr<TriggerAction> TakeCapturedAction(const TriggerAction* action);
    size_t GetCapturedActionCount() const { return mCapturedActions.size(); }
    /// The captured action at the index, in capture order; none past the end.
    const TriggerAction* GetCapturedAction(size_t index) const;
    /// After the trigger's script: performs and deletes the captured actions,
    /// in their order; those they capture again wait for the next time.
    void PerformCapturedActions(OVWindowModel& window);
    /// Runs the script of that name in the file (the window's file when none
    /// is given).
    DBError ResolveScriptFileAndCallScript(OVWindowModel* window, OVFileUser* fileUser, const unistring& name,
                                           const DBData& parameter);
    /// Starts the script: queued when another runs (it starts when that one is
    /// done), else run at once through Run.
    DBError CallScript(OVWindowModel* window, OVFileUser& fileUser, const KTAbstractKey& scriptKey,
                       const DBData& parameter);
    /// The same, the script starting with these local ($name) variables set;
    /// names that are not local variables' are left out.
    DBError CallScript(OVWindowModel* window, OVFileUser& fileUser, const KTAbstractKey& scriptKey,
                       const DBData& parameter, const std::map<unistring, DBData>& locals);
    /// Queues the script without running it; Run or the next idle starts it.
    DBError QueueScript(OVWindowModel* window, OVFileUser& fileUser, const KTAbstractKey& scriptKey,
                        const DBData& parameter);
    /// Runs the script the trigger names, in the window's file, for the
    /// window (OVWindowModel::CallScriptTrigger says what it returns). A
    /// trigger set off while a trigger's script is under way does not run, so
    /// that a script cannot set off its own trigger without end. Another
    /// file's script (the trigger's file reference names a data source of the
    /// window's file) runs in that file, in a window of it; kScriptMissing
    /// when its file or script is not reached.
    DBError RunScriptTrigger(OVWindowModel& window, const ScriptTrigger& trigger);
    /// Starts what is queued (the main loop calls it after a command).
    virtual void StartQueuedScripts();

    ScriptDataModel& DataModel() { return mDataModel; }
    const ScriptDataModel& DataModel() const { return mDataModel; }
    /// The result the outermost script last ended with.
    const DBData& GetFinalResult() const { return mFinalResult; }

    /// The clock timed pauses run on, in seconds; tests give their own.
    void SetClock(std::function<double()> clock) { mClock = std::move(clock); }

    /// A formula evaluated in the context of the script's window (else the
    /// front window), as a step's calculation is; plug-ins ask for this.
    DBError EvaluateInContext(const unistring& text, DBData& result) { return EvaluateText(text, result); }

    /// The result the last script that ended handed back (its caller reads it).
    const DBData& GetLastScriptResult() const { return mLastScriptResult; }

protected:
    /// The engine's own performance of the current step (kStepNotAvailable for
    /// a step it does not know).
    virtual DBError PerformEngineStep(const ScriptStep& step);
    /// A calculation's text evaluated like the current step's calculations.
    DBError EvaluateText(const unistring& text, DBData& result);
    /// In that window's context (its file, layout and record).
    DBError EvaluateText(const unistring& text, DBData& result, OVWindowModel* window);
    /// Moves into the field the current step names; 0 when it names none.
    DBError GoToStepField(OVWindowModel& window);
    /// Execute SQL: the step's statement, as the user wrote it or as the
    /// step's calculation makes it, runs on the step's ODBC data source.
    DBError PerformExecuteSQL(const ScriptStep& step, const ScriptStepOptions& options, OVWindowModel* window);
    double Now() const;

private:
    // Windows are held while a script may act on them: a window closed
    // meanwhile is no longer shown, but its model is never gone.
    struct QueuedScript {
        RefCountedObjPtr<OVWindowModel> window;
        OVFileUser* fileUser{nullptr};
        KTSerialKey<9> scriptKey;
        DBData parameter;
        std::map<unistring, DBData> locals;
    };
    DBError PushFrame(OVFileUser& fileUser, const KTAbstractKey& scriptKey, const DBData& parameter);
    void PopFrame();
    void EndRun(bool aborted);
    void SetRunState(bool running);

    OVSession* mSession{nullptr};
    bool mRunning{false};
    bool mQueued{false};
    bool mPaused{false};
    bool mSuspended{false};
    double mPauseUntil{-1.0};
    int32_t mFullAccessDisabled{0};
    bool mTriggerAutoPaused{false};
    RefCountedObjPtr<OVWindowModel> mPausedWindow;
    RefCountedObjPtr<OVWindowModel> mWindow;
    bool mAllowAbort{true};
    bool mUserTriggersEnabled{false};
    bool mCaptureErrors{false};
    bool mConfirmation{true};
    bool mAnimation{true};
    bool mSkipScriptRuntime{false};
    bool mInRunLoop{false};
    int32_t mModalDepth{0};
    int32_t mLastError{0};
    int32_t mLastMessageHit{0};
    int32_t mStepID{0};
    uint32_t mStepFlags{0};
    std::vector<std::unique_ptr<ScriptStackElement>> mStack;
    std::vector<QueuedScript> mQueue;
    std::map<unistring, DBData> mGlobals;
    std::unique_ptr<ScriptTriggerState> mTriggerState;
    std::vector<std::unique_ptr<TriggerAction>> mCapturedActions;
    ScriptDataModel mDataModel;
    DBData mFinalResult;
    DBData mLastScriptResult;
    std::function<double()> mClock;
    /// The calculations already checked, by the text they were made from:
    /// a loop does not check its conditions again on every pass.
    struct CompiledCalc {
        unistring text;
        KTSerialKey<9> context;
        std::shared_ptr<const DBCalcFormula> formula;
    };
    std::map<const unistring*, CompiledCalc> mCompiled;
};

} // namespace Quarn
