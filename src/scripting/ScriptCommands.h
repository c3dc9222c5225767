#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class OVODBCConnProfile;
class OVWindowModel;
} // namespace Quarn
class ScriptRuntime;

/// What the script runtime asks of the command subsystem above it: running a
/// command as the user or as code would, the program's steps (those done through
/// the commands, in one table), and the SQL query dialog. The commands install
/// their answer at start-up; with none installed no command runs, every step is
/// left to the engine, and the dialog is cancelled.
class ScriptCommands {
public:
    /// As the user would (CommandController's ExecuteCommand); true when a handler ran.
    virtual bool ExecuteCommand(Quarn::OVWindowModel* window, uint32_t command, int confirm) = 0;
    /// From code (CommandController's PerformCommand); true when the command ran.
    virtual bool PerformCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript,
                                int confirm) = 0;
    virtual bool IsProgramStep(int32_t stepId) = 0;
    /// Performs the program's step; 4 (for the engine) for a step it does not perform.
    virtual Quarn::DBError DispatchStep(ScriptRuntime& runtime, Quarn::OVWindowModel* window, int32_t stepId,
                                        bool& performed) = 0;
    /// The SQL query dialog for the Execute SQL step; true when it ended with OK.
    virtual bool RunSpecifySQLDialog(Quarn::OVWindowModel& window, Quarn::OVODBCConnProfile& profile,
                                     Quarn::unistring& statement) = 0;

protected:
    ~ScriptCommands() = default;
};

ScriptCommands* GetScriptCommands();
void SetScriptCommands(ScriptCommands* commands);

/// Through the installed commands; false (nothing ran) without them.
bool ExecuteScriptCommand(Quarn::OVWindowModel* window, uint32_t command, int confirm);
bool PerformScriptCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript, int confirm);
