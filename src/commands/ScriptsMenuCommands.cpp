// The Scripts menu's commands: each entry runs its script in the window.
#include "commands/ScriptsMenuCommands.h"

#include "ui/dialogs/AppFile.h"
#include "commands/CommandHandlers.h"
#include "dbcore/DBData.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"

// Goes by the entry's number to the script's key in the window's file. A file that is not an
// AppFile, or a number without a key, ends quietly with no error shown.
void DoScriptsMenuCommand(Quarn::OVWindowModel* window, int scriptNumber) {
    if (!window) return;
    auto* file = dynamic_cast<AppFile*>(&window->GetFileUser());
    Quarn::KTSerialKey<9> key;
    if (file && file->GetScriptKey(scriptNumber, key)) RunScriptFromMenu(window, key);
}

Quarn::DBError RunScriptFromMenu(Quarn::OVWindowModel* window, const Quarn::KTAbstractKey& scriptKey) {
    // Preset, so that each condition failing below is reported as kScriptNotRun. A key whose value
    // is 0 counts as no script, even if it is not empty.
    Quarn::DBError error(kScriptNotRun);
    ScriptRuntime* runtime = GetScriptRuntime();
    if (window && runtime && !scriptKey.IsEmpty() && Quarn::KTSerialKey<9>(scriptKey).GetValue() != 0) {
        window->ShowWindow();
        error = runtime->CallScript(window, window->GetFileUser(), scriptKey, Quarn::DBData());
    }
    ReportError(error);
    return error;
}
