#pragma once

// The document window's command handlers: the controller runs them for their
// numbers and a script step that performs the same command calls them directly.
// Each makes the active object leave what it edits, passes the gates its
// command needs (the account's privilege, the command's enabling, the script
// trigger that may take the command over) and then does the work. Those that
// report show their failure once, at their end; every handler also returns the
// error it ended with, so that a script step can keep it. Work whose dialogs or
// engines are not built yet ends with error 3 and shows nothing.

#include "constants/StepFlags.h"
#include "scripting/ScriptTriggerGate.h"
#include "dbcore/DBError.h"
#include "constants/StepFlags.h"

#include <cstdint>

namespace Quarn {
class OVBatchFileProfile;
class OVODBCConnProfile;
struct ScriptStepOptions;
class OVWindowModel;
class OVXMLImportProfile;
}

/// The error of work that is not built yet, and of a command that may not run.
constexpr int32_t kCommandNotAllowed = 3;
/// The application lets no new database be made.
constexpr int32_t kNoNewDatabases = 2022;

/// The window flag of "Use System Formats".
constexpr uint32_t kUseSystemFormatsFlag = 0x40000;

Quarn::DBError DoRulerOrSystemFormatsCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Shift reads text only for copy and paste; for paste, Shift held with Insert
/// (Shift+Insert, the old paste key) does not.
Quarn::DBError DoEditCommand(Quarn::OVWindowModel* window, uint32_t command);
Quarn::DBError DoInsertFileCommand(Quarn::OVWindowModel* window, uint32_t command);
Quarn::DBError DoPrintSetupCommand(Quarn::OVWindowModel* window);
Quarn::DBError DoFindReplaceCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Runs a find or replace step with the application's settings, which are the
/// same afterwards (direction included).
Quarn::DBError RunFindReplaceOperation(Quarn::OVWindowModel& window, uint32_t command);
Quarn::DBError DoImportExportCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Import Records from the ODBC source a script step keeps (its query
/// already worked out): with `asks` the chooser, sign-in, query and mapping
/// dialogs start from it; without, the records go to the fields of the
/// columns' names in the window's table and nothing is asked.
Quarn::DBError DoImportFromODBCStep(Quarn::OVWindowModel* window, const Quarn::OVODBCConnProfile& profile, bool asks);
/// Import Records from the XML sources a script step keeps (its files found,
/// its calculations worked out into addresses): with `asks` the XML source
/// dialog opens on them and the mapping dialog follows; without, the records
/// go to the fields of the columns' names in the window's table.
Quarn::DBError DoImportFromXMLStep(Quarn::OVWindowModel* window, const Quarn::OVXMLImportProfile& profile, bool asks);
/// Import Records from the folder a script step keeps (already found), with
/// its options: with `asks` the folder options dialog opens on them; without,
/// nothing is asked. The step's kept map and target go with it.
Quarn::DBError DoImportFromFolderStep(Quarn::OVWindowModel* window, const Quarn::OVBatchFileProfile& profile,
                                      const Quarn::ScriptStepOptions& options, bool asks);
Quarn::DBError DoManageThemesCommand(Quarn::OVWindowModel* window);
/// Manage Value Lists on the window's file; the dialog reports its own failures.
Quarn::DBError DoManageValueListsCommand(Quarn::OVWindowModel* window);
/// Manage External Data Sources on the window's file.
Quarn::DBError DoManageDataSourcesCommand(Quarn::OVWindowModel* window);
Quarn::DBError DoPreferencesCommand(Quarn::OVWindowModel* window, uint32_t command);
/// The application's Preferences sheet, which the application installs: runs
/// it on the page asked for (3 the plug-ins) and stores its result; 1 when the
/// user cancelled. Without one the command is not available.
using PreferencesSheetRunner = Quarn::DBError (*)(int page, int32_t option);
void SetPreferencesSheetRunner(PreferencesSheetRunner runner);
Quarn::DBError DoPrintCommand(Quarn::OVWindowModel* window, uint32_t command);
Quarn::DBError DoSpellingCommand(Quarn::OVWindowModel* window, uint32_t command);
Quarn::DBError DoSavedFindsCommand(Quarn::OVWindowModel* window, uint32_t command);
Quarn::DBError DoRecoverFileCommand();

// Predicates of the enabling and of script steps.
/// Outside layout mode true; in layout mode the layout must be open for editing
/// (view-only access, or a read-only file, leaves it as it is).
bool CanEditLayoutForCommand(Quarn::OVWindowModel& window);
/// The active object is an editable container.
bool IsEditableTextObjectActive(Quarn::OVWindowModel& window);
/// The active object's field takes a value from its index: a field that is
/// there, neither a container nor a summary, without the options 0x30000, and
/// with one of the options 0xA0000000, or else writable (its file not
/// read-only, no option 0x40000000).
bool CanInsertFromIndex(Quarn::OVWindowModel& window);

/// Cut, copy and paste on the window's active object: the program's own by
/// default; a test may put others in their place.
struct EditCommandExecutors {
    Quarn::DBError (*cut)(Quarn::OVWindowModel& window) = nullptr;
    Quarn::DBError (*copy)(Quarn::OVWindowModel& window, bool textOnly) = nullptr;
    Quarn::DBError (*paste)(Quarn::OVWindowModel& window, bool textOnly) = nullptr;
};
EditCommandExecutors GetDefaultEditCommandExecutors();
void SetEditCommandExecutors(const EditCommandExecutors& executors);
