/*
 * Runs scripts one step at a time from a queue and a stack of frames. A call puts an entry on
 * mQueue; Run enters DoRunLoop, which makes a frame of the first entry whenever mStack is empty
 * and then performs steps until nothing is left or the script pauses or is suspended. A step is
 * offered to DispatchStep first and goes to PerformEngineStep when the answer is kStepForEngine.
 * mInRunLoop keeps the loop single: a script called from inside a step waits in the queue until
 * the stack is empty. EndRun is the common way out and resets what belongs to a run, while
 * globals, the last error and the last results outlive it.
 */
#include "ovengine/ScriptRuntimeBase.h"

#include "ovengine/DataSourceFiles.h"
#include "ovengine/ScriptCallerWindows.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <map>
#include <chrono>

namespace Quarn {

namespace {

// Variables are stored and looked up under the folded name, so $Total and $total are one variable.
// Code that touches locals or mGlobals directly must fold the name too.
unistring VariableKey(const unistring& name) {
    return FoldCase(name);
}

// At least one character must follow the prefix: $$x is a global, a bare $$ is neither global nor
// local.
bool IsGlobalName(const unistring& name) {
    return name.size() > 2 && name[0] == u'$' && name[1] == u'$';
}

// The second character decides: $x is local, while $ alone and everything that starts with $$ is
// refused.
bool IsLocalName(const unistring& name) {
    return name.size() > 1 && name[0] == u'$' && name[1] != u'$';
}

} // namespace

bool ScriptStackElement::IsCheckable() const {
    return script && index < script->GetStepCount();
}

size_t ScriptStepList::GetStepCount() const {
    return mFrame && mFrame->script ? mFrame->script->GetStepCount() : 0;
}

const ScriptStep* ScriptStepList::GetStep(size_t index) const {
    if (!mFrame || !mFrame->script) return nullptr;
    const OVScript::Step* step = mFrame->script->GetStep(index);
    return step ? &step->step : nullptr;
}

bool ScriptStepList::IsStepEnabled(size_t index) const {
    const ScriptStep* step = GetStep(index);
    return step && step->IsEnabled();
}

ScriptRuntimeBase::ScriptRuntimeBase(OVSession* session) : mSession(session) {}

ScriptRuntimeBase::~ScriptRuntimeBase() = default;

double ScriptRuntimeBase::Now() const {
    // A clock given through SetClock wins. The default is the steady clock, so setting the system
    // time neither shortens nor prolongs a timed pause.
    if (mClock) return mClock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- Run state ----

void ScriptRuntimeBase::SetRunState(bool running) {
    // The hook hears changes only, so callers may set the same state repeatedly. EndRun relies on
    // this test when it sets mRunning by hand first.
    if (mRunning == running) return;
    mRunning = running;
    OnRunStateChange(running);
}

bool ScriptRuntimeBase::AllowAbort() const {
    // The top frame's own setting counts while a script is on the stack; mAllowAbort is what an
    // outermost script starts with.
    if (const ScriptStackElement* frame = GetCurrentStackFrame()) return frame->allowAbort;
    return mAllowAbort;
}

void ScriptRuntimeBase::SetAllowAbort(bool on) {
    // Read before either value is written, since AllowAbort looks at the same two places and would
    // otherwise show no change.
    const bool before = AllowAbort();
    mAllowAbort = on;
    // Only the top frame changes, so a called script that turns abort off does not alter the
    // setting its caller goes on with.
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->allowAbort = on;
    if (before != on) OnAbortStateChange(on);
}

bool ScriptRuntimeBase::CaptureErrors() const {
    if (const ScriptStackElement* frame = GetCurrentStackFrame()) return frame->captureErrors;
    return mCaptureErrors;
}

void ScriptRuntimeBase::SetCaptureErrors(bool on) {
    // As with abort, the member keeps the value for the next outermost script and the frame keeps
    // it for the script that runs now.
    mCaptureErrors = on;
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->captureErrors = on;
}

void ScriptRuntimeBase::PauseScript(bool pause, double seconds) {
    // Resuming only clears the pause. The steps go on when Run is called, which would return at
    // once while mPaused is still set.
    if (!pause) {
        if (!mPaused) return;
        mPaused = false;
        mPauseUntil = -1.0;
        mPausedWindow = nullptr;
        return;
    }
    // A second pause during a pause is ignored, so the first deadline stands.
    if (mStack.empty() || mPaused) return;
    mPaused = true;
    // A negative time means no limit and is stored as -1.0. Zero seconds gives a deadline of now:
    // the script still stops and goes on at the next idle.
    mPauseUntil = seconds >= 0.0 ? Now() + seconds : -1.0;
    // Asks for the script's own window without falling back to the front one, so this may be null.
    mPausedWindow = GetWindow(false);
    // A paused script has mRunning false although its frames stay on the stack. DoRunLoop sets it
    // again when the script goes on.
    SetRunState(false);
}

void ScriptRuntimeBase::SuspendScript() {
    // The step under way still finishes; DoRunLoop sees the flag before the next one. Unlike a
    // pause this leaves mRunning set and has no deadline.
    if (!mStack.empty()) mSuspended = true;
}

double ScriptRuntimeBase::GetPauseTime() const {
    if (!mPaused) return 0.0;
    if (mPauseUntil < 0.0) return -1.0;
    const double left = mPauseUntil - Now();
    // A deadline already passed gives 0.0, not a negative number, because -1.0 stands for a pause
    // without limit.
    return left > 0.0 ? left : 0.0;
}

DBError ScriptRuntimeBase::DoPauseResume() {
    if (mPaused) {
        // The pause must be cleared before Run, which does nothing for a paused script.
        PauseScript(false, 0.0);
        return Run();
    }
    if (mStack.empty()) return DBError(kStepNotAvailable);
    double seconds = -1.0;
    // Step value 1 marks a pause with a duration, taken from calculation 0 in seconds. With
    // another value the pause has no limit.
    if (const ScriptStep* step = GetCurrentStep(); step && step->GetStepValue() == 1) {
        DBData duration;
        if (DBError error = SolveCalculation(0, duration); error.IsError()) return error;
        seconds = duration.GetAsNumber();
        // A computed -5 becomes 0, because PauseScript would take a negative time as a pause
        // without end.
        if (seconds < 0.0) seconds = 0.0;
    }
    PauseScript(true, seconds);
    return DBError();
}

DBError ScriptRuntimeBase::ResumeScript() {
    // A pause made by a trigger is refused here as well; IsTrulyPaused leaves it out.
    if (!IsTrulyPaused()) return DBError(kStepNotAvailable);
    PauseScript(false, 0.0);
    return Run();
}

bool ScriptRuntimeBase::IsScriptInRuntimeStack(const OVFileUser& fileUser,
                                               const KTAbstractKey& scriptKey) const {
    // File and key must both match, as a key alone does not tell the file. The whole stack is
    // searched, callers included, but not the scripts still queued.
    for (const auto& frame : mStack)
        if (frame->fileUser == &fileUser && frame->scriptKey == scriptKey) return true;
    return false;
}

void ScriptRuntimeBase::EndRun(bool aborted) {
    // Taken before the flags are cleared. A paused script has mRunning false but still counts as
    // active, so its end is reported.
    const bool wasActive = mRunning || mPaused;
    // The caller windows are kept by frame address. They are taken out before the frames are
    // deleted, or a later frame at the same address would find an old entry and the window would
    // stay referenced.
    for (const auto& frame : mStack) {
        bool kept = false;
        (void)TakeCallerWindow(*frame, kept);
    }
    mStack.clear();
    mPaused = false;
    mPauseUntil = -1.0;
    mSuspended = false;
    mPausedWindow = nullptr;
    mWindow = nullptr;
    mTriggerAutoPaused = false;
    mTriggerState.reset();
    // Compiled formulas are filed under the address of their text, and the texts of the scripts
    // just released may be gone.
    mCompiled.clear();
    if (aborted) mQueued = false;
    if (wasActive) {
        mRunning = true; // so that SetRunState tells the change
        SetRunState(false);
    }
}

void ScriptRuntimeBase::AbortScript() {
    // The queue is emptied first: if a step aborts, the run loop is still active and would start
    // the next queued script.
    mQueue.clear();
    mQueued = false;
    EndRun(true);
}

void ScriptRuntimeBase::HaltScript() {
    // The queue stays. Called from inside a step, this leaves the stack empty and the loop goes on
    // with the next queued script.
    EndRun(false);
}

void ScriptRuntimeBase::OnIdle() {
    // Idle work can arrive while a step is still being performed, for instance from a dialog; the
    // loop already under way takes care of the rest.
    if (mInRunLoop) return;
    if (mPaused) {
        // A pause without limit is left alone here, and a timed one until its deadline is reached.
        if (mPauseUntil < 0.0 || Now() < mPauseUntil) return;
        PauseScript(false, 0.0);
    }
    if (!mStack.empty() || !mQueue.empty()) Run();
}

void ScriptRuntimeBase::OnCloseFile(OVFileUser& fileUser) {
    // Entries of the closing file go first, so that a run loop still under way does not start one
    // of them after the halt.
    std::erase_if(mQueue, [&](const QueuedScript& queued) { return queued.fileUser == &fileUser; });
    for (const auto& frame : mStack)
        if (frame->fileUser == &fileUser) {
            // One frame of the file anywhere in the stack ends the whole stack, callers from other
            // files included. HaltScript clears the vector being walked, so the method must return
            // right after it.
            HaltScript();
            return;
        }
}

void ScriptRuntimeBase::ExitModalWindowState() {
    // An exit without a matching enter leaves the depth at zero.
    if (mModalDepth > 0) --mModalDepth;
}

void ScriptRuntimeBase::EnterModalWindowState() {
    ++mModalDepth;
}

// ---- Queueing and running ----

DBError ScriptRuntimeBase::QueueScript(OVWindowModel* window, OVFileUser& fileUser,
                                       const KTAbstractKey& scriptKey, const DBData& parameter) {
    // A refusal leaves the queue as it was and is returned as a cancel by the user.
    if (!OkToPerformScript(fileUser)) return DBError(DBError::kUserCancel);
    QueuedScript queued;
    queued.window = window;
    queued.fileUser = &fileUser;
    queued.scriptKey = KTSerialKey<9>(scriptKey);
    queued.parameter = parameter;
    mQueue.push_back(std::move(queued));
    return DBError();
}

DBError ScriptRuntimeBase::CallScript(OVWindowModel* window, OVFileUser& fileUser,
                                      const KTAbstractKey& scriptKey, const DBData& parameter) {
    // The answer tells whether the script was accepted or could start, not how its steps went:
    // step errors end up in the last error. When the script is only queued, success is returned
    // before it has begun.
    DBError error = QueueScript(window, fileUser, scriptKey, parameter);
    if (error.IsError()) return error;
    // A script that runs or waits goes first; the new one starts after it.
    if (mInRunLoop || !mStack.empty()) return DBError();
    return Run();
}

DBError ScriptRuntimeBase::CallScript(OVWindowModel* window, OVFileUser& fileUser, const KTAbstractKey& scriptKey,
                                      const DBData& parameter, const std::map<unistring, DBData>& locals) {
    DBError error = QueueScript(window, fileUser, scriptKey, parameter);
    if (error.IsError()) return error;
    // The entry just queued is the last one, and it must be filled before Run moves it into a
    // frame. If two names differ only in case, the later one in map order wins.
    for (const auto& [name, value] : locals)
        if (IsLocalName(name)) mQueue.back().locals[VariableKey(name)] = value;
    if (mInRunLoop || !mStack.empty()) return DBError();
    return Run();
}

DBError ScriptRuntimeBase::ResolveScriptFileAndCallScript(OVWindowModel* window, OVFileUser* fileUser,
                                                          const unistring& name, const DBData& parameter) {
    // An explicit file wins over the window's file. With neither there is no catalog to look the
    // name up in.
    if (!fileUser && window) fileUser = &window->GetFileUser();
    if (!fileUser) return DBError(kScriptMissing);
    KTSerialKey<9> key;
    if (!fileUser->GetScriptCatalog().GetKeyByName(name, key)) return DBError(kScriptMissing);
    return CallScript(window, *fileUser, key, parameter);
}

namespace {
/// The window each frame's caller ran in, for the frames that run a script of
/// another file in a window of that file.
std::map<const ScriptStackElement*, RefCountedObjPtr<OVWindowModel>>& CallerWindows() {
    // One table serves all runtimes. The frame's address is enough as a key because frames are
    // held by pointer and do not move when the stack grows.
    static std::map<const ScriptStackElement*, RefCountedObjPtr<OVWindowModel>> windows;
    return windows;
}
} // namespace

void KeepCallerWindow(const ScriptStackElement& frame, OVWindowModel* window) {
    // A null window is stored too: it records that the caller had none, which is different from
    // having no entry.
    CallerWindows()[&frame] = RefCountedObjPtr<OVWindowModel>(window);
}

// Removes the entry as it reads it. With kept true and a null result the caller had no window;
// with kept false there was nothing to restore.
RefCountedObjPtr<OVWindowModel> TakeCallerWindow(const ScriptStackElement& frame, bool& kept) {
    const auto found = CallerWindows().find(&frame);
    kept = found != CallerWindows().end();
    if (!kept) return {};
    RefCountedObjPtr<OVWindowModel> window = found->second;
    CallerWindows().erase(found);
    return window;
}

DBError ScriptRuntimeBase::RunScriptTrigger(OVWindowModel& window, const ScriptTrigger& trigger) {
    // Success is returned although nothing ran, so the event goes on as if it had no trigger.
    if (!AllowTriggers() || IsTriggerActive()) return DBError();
    // Another file's script: the data source of that name, its file opened
    // for it, and the script run in a window of that file.
    RefCountedObjPtr<DBFileUser> otherFile;
    OVWindowModel* scriptWindow = &window;
    OVFileUser* scriptFile = &window.GetFileUser();
    if (!trigger.fileReference.empty()) {
        scriptFile = OpenDataSourceFileByName(window.GetFileUser(), trigger.fileReference, otherFile);
        if (!scriptFile) return DBError(kScriptMissing);
        scriptWindow = WindowForScriptFile(GetSession(), *scriptFile);
        if (!scriptWindow) return DBError(kScriptMissing);
    }
    OVFileUser& fileUser = *scriptFile;
    KTSerialKey<9> key;
    if (!fileUser.GetScriptCatalog().GetKeyByName(trigger.scriptName, key)) return DBError(kScriptMissing);
    // Behind a script that runs or waits the trigger's script is queued and
    // the event goes on; its result then comes too late to cancel it.
    const bool runsNow = !mInRunLoop && mStack.empty() && mQueue.empty();
    if (runsNow) {
        // Set before the parameter is evaluated and the script starts, so triggers set off by
        // either find one active and do not run.
        mTriggerState = std::make_unique<ScriptTriggerState>(ScriptTriggerState{&window, trigger.event, true});
        // Cleared so that a 0 left by an earlier script is not taken for this script's answer.
        mLastScriptResult = DBData();
    }
    // The trigger's parameter is a formula, evaluated in the trigger's window
    // as the event happens; its result is the script's Get ( ScriptParameter ).
    DBData parameter;
    if (!trigger.parameter.empty()) {
        // The formula sees the window where the event happened, even when the script itself will
        // run in another file's window.
        if (DBError error = EvaluateText(trigger.parameter, parameter, &window); error.IsError()) {
            if (runsNow) mTriggerState.reset();
            return error;
        }
    }
    DBError error = CallScript(scriptWindow, fileUser, key, parameter);
    // A queued script has given no result yet, so there is nothing to judge the event by.
    if (!runsNow) return error;
    if (!mStack.empty()) {
        // The script paused: the event goes on, the script when the user says so.
        if (mTriggerState) mTriggerState->running = false;
        return error;
    }
    mTriggerState.reset();
    if (error.IsError()) return error;
    const DBData& result = mLastScriptResult;
    // A result of 0 cancels the event. An empty result, as from a script that hands nothing back,
    // or a 1 lets it go on.
    if (!result.IsEmpty() && result.GetAsNumber() == 0.0) return DBError(DBError::kUserCancel);
    return DBError();
}

void ScriptRuntimeBase::StartQueuedScripts() {
    // A script that is paused or suspended keeps the stack filled, so it is not resumed from here.
    if (!mInRunLoop && mStack.empty() && !mQueue.empty()) Run();
}

DBError ScriptRuntimeBase::PushFrame(OVFileUser& fileUser, const KTAbstractKey& scriptKey,
                                     const DBData& parameter) {
    // A script that calls itself without end would eat the stack: it stops here.
    if (mStack.size() >= kMaxStackDepth) return DBError(kStackTooDeep);
    // The script is opened anew for each start, which gives the frame its own copy of the steps.
    auto script = std::make_shared<OVScript>(fileUser.GetScriptCatalog(), scriptKey);
    // A missing record is turned into the script error 104; other errors pass through unchanged.
    if (DBError error = script->Open(); error.IsError())
        return error.GetError() == DBError::kDataMissing ? DBError(kScriptMissing) : error;
    if (DBError error = CheckScriptBeforeRun(*script); error.IsError()) return error;
    // The frame is built only after the script is open and accepted, so a failed start leaves the
    // stack untouched.
    auto frame = std::make_unique<ScriptStackElement>();
    frame->fileUser = &fileUser;
    frame->scriptKey = KTSerialKey<9>(scriptKey);
    frame->script = std::move(script);
    frame->parameter = parameter;
    // DoRunLoop sets mWindow before it calls this, so the layout noted is that of the new script's
    // window, or of the front window if it has none.
    if (const OVWindowModel* window = GetWindow(true)) frame->originalLayoutKey = window->GetLayoutKey();
    // The new frame is not on the stack yet, so the current frame is still the caller. Its
    // settings are copied, and later changes in either frame do not reach the other.
    if (const ScriptStackElement* caller = GetCurrentStackFrame()) {
        frame->captureErrors = caller->captureErrors;
        frame->allowAbort = caller->allowAbort;
    } else {
        frame->captureErrors = mCaptureErrors;
        frame->allowAbort = mAllowAbort;
    }
    mStack.push_back(std::move(frame));
    return DBError();
}

void ScriptRuntimeBase::PopFrame() {
    if (mStack.empty()) return;
    // The frame is kept alive past the pop: its result is still to be read, and its address is the
    // key to the caller's window.
    std::unique_ptr<ScriptStackElement> done = std::move(mStack.back());
    mStack.pop_back();
    mLastScriptResult = done->result;
    // Another file's script ran in its own file's window; its caller goes on in its own.
    bool kept = false;
    RefCountedObjPtr<OVWindowModel> caller = TakeCallerWindow(*done, kept);
    // Assigned even when null, so that a caller without a window gets that state back.
    if (kept) mWindow = caller;
    // A called script hands back only the last result. The final result and its hook are for the
    // script at the bottom of the stack.
    if (mStack.empty()) {
        mFinalResult = done->result;
        OnFinalScriptResult(done->result);
    }
}

DBError ScriptRuntimeBase::Run() {
    if (mInRunLoop) return DBError();
    if (mPaused) {
        // Run while a script is paused resumes it only when asked through
        // DoPauseResume; a timed pause waits for its time.
        return DBError();
    }
    // Clearing the flag is what resumes a suspended script; DoRunLoop would otherwise leave before
    // its first step.
    mSuspended = false;
    return DoRunLoop();
}

DBError ScriptRuntimeBase::DoRunLoop() {
    if (mInRunLoop) return DBError();
    mInRunLoop = true;
    // The first error of a script that could not start. The loop still tries the others in the
    // queue, and errors of single steps are not collected here.
    DBError first;
    for (;;) {
        if (mStack.empty()) {
            if (mQueue.empty()) break;
            // Taken off the queue before the script starts, since its steps may add entries to the
            // same vector.
            QueuedScript next = std::move(mQueue.front());
            mQueue.erase(mQueue.begin());
            // Must come before PushFrame, which reads the window's layout.
            mWindow = next.window.get();
            DBError error = PushFrame(*next.fileUser, next.scriptKey, next.parameter);
            if (error.IsError()) {
                SetLastError(error.GetError());
                if (!first.IsError()) first = error;
                continue;
            }
            mStack.back()->locals = std::move(next.locals);
            SetRunState(true);
        }
        // Tested before each step, so a pause made by one step keeps the next from starting.
        if (mPaused || mSuspended) break;
        // After a pause mRunning is still false although the stack is filled, so the restart is
        // reported here.
        if (!mRunning) SetRunState(true);
        // What the check did (paused, aborted) decides, not its answer: an
        // answer without either would otherwise hold the loop on this step.
        OnStepCheck();
        // Back to the top, which tells the cases apart: a paused or suspended script leaves the
        // loop, an empty stack takes the next entry from the queue.
        if (mStack.empty() || mPaused || mSuspended) continue;
        ExecuteScriptStep();
        // The run ends only when nothing is queued either. Between two queued scripts EndRun is
        // not called, and the next entry brings its own window.
        if (mStack.empty() && mQueue.empty()) EndRun(false);
    }
    // Cleared before the captured actions are performed, so that a script one of them calls can
    // run at once.
    mInRunLoop = false;
    // Covers a run that ended without EndRun: one script finishes, the next in the queue fails to
    // start, and mRunning is still set.
    if (mStack.empty() && mRunning) SetRunState(false);
    // What a trigger's script took over from the user (a close, a quit, a
    // command) is done now that the script is.
    if (mStack.empty() && mQueue.empty() && !mCapturedActions.empty())
        if (RefCountedObjPtr<OVWindowModel> window = GetWindow(true)) PerformCapturedActions(*window);
    return first;
}

DBError ScriptRuntimeBase::ExecuteScriptStep() {
    ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame) return DBError(kStepNotAvailable);
    // The end takes a pass of its own. A script of two steps performs 0 and 1 in the first two
    // calls, and the third pops its frame.
    if (frame->next >= frame->script->GetStepCount()) {
        PopFrame();
        return DBError();
    }
    frame->index = frame->next;
    // Set before the step is performed, so that a jump or ProcessExitLoop can overwrite it.
    frame->next = frame->index + 1;
    // The program's part of a step may abort the script (the user's Escape in
    // a dialog it shows): the steps stay alive until the step is done.
    const std::shared_ptr<const OVScript> steps = frame->script;
    const ScriptStep& step = steps->GetStep(frame->index)->step;
    // A disabled step leaves the last error as the step before it set it.
    if (!step.IsEnabled()) return DBError();
    bool performed = false;
    DBError result = DispatchStep(performed);
    PostDispatchStep(result);
    if (result.GetError() == kStepForEngine) {
        // The program's part may have ended the script or changed the stack. The old pointer is
        // only compared here, because its frame may already be deleted.
        if (GetCurrentStackFrame() != frame) return DBError();
        result = PerformEngineStep(step);
    }
    // Success is stored too, so the last error always speaks of the step just done and a script
    // must read it before its next step. It is set before CheckError, which may act on it.
    SetLastError(result.GetError());
    if (result.IsError()) CheckError(result);
    return result;
}

void ScriptRuntimeBase::CheckError(const DBError&) {
    // The engine shows nothing: the script goes on, as after an alert's Continue.
}

DBError ScriptRuntimeBase::DispatchStep(bool&) {
    return DBError(kStepForEngine);
}

// ---- The current step ----

ScriptStackElement* ScriptRuntimeBase::GetCurrentStackFrame() const {
    return mStack.empty() ? nullptr : mStack.back().get();
}

const ScriptStep* ScriptRuntimeBase::GetCurrentStep() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame || !frame->script) return nullptr;
    // Reads index, the step being performed; next already points past it while the step runs.
    const OVScript::Step* step = frame->script->GetStep(frame->index);
    return step ? &step->step : nullptr;
}

const ScriptStepOptions* ScriptRuntimeBase::GetCurrentStepOptions() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame || !frame->script) return nullptr;
    const OVScript::Step* step = frame->script->GetStep(frame->index);
    return step ? &step->options : nullptr;
}

const OVScript* ScriptRuntimeBase::GetCurrentListPtr() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->script.get() : nullptr;
}

int32_t ScriptRuntimeBase::GetStepID() const {
    // A step of a running script comes first; what SetCurrentStep stored is used when there is
    // none.
    if (const ScriptStep* step = GetCurrentStep()) return step->GetStepID();
    return mStepID;
}

bool ScriptRuntimeBase::HasFlag(uint32_t flag) const {
    if (const ScriptStep* step = GetCurrentStep()) return step->HasFlag(flag);
    return (mStepFlags & flag) != 0;
}

// ---- Evaluation ----

bool ScriptRuntimeBase::GetVariable(const unistring& name, DBData& value) const {
    const unistring key = VariableKey(name);
    // Globals are found without a running script. Locals come from the top frame alone, so a
    // called script does not see those of its caller. On false the value is left as it was.
    if (IsGlobalName(name)) {
        auto it = mGlobals.find(key);
        if (it == mGlobals.end()) return false;
        value = it->second;
        return true;
    }
    if (!IsLocalName(name)) return false;
    const ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame) return false;
    auto it = frame->locals.find(key);
    if (it == frame->locals.end()) return false;
    value = it->second;
    return true;
}

DBError ScriptRuntimeBase::DoSetVariable(const unistring& name, const DBData& value) {
    if (IsGlobalName(name)) {
        mGlobals[VariableKey(name)] = value;
        return DBError();
    }
    ScriptStackElement* frame = GetCurrentStackFrame();
    // A local needs a frame to live in, so setting one while no script runs is refused like a
    // malformed name.
    if (!IsLocalName(name) || !frame) return DBError(DBError::kInvalidRequest);
    frame->locals[VariableKey(name)] = value;
    return DBError();
}

DBError ScriptRuntimeBase::EvaluateText(const unistring& text, DBData& result) {
    return EvaluateText(text, result, GetWindow(true));
}

DBError ScriptRuntimeBase::EvaluateText(const unistring& text, DBData& result, OVWindowModel* window) {
    // The window's file comes first and the running script's file stands in when there is no
    // window. With neither, names in the formula have nothing to refer to.
    OVFileUser* fileUser = window ? &window->GetFileUser() : nullptr;
    if (const ScriptStackElement* frame = GetCurrentStackFrame(); !fileUser && frame)
        fileUser = frame->fileUser;
    if (!fileUser) return DBError(kStepNotAvailable);
    KTSerialKey<9> context;
    // The layout's table decides what field names refer to. Without a layout the key keeps its
    // default.
    if (window && window->GetLayout()) context = window->GetLayout()->GetTableAliasKey();
    CompiledCalc& compiled = mCompiled[&text];
    // The address alone proves nothing: it may hold a changed or different text by now, and the
    // same text means something else on a layout of another table. A fresh entry has no formula
    // and is compiled here too.
    if (!compiled.formula || compiled.text != text || !(compiled.context == context)) {
        auto formula = std::make_shared<DBCalcFormula>();
        if (DBError error =
                formula->Set(DBCalcScan("en", &fileUser->GetTableAliasCatalog()), text, context, 0);
            error.IsError()) {
            // Drops the entry that the lookup above created, so a faulty text leaves nothing
            // behind and is tried again next time.
            mCompiled.erase(&text);
            return error;
        }
        compiled = {text, context, std::move(formula)};
    }
    // A reference of its own, as the entry may be replaced or cleared while the formula is being
    // evaluated.
    const std::shared_ptr<const DBCalcFormula> formula = compiled.formula;
    DBCalcContext calc;
    calc.fileUser = fileUser;
    calc.tableAliasKey = context;
    // Without a cursor the record key keeps its default and the formula is evaluated with no
    // record set.
    if (window)
        if (const DBRecordCursor* cursor = window->GetCursor()) calc.recordKey = cursor->GetRowKey();
    calc.variables = [this](const unistring& name, DBData& value) { return GetVariable(name, value); };
    calc.words = [this, window](const unistring& word, DBData& value) {
        // The names below are written in lower case and are compared with the folded word. False
        // tells the formula that the word is not known or has no value here, such as the script
        // parameter while no script runs.
        const unistring folded = FoldCase(word);
        if (folded == u"scriptparameter") {
            const ScriptStackElement* frame = GetCurrentStackFrame();
            if (!frame) return false;
            value = frame->parameter;
        } else if (folded == u"scriptresult") {
            value = mLastScriptResult;
        } else if (folded == u"lasterror") {
            value.SetAsNumber(mLastError);
        } else if (folded == u"foundcount") {
            const DBRowSet* rows = window ? window->GetRowSet() : nullptr;
            if (!rows) return false;
            value.SetAsNumber(static_cast<double>(rows->GetRowCount()));
        } else {
            return false;
        }
        return true;
    };
    return formula->Evaluate(calc, result);
}

DBError ScriptRuntimeBase::SolveCalculation(int32_t index, DBData& result) {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame || !frame->script) return DBError(kStepNotAvailable);
    const OVScript::Step* step = frame->script->GetStep(frame->index);
    const unistring* text = step ? step->GetCalculation(index) : nullptr;
    // An empty calculation has an error of its own, which lets GetSpecifiedWindowRect tell an
    // option left out from one that failed.
    if (!text || text->empty()) return DBError(kStepOptionsMissing);
    return EvaluateText(*text, result);
}

DBError ScriptRuntimeBase::GetGotoValue(int64_t current, int64_t lowest, int64_t highest, int64_t& target,
                                        bool& exitLoop) {
    exitLoop = false;
    // On every error and on a loop exit the target stays the current position.
    target = current;
    const ScriptStep* step = GetCurrentStep();
    if (!step) return DBError(kStepNotAvailable);
    // An empty range, such as 1 to 0 when there are no records, is an error for all choices, even
    // with the exit flag set.
    if (highest < lowest) return DBError(kGotoOutOfRange);
    const bool exitAfterLast = step->HasFlag(ScriptStep::kExitAfterLast);
    switch (step->GetStepValue()) {
    case ScriptStep::kGotoFirst:
        target = lowest;
        break;
    case ScriptStep::kGotoLast:
        target = highest;
        break;
    case ScriptStep::kGotoPrevious:
    case ScriptStep::kGotoNext: {
        const int64_t wanted = current + (step->GetStepValue() == ScriptStep::kGotoNext ? 1 : -1);
        // At 10 of 10, next wants 11: with the flag the loop is to end and no error is given,
        // without it the error is 101. The flag works the same for previous before the first.
        if (wanted < lowest || wanted > highest) {
            if (exitAfterLast) {
                exitLoop = true;
                return DBError();
            }
            return DBError(kGotoOutOfRange);
        }
        target = wanted;
        break;
    }
    case ScriptStep::kGotoByCalculation: {
        DBData number;
        if (DBError error = SolveCalculation(0, number); error.IsError()) return error;
        const double wanted = number.GetAsNumber();
        // Written as negations so that a value that is not a number is refused as well. The
        // comparison comes before the conversion: with a range of 1 to 10, both 0.5 and 10.5 are
        // refused.
        if (!(wanted >= static_cast<double>(lowest)) || !(wanted <= static_cast<double>(highest)))
            return DBError(kGotoOutOfRange);
        // The fraction is cut off, so 3.9 goes to 3.
        target = static_cast<int64_t>(wanted);
        break;
    }
    default:
        return DBError(kStepOptionsMissing);
    }
    return DBError();
}

void ScriptRuntimeBase::ProcessExitLoop() {
    ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame || !frame->script) return;
    // The search starts from the step being performed. If the loop ends at index 7, step 8 comes
    // next; outside a loop nothing changes and the script goes on normally.
    const size_t endLoop = frame->script->FindLoopEnd(frame->index);
    if (endLoop != OVScript::kNoStep) frame->next = endLoop + 1;
}

DBError ScriptRuntimeBase::GetSpecifiedWindowRect(OVWindowModel& window, CoordRect& rect) {
    // Starts from the present rectangle, so a step that gives only calculation 2 as 300 changes
    // the height and keeps the rest.
    rect = window.GetWindowRect();
    // The order is that of the step's calculations, with y before x and height before width.
    Coord* edges[4] = {&rect.y, &rect.x, &rect.height, &rect.width};
    for (int32_t n = 0; n < 4; ++n) {
        DBData value;
        DBError error = SolveCalculation(n, value);
        if (error.GetError() == kStepOptionsMissing) continue;
        // Edges computed before the failing one are already in rect, so the caller should not use
        // it after an error.
        if (error.IsError()) return error;
        *edges[n] = Coord(value.GetAsNumber());
    }
    return DBError();
}

// ---- Errors ----

void ScriptRuntimeBase::SetLastError(int32_t error) {
    // Stored before the hook is called, so an override that asks GetLastError reads the new value.
    mLastError = error;
    OnSetLastError(error);
}

// ---- Engine steps the program calls ----

DBError ScriptRuntimeBase::DoGoToField(OVWindowModel& window) {
    return GoToStepField(window);
}

DBError ScriptRuntimeBase::DoOpenFile(OVWindowModel&, bool&) {
    return DBError(kStepNotAvailable);
}

DBError ScriptRuntimeBase::DoCloseFile(OVFileUser*) {
    return DBError(kStepNotAvailable);
}

DBError ScriptRuntimeBase::InstallOnTimerScript(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}

DBError ScriptRuntimeBase::DoPerformWebScript(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}

// ---- Windows and triggers ----

void ScriptRuntimeBase::SetWindow(OVWindowModel* window) {
    mWindow = window;
}

void ScriptRuntimeBase::SetPausedWindow(OVWindowModel* window) {
    mPausedWindow = window;
}

OVWindowModel* ScriptRuntimeBase::GetWindow(bool front) const {
    if (mWindow) return mWindow.get();
    // With front false a null answer means the script has no window of its own; the session's
    // first window is offered only on request.
    if (!front || !mSession) return nullptr;
    return mSession->GetWindowByIndex(0);
}

void ScriptRuntimeBase::CaptureTriggerAction(std::unique_ptr<TriggerAction> action, bool) {
    // A null action is dropped here, so the other methods can use the entries without testing
    // them.
    if (action) mCapturedActions.push_back(std::move(action));
}

std::unique_ptr<TriggerAction> ScriptRuntimeBase::TakeCapturedAction(const TriggerAction* action) {
    // Found by address, so the caller needs the very pointer that was captured. Ownership passes
    // to the caller and the order of the others stays.
    const auto held = std::find_if(mCapturedActions.begin(), mCapturedActions.end(),
                                   [action](const std::unique_ptr<TriggerAction>& a) { return a.get() == action; });
    if (held == mCapturedActions.end()) return nullptr;
    std::unique_ptr<TriggerAction> taken = std::move(*held);
    mCapturedActions.erase(held);
    return taken;
}

const TriggerAction* ScriptRuntimeBase::GetCapturedAction(size_t index) const {
    return index < mCapturedActions.size() ? mCapturedActions[index].get() : nullptr;
}

void ScriptRuntimeBase::PerformCapturedActions(OVWindowModel& window) {
    // The list is moved out first: an action may capture another one, which would otherwise change
    // the vector during the walk.
    std::vector<std::unique_ptr<TriggerAction>> actions = std::move(mCapturedActions);
    mCapturedActions.clear();
    for (const std::unique_ptr<TriggerAction>& action : actions)
        action->PerformAction(window);
}

// ---- What the engine offers no user interface for ----

DBError ScriptRuntimeBase::DoToggleStatusArea(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoToggleTextRuler(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
// The number is left as the caller set it.
DBError ScriptRuntimeBase::SpecifyRecordNumber(OVWindowModel&, int32_t&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoUndoRedo(OVWindowModel&, int32_t) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoRelogin(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoCreateWindow(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoSendMail(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoRefreshWindow(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoRefreshPortal(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoAskOpenFile(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoChangePassword(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoChangePasswordUI(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoQuickFind(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoClosePopover(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoZoomLevel(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoInstallFile(OVWindowModel&, OVPluginHelper*) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoInsertFromDevice(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoAVPlayerOperation(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoInsertFromURLUI(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
// The statement and the profile stay unchanged; the error is the whole answer.
DBError ScriptRuntimeBase::DoExecuteSQLUI(OVWindowModel&, unistring&, OVODBCConnProfile&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoToggleTouchKeyboard(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}
DBError ScriptRuntimeBase::DoToggleMenubar(OVWindowModel&) {
    return DBError(kStepNotAvailable);
}

} // namespace Quarn
