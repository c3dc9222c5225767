#pragma once

// The Specify SQL window as the program runs it: over a script step's ODBC
// source, or over a connection handed in when a step runs.

#include "basekit/unistring.h"
#include "ui/dialogs/SpecifySQLDialogModel.h"

namespace Quarn {
class OVWindowModel;
struct ScriptStepOptions;
} // namespace Quarn

/// The program's answers to the window's model: the step's source kept in
/// its options, calculations worked out for the window (by the running
/// script when there is one), the calculation editor on the window's file,
/// and the connections, which ask for a sign-in where the source refuses
/// one without.
class ProgramSpecifySQLHost : public ISpecifySQLHost {
public:
    /// `options` are the step's own (none when a connection is handed in).
    ProgramSpecifySQLHost(Quarn::OVWindowModel& window, Quarn::ScriptStepOptions* options)
        : mWindow(window), mOptions(options) {}

    bool ReadStepProfile(const Quarn::ScriptStep& step, Quarn::OVODBCConnProfile& profile) override;
    void WriteStepProfile(Quarn::ScriptStep& step, const Quarn::OVODBCConnProfile& profile) override;
    Quarn::unistring SolveCalculation(const Quarn::unistring& calculation) override;
    bool EditCalculation(Quarn::unistring& calculation) override;
    Quarn::DBError Connect(Quarn::OVODBCConnProfile& profile) override;
    Quarn::DBError ChooseDataSourceForStep(Quarn::ScriptStep& step) override;
    void Report(const Quarn::DBError& error) override;

private:
    Quarn::OVWindowModel& mWindow;
    Quarn::ScriptStepOptions* mOptions;
};

/// Runs the Specify SQL window. With a profile it edits that connection's
/// query (`text` receives the SQL text to run) and OK holds only when the
/// source connects; without, it edits the step's source in `options`.
/// True when the window ended with OK and was confirmed.
bool RunSpecifySQLDialog(Quarn::OVWindowModel& window, Quarn::ScriptStepOptions* options, Quarn::ScriptStep* step,
                         Quarn::OVODBCConnProfile* profile, Quarn::unistring* text);
