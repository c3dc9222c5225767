/*
 * Answers what the Specify SQL model asks of the program and runs the window over that model.
 * RunSpecifySQLDialog builds the host, then the model on the host, then the window on the model;
 * each uses the one before it, so that order must stay. A step's source is read and written
 * through the options pointer, while a connection handed in lives in the caller's profile. Without
 * options, reading answers false, writing does nothing and choosing a source is refused.
 */
#include "commands/SpecifySQL.h"

#include "bridgekit/SpecifySQLInteropWindow.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/OVSimpleODBC.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalDialogs.h"

using Quarn::DBError;
using Quarn::OVODBCConnProfile;
using Quarn::unistring;

bool ProgramSpecifySQLHost::ReadStepProfile(const Quarn::ScriptStep&, OVODBCConnProfile& profile) {
    return mOptions && Quarn::ODBCStepSource::Read(*mOptions, profile);
}

void ProgramSpecifySQLHost::WriteStepProfile(Quarn::ScriptStep& step, const OVODBCConnProfile& profile) {
    if (!mOptions) return;
    Quarn::ODBCStepSource::Write(profile, *mOptions);
    // The flag is added to those the step already has, so its other flags survive.
    step.SetFlags(step.GetFlags() | Quarn::ScriptStep::kOwnOptions);
}

unistring ProgramSpecifySQLHost::SolveCalculation(const unistring& calculation) {
    Quarn::DBData value;
    ScriptRuntime* runtime = GetScriptRuntime();
    // Having no runtime is treated like a calculation that failed: it is reported and the result
    // is empty.
    const DBError error = runtime ? runtime->EvaluateInContext(calculation, value) : DBError(DBError::kInvalidRequest);
    if (error.IsError()) {
        // A calculation that fails gives no statement to run.
        Report(error);
        return {};
    }
    return value.GetAsText();
}

bool ProgramSpecifySQLHost::EditCalculation(unistring& calculation) {
    SpecifyCalcModel model(mWindow.GetFileUser(), calculation, 1, Quarn::KTSerialKey<9>(Quarn::KUnknown), nullptr,
                           false);
    return EditCalculationFormula(calculation, &model);
}

DBError ProgramSpecifySQLHost::Connect(OVODBCConnProfile& profile) {
    Quarn::OVSimpleODBC connection;
    DBError error = connection.Connect(profile.GetDataSourceName(), profile.GetUserNameW(), profile.GetPassword());
    // A source that wants a sign-in asks for one, once.
    if (error.GetError() == Quarn::OVODBCError::kConnectFailed) {
        if (!AskODBCSignIn(profile)) return DBError(DBError::kUserCancel);
        error = connection.Connect(profile.GetDataSourceName(), profile.GetUserNameW(), profile.GetPassword());
    }
    // The connection serves as a test: it is closed either way and only the error goes back.
    connection.Disconnect(true);
    return error;
}

DBError ProgramSpecifySQLHost::ChooseDataSourceForStep(Quarn::ScriptStep& step) {
    if (!mOptions) return DBError(DBError::kInvalidRequest);
    return ChooseODBCDataSourceForStep(step, *mOptions);
}

void ProgramSpecifySQLHost::Report(const DBError& error) {
    ReportError(error);
}

bool RunSpecifySQLDialog(Quarn::OVWindowModel& window, Quarn::ScriptStepOptions* options, Quarn::ScriptStep* step,
                         OVODBCConnProfile* profile, unistring* text) {
    ProgramSpecifySQLHost host(window, options);
    std::unique_ptr<ProSpecifySQLModel> model;
    // A profile wins when both are given; with neither there is nothing to edit.
    if (profile)
        model = std::make_unique<ProSpecifySQLModel>(host, *profile);
    else if (step)
        model = std::make_unique<ProSpecifySQLModel>(host, *step);
    else
        return false;
    ModalDialogUIInteropWrapperWin ui(new SpecifySQLInteropWindow(model.get()));
    // Confirm runs only after OK, and its refusal turns the result to false and leaves `text`
    // unwritten.
    const bool confirmed = ui.DoModal() == 1 && model->Confirm();
    if (confirmed && text && profile) *text = model->GetDirectQuery();
    return confirmed;
}
