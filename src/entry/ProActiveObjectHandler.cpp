#include "entry/ProActiveObjectHandler.h"

#include "commands/ScriptsMenuCommands.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ScriptStep.h"

Quarn::DBError ProActiveObjectHandler::PerformButtonAction(const Quarn::LayoutObject& button) {
    const auto* stepButton = dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(&button);
    if (!stepButton || !stepButton->HasAction()) return {};
    const Quarn::ScriptStep& step = stepButton->GetScriptStep();
    if (step.GetStepID() != Quarn::ScriptStepID::kPerformScript)
        return Quarn::DBError(Quarn::ScriptRuntimeBase::kStepNotAvailable);
    return RunScriptFromMenu(&mWindow, step.GetScriptKey());
}
