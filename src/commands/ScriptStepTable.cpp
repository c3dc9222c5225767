// The steps the engine hands to the program: one row for each step id the
// program performs, what the row does, and where it tells the engine that
// the step did its work through a command (`performed`).
#include "commands/ScriptStepTable.h"

#include "entry/SpellCommands.h"
#include "scripting/ScriptStepDispatch.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/DocWindowCommands.h"
#include "commands/InsertFromIndex.h"
#include "docwindow/OVDocWindow.h"
#include "dbcore/DBData.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportStepProfile.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"

#include <algorithm>
#include <array>

namespace {

using Quarn::DBError;
using Quarn::OVWindowModel;

// Both codes travel back as the number inside a DBError. kNotAvailable comes from a step that has
// a row but cannot act now, while kForEngine is answered by DispatchProgramStep alone, when it has
// no row to run.
constexpr int32_t kNotAvailable = Quarn::ScriptRuntimeBase::kStepNotAvailable;
constexpr int32_t kForEngine = Quarn::ScriptRuntimeBase::kStepForEngine;

// What an action gets to work with for the length of one step. The window may be null, so an
// action checks it before dereferencing. `performed` is the caller's own flag by reference: no
// action here sets it back to false itself, so the caller hands it in with the value it wants for
// a step that leaves it alone.
struct StepCall {
    ScriptRuntime& runtime;
    OVWindowModel* window;
    bool& performed;
};
using StepAction = DBError (*)(StepCall&);

// One table entry. The action is a plain function pointer, which lets the whole table be constexpr
// and its order be checked while compiling; a step that needs a fixed command number gets it as a
// template argument instead of a captured value.
struct StepRow {
    int16_t id;
    StepAction action;
};

// Each command number makes its own instantiation, and so its own address to put in a row. The
// window goes on unchecked, null included.
template <uint32_t command> DBError SpellingStep(StepCall& call) {
    return DoSpellCommand(call.window, command);
}

// A row with this action differs from having no row: the step is refused here with kNotAvailable,
// whereas a step without a row is answered with kForEngine.
DBError NotAvailable(StepCall&) {
    return DBError(kNotAvailable);
}

// The engine moves into the field the step names before the step acts on it.
DBError GoToStepField(StepCall& call) {
    // No window counts as success here, not as an error. The caller then goes on with a null
    // window, and its own check of the command or of the active object decides the answer.
    if (!call.window) return {};
    return call.runtime.DoGoToField(*call.window);
}

// Callers that name a field ask this after GoToStepField, because entering the field can change
// which commands are enabled. Asked earlier, it would judge the field the user was in before the
// step.
bool Enabled(StepCall& call, uint32_t command) {
    return IsCommandEnabled(call.window, command, true);
}

// Field first, then the edit command when it is enabled.
template <uint32_t command, bool performs> DBError FieldThenEdit(StepCall& call) {
    // A field that cannot be entered ends the step with the field's own error, not with
    // kNotAvailable, and the edit command is not tried.
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    if (!Enabled(call, command)) return DBError(kNotAvailable);
    // The flag is set before the command runs, so it stays true even when the command returns an
    // error. Row 46 asks for this; rows 47 and 49 pass false and leave the flag as it came.
    if (performs) call.performed = true;
    return DoEditCommand(call.window, command);
}

DBError Paste(StepCall& call) {
    // A field that cannot be entered leaves nothing to paste into.
    if (GoToStepField(call).IsError()) return DBError(kNotAvailable);
    // Checked once the field is entered. Unlike row 46, a paste leaves `performed` untouched.
    if (!Enabled(call, 57637)) return DBError(kNotAvailable);
    return DoEditCommand(call.window, 57637);
}

// No enabling check here: once the field is entered, the answer is whatever DoEditCommand returns,
// with a null window too.
DBError SelectAll(StepCall& call) {
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    return DoEditCommand(call.window, 57642);
}

// A file of the kind the command asks for goes into the step's field.
template <uint32_t command> DBError FieldThenInsertFile(StepCall& call) {
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    if (!Enabled(call, command)) return DBError(kNotAvailable);
    // Set once both refusals are behind, so a step that ends with kNotAvailable or a field error
    // leaves the flag as it was.
    call.performed = true;
    return DoInsertFileCommand(call.window, command);
}

// Tests the active object itself instead of asking whether the command is enabled: it must exist,
// be writable and be of one of the two kinds listed.
DBError InsertPicture(StepCall& call) {
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    // Read after the move to the field, since that move is what makes the step's field the active
    // object. Without a window this is null and the step answers kNotAvailable.
    const Quarn::ActiveObjectBase* active = call.window ? call.window->GetActiveObject() : nullptr;
    constexpr int32_t kFieldKinds[] = {Quarn::ActiveObjectBase::kContainerKind, 12};
    if (!active || active->IsReadOnly() ||
        std::find(std::begin(kFieldKinds), std::end(kFieldKinds), active->GetKind()) == std::end(kFieldKinds))
        return DBError(kNotAvailable);
    call.performed = true;
    return DoInsertFileCommand(call.window, kInsertPictureCommand);
}

DBError InsertFile(StepCall& call) {
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    if (!Enabled(call, kInsertFileCommand)) return DBError(kNotAvailable);
    // The last error is cleared only after the checks above have passed, so a step refused there
    // does not wipe an earlier error from here. It also comes before the command, so an error the
    // command records is not lost.
    call.runtime.SetLastError(0);
    call.performed = true;
    return DoInsertFileCommand(call.window, kInsertFileCommand);
}

// Writes the step's field's content to a file chosen in the save dialog, as
// Export Field Contents does.
DBError ExportFieldContentsStep(StepCall& call) {
    constexpr uint32_t kExportFieldCommand = 50217;
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    if (!Enabled(call, kExportFieldCommand)) return DBError(kNotAvailable);
    // The same order as in InsertFile: refusals first, then the cleared error, then the flag, then
    // the command. Clearing after the command would hide what the command recorded.
    call.runtime.SetLastError(0);
    call.performed = true;
    return DoInsertFileCommand(call.window, kExportFieldCommand);
}

// These steps name no field and are not tested for being enabled; the command's own answer becomes
// the step's. ImportRecords also calls this with 50170 when the step keeps no source.
template <uint32_t command> DBError ImportExport(StepCall& call) {
    call.performed = true;
    return DoImportExportCommand(call.window, command);
}

// The XML sources a step keeps, as an import reads them: a calculation's
// result is an address; the first file of each list that exists is the one.
DBError WorkOutXMLSources(StepCall& call, const Quarn::XMLStepSource::Stored& stored,
                          Quarn::OVXMLImportProfile& profile) {
    using Quarn::OVXMLSourceSpec;
    // The folder of the window's file, against which the listed files are looked up. Without a
    // window it is an empty path.
    const Quarn::UniversalPath base =
        call.window ? call.window->GetFileUser().GetPath().GetParent() : Quarn::UniversalPath();
    // Copies the kept source and changes it only when it is a calculation: the solved text becomes
    // the address and the kind becomes kHTTP. A kept file or address passes through as it is.
    // `calculation` says which of the step's calculations to solve.
    const auto workOut = [&](const OVXMLSourceSpec& kept, int32_t calculation, OVXMLSourceSpec& source) {
        source = kept;
        if (kept.kind != OVXMLSourceSpec::kCalculation) return DBError();
        Quarn::DBData value;
        if (DBError error = call.runtime.SolveCalculation(calculation, value); error.IsError()) return error;
        source.kind = OVXMLSourceSpec::kHTTP;
        source.http = value.GetAsText();
        return DBError();
    };
    // Calculation 1 belongs to the XML data and 2 to the XSL style sheet. An error in either
    // leaves the profile half filled, which does no harm as ImportRecords returns the error and
    // drops the profile.
    if (DBError error = workOut(stored.xml, 1, profile.XML()); error.IsError()) return error;
    if (DBError error = workOut(stored.xsl, 2, profile.XSL()); error.IsError()) return error;
    Quarn::UniversalPath found;
    // When no listed file is found, the file that came with the stored source stays in place.
    if (FindScriptStepFile(stored.xmlFiles, base, found)) profile.XML().file = found;
    // Emptied between the two searches so that the XML file cannot be taken for a style sheet. The
    // XSL list ends up with the one file found, or with none.
    found = Quarn::UniversalPath();
    profile.SetXSLFileList(FindScriptStepFile(stored.xslFiles, base, found) ? std::vector{found}
                                                                              : std::vector<Quarn::UniversalPath>{});
    return DBError();
}

// Import Records: a step that keeps an ODBC source imports from it (its
// calculated query worked out first, and refused unless it is one SELECT
// statement when it runs), one that keeps XML sources from them; any other
// asks for a source as the menu does.
DBError ImportRecords(StepCall& call) {
    Quarn::OVODBCConnProfile profile;
    const Quarn::ScriptStepOptions* options = call.runtime.GetCurrentStepOptions();
    const Quarn::ScriptStep* step = call.runtime.GetCurrentStep();
    // A step asks unless it carries kNoDialog. When the runtime has no current step, it counts as
    // asking.
    const bool asks = !(step && step->HasFlag(Quarn::ScriptStep::kNoDialog));
    // Sources are tried in a fixed order: XML, folder, ODBC, then the plain import command. The
    // first that reads from the options wins. `options` is tested first in each condition because
    // Read takes it by reference.
    if (Quarn::XMLStepSource::Stored stored; options && Quarn::XMLStepSource::Read(*options, stored)) {
        call.performed = true;
        Quarn::OVXMLImportProfile xml;
        if (DBError error = WorkOutXMLSources(call, stored, xml); error.IsError()) return error;
        return DoImportFromXMLStep(call.window, xml, asks);
    }
    Quarn::OVBatchFileProfile folderProfile;
    if (Quarn::unistring folders; options && Quarn::FolderStepSource::Read(*options, folderProfile, folders)) {
        call.performed = true;
        // The folder is looked up relative to the window's file. If it is missing and the step
        // asks, the profile goes on without a location set here; if the step does not ask, the
        // step ends with error 100.
        const Quarn::UniversalPath base =
            call.window ? call.window->GetFileUser().GetPath().GetParent() : Quarn::UniversalPath();
        // A folder that is not there is asked for when the step asks, else it is the step's error.
        if (Quarn::UniversalPath found; FindScriptStepFolder(folders, base, found))
            folderProfile.SetFolderLocation(found);
        else if (!asks)
            return DBError(100);
        return DoImportFromFolderStep(call.window, folderProfile, *options, asks);
    }
    // Reached when there are no options, or when they hold neither an XML nor a folder source.
    // Without an ODBC source either, ImportExport sets `performed` and runs command 50170.
    if (!options || !Quarn::ODBCStepSource::Read(*options, profile)) return ImportExport<50170>(call);
    call.performed = true;
    // The kept query is then a calculation, not SQL. Its result replaces the query before the
    // import starts, and a calculation that fails ends the step without an import.
    if (profile.GetQueryKind() == Quarn::OVODBCConnProfile::kQueryCalculated) {
        Quarn::DBData value;
        if (DBError error = call.runtime.SolveCalculation(1, value); error.IsError()) return error;
        profile.SetQuery(value.GetAsText());
    }
    return DoImportFromODBCStep(call.window, profile, asks);
}

template <uint32_t command> DBError Preferences(StepCall& call) {
    return DoPreferencesCommand(call.window, command);
}

DBError InsertFromIndex(StepCall& call) {
    if (const DBError error = GoToStepField(call); error.IsError()) return error;
    Quarn::ActiveObjectBase* active = call.window ? call.window->GetActiveObject() : nullptr;
    // A non-null active object implies a window, so dereferencing the window after the `||` is
    // sound. Swapping the two tests would break that.
    if (!active || !CanInsertFromIndex(*call.window)) return DBError(kNotAvailable);
    call.performed = true;
    (void)DoInsertFromIndex(*call.window, *active);
    // The outcome of the insertion is dropped: once it has been tried, the step reports no error.
    return DBError();
}

DBError ShowHideToolbars(StepCall& call) {
    // Card windows are refused like a missing window, before the runtime is asked.
    if (!call.window || call.window->IsCardWindow()) return DBError(kNotAvailable);
    return call.runtime.DoToggleStatusArea(*call.window);
}

DBError OpenHelp(StepCall&) {
    // The command runs without the step's window. Its yes or no is turned into an error code: true
    // gives no error, false gives kNotAvailable.
    return ExecuteCommand(nullptr, Commands::kHelpCommand, 1) ? DBError() : DBError(kNotAvailable);
}

DBError OpenFile(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    // The runtime gets the flag itself by reference, so it decides whether the step counts as
    // performed.
    return call.runtime.DoOpenFile(*call.window, call.performed);
}

DBError CloseFile(StepCall& call) {
    return call.runtime.DoCloseFile(nullptr);
}

DBError EnterPreviewMode(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    return call.window->SetUserMode(Quarn::DataEntryView::kPreviewMode, true, true);
}

DBError PrintSetup(StepCall& call) {
    return DoPrintSetupCommand(call.window);
}

DBError Print(StepCall& call) {
    // With the command disabled the step is refused before DoPrintCommand is called, so no
    // printing starts.
    if (!Enabled(call, 57607)) return DBError(kNotAvailable);
    return DoPrintCommand(call.window, 57607);
}

DBError ExitApplication(StepCall& call) {
    return PerformCommand(call.window, Commands::kExitCommand, 1, 1) ? DBError() : DBError(kNotAvailable);
}

DBError PauseResume(StepCall& call) {
    return call.runtime.DoPauseResume();
}

DBError SendMail(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    return call.runtime.DoSendMail(*call.window);
}

DBError RefreshWindow(StepCall& call) {
    // The freeze is lifted before the window is checked, so even a step that then answers
    // kNotAvailable ends the freeze left by an earlier step.
    call.runtime.SetWindowFrozen(false);
    if (!call.window) return DBError(kNotAvailable);
    return call.runtime.DoRefreshWindow(*call.window);
}

DBError ScrollWindow(StepCall& call) {
    return call.runtime.ApplyScrollWindowStep(call.window);
}

DBError NewFile(StepCall& call) {
    if (!call.runtime.DoNewFile(call.window)) return DBError(kNotAvailable);
    // Set after the call, unlike in the import and insert steps: a new file that was not made
    // answers kNotAvailable with the flag unchanged.
    call.performed = true;
    return {};
}

DBError SystemFormats(StepCall& call) {
    return DoRulerOrSystemFormatsCommand(call.window, 50201);
}

DBError RecoverFile(StepCall&) {
    return DoRecoverFileCommand();
}

DBError OpenFileOptions(StepCall& call) {
    if (!Enabled(call, 49154)) return DBError(kNotAvailable);
    return DoPreferencesCommand(call.window, 49154);
}

DBError OpenFindReplace(StepCall& call) {
    return DoFindReplaceCommand(call.window, 49273);
}

DBError OpenEditSavedFinds(StepCall& call) {
    // The saved finds command is tested first, whereas OpenFindReplace above goes straight to its
    // command.
    if (!Enabled(call, 51322)) return DBError(kNotAvailable);
    return DoSavedFindsCommand(call.window, 51322);
}

DBError InstallOnTimerScript(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    return call.runtime.InstallOnTimerScript(*call.window);
}

// The step's menu set for its window, or as its file's default (flag 0x200).
DBError InstallMenuSet(StepCall& call) {
    constexpr uint32_t kAsFileDefault = 0x200;
    const Quarn::ScriptStep* step = call.runtime.GetCurrentStep();
    // The key and the flag are both read from the current step, so a missing step is refused like
    // a missing window.
    if (!call.window || !step) return DBError(kNotAvailable);
    return CustomMenuManager::Instance().SelectMenuSet(call.window, step->GetKey(), step->HasFlag(kAsFileDefault));
}

DBError InstallPlugInFile(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    return call.runtime.DoInstallFile(*call.window, nullptr);
}

DBError ManageThemes(StepCall& call) {
    return DoManageThemesCommand(call.window);
}

DBError TouchKeyboard(StepCall& call) {
    // There is no touch keyboard to show; the step has nothing to report.
    if (call.window) (void)call.runtime.DoToggleTouchKeyboard(*call.window);
    return {};
}

DBError PerformWebScript(StepCall& call) {
    if (!call.window) return DBError(kNotAvailable);
    return call.runtime.DoPerformWebScript(*call.window);
}

// Turns a runtime method of this signature into a row's action, so that it needs no wrapper of its
// own. The window is passed unchecked, so a method used here has to cope with null.
template <DBError (ScriptRuntime::*handler)(OVWindowModel*)> DBError Handler(StepCall& call) {
    return (call.runtime.*handler)(call.window);
}

// The same for methods that also take the flag: the method, not this wrapper, decides whether the
// step counts as performed.
template <DBError (ScriptRuntime::*handler)(OVWindowModel*, bool&)> DBError HandlerPerforms(StepCall& call) {
    return (call.runtime.*handler)(call.window, call.performed);
}

// Sorted by id; ids without a row are the engine's.
constexpr StepRow kSteps[] = {
    {11, InsertFromIndex},
    {16, Handler<&ScriptRuntime::DoGoToRecordOrPage>},
    {18, SpellingStep<49163>}, // Check Selection
    {19, SpellingStep<49164>}, // Check Record
    {29, ShowHideToolbars},
    {31, Handler<&ScriptRuntime::DoAdjustWindow>},
    {32, OpenHelp},
    {33, OpenFile},
    {34, CloseFile},
    {35, ImportRecords},
    {36, ImportExport<50167>},
    {37, Handler<&ScriptRuntime::DoSaveCopyAs>},
    {41, EnterPreviewMode},
    {42, PrintSetup},
    {43, Print},
    {44, ExitApplication},
    {45, Handler<&ScriptRuntime::PerformUndoRedo>},
    {46, FieldThenEdit<57635, true>},
    {47, FieldThenEdit<57634, false>},
    {48, Paste},
    {49, FieldThenEdit<57632, false>},
    {50, SelectAll},
    {56, InsertPicture},
    {57, Handler<&ScriptRuntime::DoSendEvent>},
    {62, PauseResume},
    {63, SendMail},
    {64, Handler<&ScriptRuntime::DoSendDDEExecute>},
    {65, Handler<&ScriptRuntime::DoDialPhone>},
    {66, NotAvailable}, // Speak
    {67, NotAvailable}, // Perform AppleScript
    {78, NotAvailable}, // Insert Object
    {79, Handler<&ScriptRuntime::DoFreezeWindow>},
    {80, RefreshWindow},
    {81, ScrollWindow},
    {82, NewFile},
    {84, NotAvailable}, // Set Multi-User
    {87, HandlerPerforms<&ScriptRuntime::DoShowCustomDialog>},
    {88, NotAvailable}, // Open Script Workspace
    {93, Handler<&ScriptRuntime::DoBeep>},
    {94, SystemFormats},
    {95, RecoverFile},
    {96, NotAvailable},  // Update Link
    {102, NotAvailable}, // Flush Cache to Disk: the files keep no cache of their own
    {105, Preferences<49153>},
    {106, SpellingStep<49162>}, // Correct Word
    {108, SpellingStep<49167>}, // Select Dictionaries
    {109, SpellingStep<49166>}, // Edit User Dictionary
    {111, Handler<&ScriptRuntime::DoOpenURL>},
    {113, NotAvailable}, // Open Sharing
    {114, OpenFileOptions},
    {115, Handler<&ScriptRuntime::DoAllowFormattingBar>},
    {118, NotAvailable}, // Open Remote: no hosts are reached from here
    {119, Handler<&ScriptRuntime::DoMoveResizeWindow>},
    {120, Handler<&ScriptRuntime::DoArrangeAllWindows>},
    {128, HandlerPerforms<&ScriptRuntime::DoPerformFindReplace>},
    {129, OpenFindReplace},
    {131, InsertFile},
    {132, ExportFieldContentsStep},
    {139, Handler<&ScriptRuntime::DoConvertFile>},
    {142, InstallMenuSet},
    {143, ImportExport<50281>},
    {144, ImportExport<50282>},
    {148, InstallOnTimerScript},
    {149, OpenEditSavedFinds},
    {152, ImportExport<50285>},
    {157, InstallPlugInFile},
    {158, FieldThenInsertFile<50302>},
    {159, FieldThenInsertFile<50301>},
    {160, Handler<&ScriptRuntime::DoInsertFromURL>},
    {162, NotAvailable}, // Open from the hosted service: none is offered
    {163, NotAvailable},
    {165, ManageThemes},
    {166, NotAvailable}, // Show/Hide Menubar
    {170, NotAvailable},
    {171, NotAvailable},
    {172, NotAvailable},
    {174, TouchKeyboard},
    {175, PerformWebScript},
    {181, Handler<&ScriptRuntime::DoGetDirectory>},
};

// Runs while compiling. The test is `>=`, so two neighbouring rows with the same id fail as surely
// as two in the wrong order.
constexpr bool IsSorted() {
    for (size_t i = 1; i < std::size(kSteps); ++i)
        if (kSteps[i - 1].id >= kSteps[i].id) return false;
    return true;
}
// A row added in the wrong place stops the build here; at run time the search could miss it and
// the step would go to the engine instead.
static_assert(IsSorted(), "the step rows are found by binary search");

// The search lands on the first row whose id is not below the wanted one, so a gap has to be told
// from a hit. Id 17 lands on row 18 and gives null; id 182 lands on the end, which must be tested
// before the row is read.
const StepRow* FindStep(int32_t id) {
    const auto* found = std::lower_bound(std::begin(kSteps), std::end(kSteps), id,
                                         [](const StepRow& row, int32_t wanted) { return row.id < wanted; });
    return found != std::end(kSteps) && found->id == id ? found : nullptr;
}

} // namespace

// True as well for steps whose row only refuses them, such as 66.
bool IsProgramStep(int32_t stepId) {
    return FindStep(stepId) != nullptr;
}

Quarn::DBError DispatchProgramStep(ScriptRuntime& runtime, Quarn::OVWindowModel* window, int32_t stepId,
                                   bool& performed) {
    // An id above kLastDispatchedStep is not looked up at all and gets the same answer as one
    // without a row. Id 17, for example, has no row and yields kForEngine.
    const StepRow* row = stepId <= kLastDispatchedStep ? FindStep(stepId) : nullptr;
    if (!row) return DBError(kForEngine);
    StepCall call{runtime, window, performed};
    return row->action(call);
}
