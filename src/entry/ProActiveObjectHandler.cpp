/*
 * Turns a click on a button into a script run: the button's step supplies the script key, and the
 * entry host runs that script for this window.
 */
#include "entry/ProActiveObjectHandler.h"

#include "entry/EntryHost.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ScriptStep.h"

Quarn::DBError ProActiveObjectHandler::PerformButtonAction(const Quarn::LayoutObject& button) {
    const Quarn::ScriptStep* action = Quarn::GetButtonScriptStep(button);
    // Step ID 0 counts as no step, so such a button succeeds without doing anything.
    if (!action || action->GetStepID() == 0) return {};
    // A copy: what the step runs may take the layout, and so the button, away.
    const Quarn::ScriptStep step = *action;
    if (step.GetStepID() != Quarn::ScriptStepID::kPerformScript)
        return Quarn::DBError(Quarn::ScriptRuntimeBase::kStepNotAvailable);
    EntryHost* host = GetEntryHost();
    // Without a host no script can start, which is reported like an unsupported step.
    if (!host) return Quarn::DBError(Quarn::ScriptRuntimeBase::kStepNotAvailable);
    return host->RunButtonScript(&mWindow, step.GetScriptKey());
}
