/*
 * Adds to the engine's script runtime the state that ties a running script to the document window:
 * the freeze, the views' animation and a hold on the run loop. While the hold set by
 * SuspendRunLoop lasts, DoRunLoop returns without running anything; ResumeRunLoop lifts it and
 * calls the engine's Run. The scroll step reads the freeze to choose between scrolling now and
 * leaving a request with the refresh coordinator.
 */
#include "docwindow/DSScriptRuntimeBase.h"

#include "dbcore/DBData.h"
#include "docwindow/ScriptObjectSteps.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/ScriptStep.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/Animation.h"

#include <cmath>

void DSScriptRuntimeBase::SetWindowFrozen(bool frozen, bool forced) {
    mFreezeOn = frozen;
    mFreezeForced = forced;
}

void DSScriptRuntimeBase::SetScriptAnimation(bool on) {
    Quarn::ScriptRuntimeBase::SetScriptAnimation(on);
    // The views' animation is changed only during a script; with none running the setting is just
    // stored.
    if (IsRunning()) Animation::SetAllowAnimation(IsScriptAnimation());
}

Quarn::DBError DSScriptRuntimeBase::DoRunLoop() {
    // The card's frame lets the script go on once it has faded in.
    if (mRunLoopSuspended) return {};
    return Quarn::ScriptRuntimeBase::DoRunLoop();
}

void DSScriptRuntimeBase::ResetRunLoopState() {
    mRunLoopSuspended = false;
    // With no script running animation is allowed again, so a script that switched it off does not
    // leave the views still.
    Animation::SetAllowAnimation(IsRunning() ? IsScriptAnimation() : true);
}

void DSScriptRuntimeBase::ResumeRunLoop() {
    // The hold must be lifted before the engine runs, because DoRunLoop does nothing while it
    // lasts.
    ResetRunLoopState();
    // The engine's own Run: the program's would take a second run for the
    // user's and pause the script instead.
    if (IsRunning() && !IsPaused()) (void)Quarn::ScriptRuntimeBase::Run();
}

Quarn::DBError DSScriptRuntimeBase::DoRefreshObject(Quarn::OVWindowModel& window, bool) {
    auto* document = dynamic_cast<DSDocWindow*>(&window);
    if (!document) return {};
    // A calculation that fails names nothing and leaves the first repetition.
    Quarn::DBData name;
    (void)SolveCalculation(0, name);
    Quarn::DBData repetition;
    int16_t number = 1;
    if (!SolveCalculation(1, repetition).IsError() && !repetition.IsEmpty()) {
        // Rounded down, so 2.9 names repetition 2. Values outside 1 to 32000 keep repetition 1,
        // and the check comes before the cast so that the number fits 16 bits.
        const double value = std::floor(repetition.GetAsNumber());
        if (value >= 1 && value <= 32000) number = static_cast<int16_t>(value);
    }
    return RefreshObjectByName(*document, name.IsEmpty() ? Quarn::unistring() : name.GetAsText(), number);
}

Quarn::DBError DSScriptRuntimeBase::ApplyScrollWindowStep(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<DSDocWindow*>(window);
    if (!document) return Quarn::DBError(kStepNotAvailable);
    const Quarn::ScriptStep* step = GetCurrentStep();
    const int32_t value = step ? step->GetStepValue() : 0;
    const int32_t request = value >= 1 && value <= 5 ? value : 0;
    WindowRefreshCoordinator& coordinator = document->GetRefreshCoordinator();
    if (!document->NeedLayoutReload() && !document->IsViewRebuildPending() && !coordinator.IsRowRebuildReset()) {
        coordinator.PrepareImmediateScroll();
        document->ScrollWindow(request);
    } else if (IsWindowFrozen()) {
        coordinator.RequestScroll(request);
    } else {
        // The order matters: the views are updated and waiting refreshes flushed first, so that
        // the scroll works on the window's current contents.
        document->UpdateViewsIfNeeded();
        coordinator.Flush(true);
        document->ScrollWindow(request);
    }
    return {};
}

DSScriptRuntimeBase* GetWindowScriptRuntime() {
    // The cast also gives null when the installed runtime is not one of this tier.
    return dynamic_cast<DSScriptRuntimeBase*>(GetRunningScriptRuntime());
}
