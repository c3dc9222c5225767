#include "commands/DocWindowCommands.h"
#include "commands/LayoutSpelling.h"

#include "find/ProgramFindState.h"
#include "ovengine/OVSession.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppFile.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/EditCommands.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "definitions/DefineValueListDialog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/SpellCommands.h"
#include "entry/TextRulerState.h"
#include "files/FileRecover.h"
#include "exchange/container/ContainerInsert.h"
#include "exchange/export/OVExportManagerUI.h"
#include "exchange/export/SaveAsExcel.h"
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/odbc/DataSourceDialogs.h"
#include "find/FindReplaceDialogs.h"
#include "find/FindsMenuCache.h"
#include "headless/ScriptedUser.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/commands/ThemeDialog.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/TriggerAction.h"
#include "print/PrintDialogs.h"
#include "print/ProDocPrintJob.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/AfxWin.h"
#include "win/WinKeyState.h"
#include "print/PrintSettings.h"

#include <algorithm>
#include <memory>

using Quarn::DBError;
using Quarn::OVWindowModel;

namespace {

constexpr int32_t kTriggerIntervened = 3000;
constexpr int32_t kUserCancel = 1;
constexpr int32_t kFileMissingError = 100;

/// Runs the command again once the script trigger that took it over is done.
void CaptureCommand(uint32_t command) {
    if (ScriptRuntime* runtime = GetScriptRuntime())
        runtime->CaptureTriggerAction(std::make_unique<UserCommandEvent>(command), true);
}

/// A flag of the script step being performed; none outside a step.
bool StepHas(uint32_t flag) {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsRunning() && runtime->HasFlag(flag);
}

DBError NotBuilt() {
    return DBError(kCommandNotAllowed);
}

// What a handler ends with is reported once and handed back.
DBError Report(const DBError& error) {
    ReportError(error);
    return error;
}

/// The account's privilege for the work, asked in the handler itself because
/// scripts call the handlers without the menus' enabling. A refusal names the
/// missing right (kAccessDenied shows its alert; 3 would pass in silence).
DBError CheckPrivilege(OVWindowModel* window, uint32_t bits) {
    if (!window || !bits) return DBError();
    return window->GetFileUser().CheckAccess(bits);
}

DBError CheckFullAccess(OVWindowModel* window) {
    if (!window || window->GetFileUser().HasGlobalAccess()) return DBError();
    return DBError(DBError::kAccessDenied);
}

OVDocWindow* AsDocWindow(OVWindowModel* window) {
    return dynamic_cast<OVDocWindow*>(window);
}

/// Before records are printed or written out, the layout's changes are kept
/// or thrown away as the user answers; Cancel (1) ends the command.
DBError SaveLayoutBeforeOutput(OVWindowModel& window) {
    OVDocWindow* doc = AsDocWindow(&window);
    return doc ? SaveLayoutChanges(*doc, true, true) : DBError();
}

AppFile* AppFileOf(OVWindowModel& window) {
    return dynamic_cast<AppFile*>(&window.GetFileUser());
}

bool IsLayoutMode(const OVWindowModel& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

bool IsPreviewMode(const OVWindowModel& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kPreviewMode;
}

Quarn::ActiveObjectBase* ActiveOf(OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    return active && active->IsActive() ? active : nullptr;
}

DBError LeaveNonDataEntry(OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    return active ? active->ExitNonDataEntry() : DBError();
}

void RefreshPreview(OVWindowModel& window) {
    if (!IsPreviewMode(window)) return;
    if (OVDocWindow* doc = AsDocWindow(&window)) doc->GetRefreshCoordinator().RequestFullRefresh();
}

// The default edit executors: the clipboard operations of the Edit commands.
DBError CutActive(OVWindowModel& window) {
    return CutSelection(window);
}

DBError CopyActive(OVWindowModel& window, bool textOnly) {
    return CopyRecordOrSelection(window, textOnly);
}

DBError PasteActive(OVWindowModel& window, bool textOnly) {
    return PasteIntoActiveObject(window, textOnly);
}

EditCommandExecutors sExecutors = GetDefaultEditCommandExecutors();

DBError SelectAll(OVWindowModel& window, bool) {
    Quarn::ActiveObjectBase* active = ActiveOf(window);
    return active ? active->DoSelectAll() : DBError();
}

bool CanRedo(OVWindowModel& window) {
    return GetEffectiveRedoOperation(&window) >= 0;
}

bool CanUndo(OVWindowModel& window) {
    return GetEffectiveUndoOperation(&window) >= 0;
}

// The entry's undo takes its last change back and, asked again, does it
// again: Undo and Redo each ask first whether that is what it would do.
DBError Undo(OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = ActiveOf(window);
    return active ? active->DoUndo() : DBError();
}

/// A column title being edited that cannot undo by itself is committed.
DBError CommitColumnTitle(OVWindowModel& window) {
    Quarn::ActiveObjectBase* active = ActiveOf(window);
    if (!active || !active->IsColumnHeader() || active->CanUndo()) return DBError();
    return active->ExitObject(true);
}

void SetFindTextFromSelection(FindReplaceSettings& settings, OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = ActiveOf(window);
    if (!active || !active->HasActiveText()) return;
    const Quarn::unistring& text = active->GetTextObj();
    const auto size = static_cast<int32_t>(text.size());
    const int32_t start =
        std::clamp(std::min(active->GetSelectionStart(), active->GetSelectionEnd()), 0, size);
    const int32_t end = std::clamp(std::max(active->GetSelectionStart(), active->GetSelectionEnd()), 0, size);
    if (end > start) settings.findText = text.substr(start, end - start);
}

} // namespace

EditCommandExecutors GetDefaultEditCommandExecutors() {
    return {CutActive, CopyActive, PasteActive};
}

void SetEditCommandExecutors(const EditCommandExecutors& executors) {
    sExecutors = executors;
}

bool CanEditLayoutForCommand(OVWindowModel& window) {
    if (!IsLayoutMode(window)) return true;
    const int32_t access = window.GetLayoutAccess();
    if (access < Quarn::kViewOnlyAccess) return false;
    if (access == Quarn::kViewOnlyAccess || window.GetFileUser().IsReadOnly()) return true;
    return window.IsLayoutOpenForEditing() || !window.OpenLayoutForEditing().IsError();
}

bool IsEditableTextObjectActive(OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = ActiveOf(window);
    return active &&
           (active->GetKind() == Quarn::ActiveObjectBase::kContainerKind ||
            active->GetKind() == Quarn::ActiveObjectBase::kInteractiveContainerKind) &&
           !active->IsReadOnly();
}

bool CanInsertFromIndex(OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = ActiveOf(window);
    if (!active) return false;
    const Quarn::DBFieldSpec& fieldRef = active->GetFieldSpec();
    Quarn::DBFieldCatalog* catalog = fieldRef.GetFieldCatalog(window.GetFileUser());
    if (!catalog) return false;
    const Quarn::DBField field(*catalog, fieldRef.GetFieldKey());
    const int32_t dataType = field.GetDataType();
    constexpr uint32_t kRefused = 0x30000, kAlwaysAllowed = 0xA0000000, kNotWritable = 0x40000000;
    if (dataType == 0 || dataType == Quarn::DBField::kDataContainer ||
        field.GetFieldType() == Quarn::DBField::kFieldTypeSummary || field.HasAnyOfOptions(kRefused))
        return false;
    return field.HasAnyOfOptions(kAlwaysAllowed) ||
           (!window.GetFileUser().IsReadOnly() && !field.HasAnyOfOptions(kNotWritable));
}

namespace {

/// The layout's text ruler (layout flag 4096) on or off, kept with the layout.
DBError ToggleTextRuler(OVWindowModel& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    OVDocWindow* doc = AsDocWindow(&window);
    if (!layout || !doc) return DBError();
    if (DBError error = layout->Open(); error.IsError()) return error;
    const bool on = StepHas(StepFlags::kSetsState) ? StepHas(StepFlags::kStateOn)
                                                   : !layout->HasLayoutFlag(Quarn::OVLayout::kTextRulerFlag);
    uint64_t flags = layout->GetLayoutFlags() & ~uint64_t(Quarn::OVLayout::kTextRulerFlag);
    if (on) flags |= Quarn::OVLayout::kTextRulerFlag;
    layout->SetLayoutFlags(flags);
    layout->SetDirty(true);
    if (DBError error = layout->Commit(); error.IsError()) {
        layout->Abort();
        (void)layout->Open();
        return error;
    }
    if (ScrollerViewController* scroller = doc->GetScrollerViewController()) scroller->Update(false);
    (void)UpdateTextRulerState(*doc, true);
    doc->GetRefreshCoordinator().RequestFullRefresh();
    return DBError();
}

} // namespace

DBError DoRulerOrSystemFormatsCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return DBError();
    constexpr uint32_t kTextRuler = 50200, kUseSystemFormats = 50201;
    if (command == kTextRuler) return ToggleTextRuler(*window);
    if (command != kUseSystemFormats) return DBError();
    if (!HasForeignFormats(*window) || !ExitActiveObjectForCommand(*window, command)) return DBError();
    const bool on = StepHas(StepFlags::kSetsState) ? StepHas(StepFlags::kStateOn)
                                                   : !window->HasFlag(kUseSystemFormatsFlag);
    window->SetFlag(kUseSystemFormatsFlag, on);
    if (OVDocWindow* doc = AsDocWindow(window)) {
        doc->SetPendingUpdates(OVDocWindow::kPendingFormattingBar);
        doc->GetRefreshCoordinator().RequestFullRefresh();
    }
    return DBError();
}

namespace {

// Text being typed in layout mode is a step to undo like any other, taken
// before the undo or redo looks at the steps.
OVWindowModel& FinishLayoutTyping(OVWindowModel& window) {
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) FinishLayoutTextEditing(*docWindow);
    return window;
}

} // namespace

DBError DoEditCommand(OVWindowModel* window, uint32_t command) {
    constexpr uint32_t kPaste = 57637;
    bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if (command == kPaste && ::GetKeyState(VK_INSERT) < 0) shift = false;
    if (!window) return DBError();
    if (IsLayoutMode(*window) && !CanEditLayoutForCommand(*window)) return DBError();
    // Duplicate, Clear, Cut, Copy, Paste and Select All of layout objects go to the
    // layout commands' dispatcher; text being typed into keeps them.
    const Quarn::ActiveObjectBase* typing = ActiveOf(*window);
    if (IsLayoutMode(*window) && (!typing || typing->GetKind() == Quarn::ActiveObjectBase::kNoObject) &&
        (command == 49182 || command == 57632 || command == 57634 || command == 57635 || command == kPaste ||
         command == 57642)) {
        PerformLayoutStyleCommand(window, command, true);
        return DBError();
    }

    switch (command) {
    case 49168:
        return SelectAll(*window, true);
    case 57642:
        return SelectAll(*window, shift);
    case 49245:
        return sExecutors.paste(*window, true);
    case 50306:
    case kPaste:
        return sExecutors.paste(*window, shift || StepHas(StepFlags::kPasteTextOnly));
    case 50156:
        return sExecutors.copy(*window, true);
    case 50305:
    case 57634:
        return sExecutors.copy(*window, shift);
    case 50304:
    case 57635:
        return sExecutors.cut(*window);
    case 50307:
    case 57632: {
        Quarn::ActiveObjectBase* active = ActiveOf(*window);
        return active ? active->DeleteSelection() : DBError();
    }
    case 49320:
        if (IsLayoutMode(*window)) return FinishLayoutTyping(*window).DoUndo();
        if (DBError error = CommitColumnTitle(*window); error.IsError()) return error;
        return CanUndo(*window) ? Undo(*window) : DBError();
    case 49321:
        if (IsLayoutMode(*window)) return FinishLayoutTyping(*window).DoRedo();
        return CanRedo(*window) ? Undo(*window) : DBError();
    case 57643:
        // In layout mode the item redoes what was just undone, else undoes.
        if (IsLayoutMode(*window)) {
            FinishLayoutTyping(*window);
            return CanRedo(*window) ? window->DoRedo() : window->DoUndo();
        }
        if (CanRedo(*window) || CanUndo(*window)) return Undo(*window);
        return CommitColumnTitle(*window);
    default:
        return DBError();
    }
}

DBError DoInsertFileCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return DBError();
    // A failed exit is reported as itself: turned into 1 it would pass in silence.
    if (DBError error = LeaveNonDataEntry(*window); error.IsError()) return Report(error);
    DBError result(kUserCancel);
    // Placing a chosen file on the layout as a picture is not built: in layout
    // mode the inserts answer so, and there is no snapshot to take or drop.
    const bool layout = window->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    switch (command) {
    case 50216: // Insert Picture
        result = layout ? NotBuilt() : ContainerInsert::InsertPicture(*window);
        break;
    case 50257: // Insert File
        result = layout ? NotBuilt() : ContainerInsert::InsertFileIntoContainer(*window);
        break;
    case 50301: // Insert Audio/Video
        result = layout ? NotBuilt() : ContainerInsert::InsertAudioVideo(*window);
        break;
    case 50302: // Insert PDF
        result = layout ? NotBuilt() : ContainerInsert::InsertPDF(*window);
        break;
    case 50217: // Export Field Contents
        result = ContainerInsert::ExportFieldContents(*window);
        break;
    default:
        break;
    }
    return Report(result);
}

DBError DoPrintSetupCommand(OVWindowModel* window) {
    if (DBError error = CheckPrivilege(window, Quarn::DBPrivileges::kPrintPrivilege); error.IsError())
        return error;
    const bool stepOptions = window && StepHas(StepFlags::kOwnOptions);
    if (!window) return DBError();
    AppFile* file = AppFileOf(*window);
    if (!file) return DBError();
    // A step without dialogs counts as confirmed: the page format keeps what
    // the step gave it.
    PageFormatDialog dialog(file->GetPageFormat());
    if (!dialog.RunPrintSetupDialog()) return DBError(kUserCancel);
    if (IsPreviewMode(*window) || stepOptions) {
        constexpr UINT kPageFormatChanged = 0x5F5;
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            ::PostMessageW(main->GetSafeHwnd(), kPageFormatChanged, 0, 0);
    }
    // A changed page format is written with the file's state by its own
    // modified flag; the preview and the layouts follow it now.
    RefreshPreview(*window);
    file->MarkLayoutViewsForUpdate();
    return DBError();
}

DBError RunFindReplaceOperation(OVWindowModel& window, uint32_t command) {
    FindReplaceSettings* shared = ProgramFindReplaceSettings();
    if (!shared) return NotBuilt();
    FindReplaceSettings& settings = *shared;
    const int32_t savedMode = settings.mode;
    const int32_t savedDirection = settings.direction;
    settings.mode = command == 49276 || command == 49277 ? FindReplaceSettings::kReplaceAndFind
                                                         : FindReplaceSettings::kFindNext;
    if (command == 49275 || command == 49277 || command == 49279) settings.ReverseDirection();
    const DBError result = RunFindReplace(window, settings);
    // The run's mode and direction were for this run only; a find text taken
    // from the selection stays.
    settings.mode = savedMode;
    settings.direction = savedDirection;
    return result;
}

DBError DoFindReplaceCommand(OVWindowModel* window, uint32_t command) {
    if (!window || !CanEditLayoutForCommand(*window)) return DBError();
    if (command < 49273 || command > 49279) return DBError();
    FindReplaceSettings* settings = ProgramFindReplaceSettings();
    if (!settings) return NotBuilt();
    if (command == 49273) return RunFindReplaceDialog(*window, *settings);
    if (command == 49278 || command == 49279) SetFindTextFromSelection(*settings, *window);
    const DBError result = RunFindReplaceOperation(*window, command);
    if (result.GetError() == kTriggerIntervened)
        CaptureCommand(command);
    else
        ReportError(result);
    return result;
}

DBError DoImportExportCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return DBError();
    if (DBError error = CheckPrivilege(window, GetCommandPrivilege(command)); error.IsError())
        return Report(error);
    // A step of a running script asks as a script does: the menus are blocked then.
    const ScriptRuntime* runtime = GetScriptRuntime();
    const bool fromStep = runtime && runtime->IsRunning();
    if (!IsCommandEnabled(window, command, fromStep)) return Report(DBError(kCommandNotAllowed));
    if (!ExitActiveObjectForCommand(*window, command)) return Report(DBError(kUserCancel));
    DBError result;
    switch (command) {
    case 50167: {
        // A cancelled save dialog has reported itself; its 1 stays quiet.
        OVExportManagerUI exporter;
        result = exporter.PerformExport(*window);
        break;
    }
    case 50170: {
        if (OVDocWindow* doc = AsDocWindow(window)) doc->UpdateViewsNow(true);
        OVImportManagerUI importer(*window);
        // A step that names its source and shows no dialog imports it as it
        // stands: the source's first row as the step says, columns to fields
        // by name or place.
        const Quarn::ScriptStep* step = fromStep ? runtime->GetCurrentStep() : nullptr;
        const Quarn::ScriptStepOptions* options = fromStep ? runtime->GetCurrentStepOptions() : nullptr;
        if (step && options && step->HasFlag(Quarn::ScriptStep::kNoDialog) && !options->paths.empty()) {
            Quarn::UniversalPath source;
            if (!FindScriptStepFile(options->paths, window->GetFileUser().GetPath().GetParent(), source))
                return Report(DBError(kFileMissingError));
            (void)importer.SetupImport(source, false, true);
            importer.SetUnattended(options->GetValue(OVImportManagerUI::kFirstRowNamesOption) != 0);
            if (const int32_t sheet = options->GetValue(OVImportManagerUI::kWorksheetOption); sheet > 0)
                importer.SetStepWorksheet(sheet - 1);
        }
        // The map, action and options the step keeps, into the table they were kept for.
        if (Quarn::ImportStepProfile::Stored kept; options && Quarn::ImportStepProfile::Read(*options, kept)) {
            importer.GetOptions().SetTableAliasKey(kept.tableAliasKey);
            importer.SetStepProfile(kept);
        }
        result = importer.PerformImport(Quarn::OVTranslationData::FTNone);
        break;
    }
    case 50286: {
        // A new table changes the file's schema: full access only.
        if (DBError error = CheckFullAccess(window); error.IsError()) return error;
        if (OVDocWindow* doc = AsDocWindow(window)) doc->UpdateViewsNow(true);
        OVImportManagerUI importer(*window);
        Quarn::QuadChar type = Quarn::OVTranslationData::FTNone;
        bool chosen = false;
        result = importer.ChooseSourceFile(importer.GetLinkInfo().sourcePath, type, chosen, nullptr);
        if (!result.IsError() && chosen) result = importer.PerformAutoImport();
        break;
    }
    case 50220: {
        if (OVDocWindow* doc = AsDocWindow(window)) doc->UpdateViewsNow(true);
        OVImportManagerUI importer(*window);
        result = importer.PerformImport(Quarn::OVTranslationData::FTBatchFile);
        break;
    }
    case 50218:
    case 50219: {
        // The translator asks for the data source, or the XML document and
        // its style sheet, as it opens.
        if (OVDocWindow* doc = AsDocWindow(window)) doc->UpdateViewsNow(true);
        OVImportManagerUI importer(*window);
        result = importer.PerformImport(command == 50218 ? Quarn::OVTranslationData::FTODBC
                                                         : Quarn::OVTranslationData::FTXML);
        break;
    }
    case 50281:
        // The layout's own save reports its failures; a cancel is not one.
        if (DBError saved = SaveLayoutBeforeOutput(*window); saved.IsError()) return saved;
        SaveRecordsAsExcel(result, *window);
        break;
    default:
        break;
    }
    return Report(result);
}

namespace {

// A step's import asks what Import Records asks of the window first: the
// user's privilege, the command allowed now, the field left.
DBError PrepareStepImport(OVWindowModel& window) {
    constexpr uint32_t kImportRecords = 50170;
    if (DBError error = CheckPrivilege(&window, GetCommandPrivilege(kImportRecords)); error.IsError()) return error;
    if (!IsCommandEnabled(&window, kImportRecords, true)) return DBError(kCommandNotAllowed);
    if (!ExitActiveObjectForCommand(window, kImportRecords)) return DBError(kUserCancel);
    if (OVDocWindow* doc = AsDocWindow(&window)) doc->UpdateViewsNow(true);
    return {};
}

} // namespace

DBError DoImportFromODBCStep(OVWindowModel* window, const Quarn::OVODBCConnProfile& profile, bool asks) {
    if (!window) return DBError();
    if (DBError error = PrepareStepImport(*window); error.IsError()) return Report(error);
    OVImportManagerUI importer(*window);
    importer.SetStepSource(profile, asks);
    return Report(importer.PerformImport(Quarn::OVTranslationData::FTODBC));
}

DBError DoImportFromXMLStep(OVWindowModel* window, const Quarn::OVXMLImportProfile& profile, bool asks) {
    if (!window) return DBError();
    if (DBError error = PrepareStepImport(*window); error.IsError()) return Report(error);
    OVImportManagerUI importer(*window);
    importer.SetStepXMLSource(profile, asks);
    return Report(importer.PerformImport(Quarn::OVTranslationData::FTXML));
}

DBError DoImportFromFolderStep(OVWindowModel* window, const Quarn::OVBatchFileProfile& profile,
                               const Quarn::ScriptStepOptions& options, bool asks) {
    if (!window) return DBError();
    if (DBError error = PrepareStepImport(*window); error.IsError()) return Report(error);
    OVImportManagerUI importer(*window);
    importer.SetStepFolder(profile, asks);
    Quarn::UniversalPath folder;
    if (profile.GetFolderLocation(folder)) (void)importer.SetupImport(folder, false, true);
    if (Quarn::ImportStepProfile::Stored kept; Quarn::ImportStepProfile::Read(options, kept)) {
        importer.GetOptions().SetTableAliasKey(kept.tableAliasKey);
        importer.SetStepProfile(kept);
    }
    return Report(importer.PerformImport(Quarn::OVTranslationData::FTBatchFile));
}

DBError DoManageValueListsCommand(OVWindowModel* window) {
    if (DBError error = CheckFullAccess(window); error.IsError()) return error;
    if (!ExitActiveObjectForCommand(*window, 49161)) return DBError();
    RunDefineValueLists(window->GetFileUser(), Quarn::KTSerialKey<9>(Quarn::KUnknown));
    return DBError();
}

DBError DoManageDataSourcesCommand(OVWindowModel* window) {
    if (DBError error = CheckFullAccess(window); error.IsError()) return error;
    if (!ExitActiveObjectForCommand(*window, 49230)) return DBError();
    RunManageDataSources(window->GetFileUser());
    return DBError();
}

DBError DoManageThemesCommand(OVWindowModel* window) {
    if (DBError error = CheckFullAccess(window); error.IsError()) return error;
    if (!ExitActiveObjectForCommand(*window, 49409)) return DBError();
    RunDefineThemes(window->GetFileUser(), Quarn::KUnknown);
    return DBError();
}

namespace {
PreferencesSheetRunner sPreferencesSheet = nullptr;
}

void SetPreferencesSheetRunner(PreferencesSheetRunner runner) {
    sPreferencesSheet = runner;
}

DBError DoPreferencesCommand(OVWindowModel* window, uint32_t command) {
    if (command == 49153) {
        if (window && !ExitActiveObjectForCommand(*window, command)) return DBError();
        if (!sPreferencesSheet) return NotBuilt();
        // The sheet reports its own failures; a cancel is none.
        const DBError result = sPreferencesSheet(0, 0);
        return result.GetError() == kUserCancel ? DBError() : result;
    }
    if (command != 49154 || !window) return DBError();
    if (DBError error = CheckFullAccess(window); error.IsError()) return Report(error);
    AppFile* file = AppFileOf(*window);
    if (!file) return NotBuilt();
    file->ShowFileOptions();
    return DBError();
}

DBError DoPrintCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return DBError();
    if (DBError error = CheckPrivilege(window, Quarn::DBPrivileges::kPrintPrivilege); error.IsError())
        return error;
    if (Quarn::ActiveObjectBase* active = ActiveOf(*window)) {
        if (DBError error = active->ExitObject(true); error.IsError()) return error;
    }
    // A layout that cannot be saved ends the print with its own failure; the
    // exit's success would report a print that never happened.
    if (DBError error = SaveLayoutBeforeOutput(*window); error.IsError()) return error;
    AppFile* file = AppFileOf(*window);
    const int16_t printType = file ? file->GetPrintType() : 1;
    if (file && StepHas(StepFlags::kOwnOptions)) {
        const ScriptRuntime* runtime = GetScriptRuntime();
        const Quarn::ScriptStepOptions* options = runtime ? runtime->GetCurrentStepOptions() : nullptr;
        if (options && !options->printSettings.empty() &&
            !file->GetPrintSettings().ApplyStoredForm(options->printSettings))
            return DBError(Quarn::ScriptRuntimeBase::kStepOptionsMissing);
        if (options && options->printType != 0) file->SetPrintType(options->printType);
    }
    constexpr uint32_t kPrintAtOnce = 49169;
    const bool withDialogs = !StepHas(StepFlags::kNoDialog);
    if (command != kPrintAtOnce && withDialogs && !RunDocumentPrintDialog(*window)) {
        RefreshPreview(*window);
        return DBError(kUserCancel);
    }
    // Changed print settings and page format are written with the file's
    // state by their own modified flags; the print type by this mark.
    if (file && file->GetPrintType() != printType) file->MarkPrintTypeChanged();
    std::string printed;
    DBError failure;
    const bool done = PrintDocument(*window, withDialogs, &printed, &failure);
    RefreshPreview(*window);
    // Output that could not be written is this command's failure, for its
    // caller to report; any other job that did not complete was reported
    // where it stopped.
    if (!done) return failure.IsError() ? failure : DBError(kUserCancel);
    Testing::ScriptedUser::EchoLine("printed to " + printed);
    return DBError();
}

DBError DoSpellingCommand(OVWindowModel* window, uint32_t command) {
    if (!window) return DBError();
    constexpr uint32_t kCorrectWord = 49162, kCheckSelection = 49163, kCheckRecord = 49164,
                       kCheckAllRecords = 49165, kEditUserDictionary = 49166, kSelectDictionaries = 49167;
    if (command == kEditUserDictionary) {
        if (DBError error = CheckPrivilege(window, Quarn::DBPrivileges::kEditPrivilege); error.IsError())
            return Report(error);
    }
    if ((command == kCheckRecord || command == kCheckAllRecords) &&
        !ExitActiveObjectForCommand(*window, command))
        return DBError();
    // In layout mode Check Record checks the layout's text objects and Check
    // Selection the selected ones; the dictionaries are the file's, whatever
    // the mode.
    const bool layoutMode = window->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    if (layoutMode && (command == kCheckRecord || command == kCheckSelection))
        if (auto* doc = dynamic_cast<OVDocWindow*>(window))
            return Report(CheckLayoutSpelling(*doc, command == kCheckSelection));
    if (layoutMode && command == kCorrectWord)
        if (auto* doc = dynamic_cast<OVDocWindow*>(window)) return Report(CorrectLayoutWord(*doc));
    if (command != kEditUserDictionary && command != kSelectDictionaries &&
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return NotBuilt();
    return Report(DoSpellCommand(window, command));
}

DBError DoSavedFindsCommand(OVWindowModel* window, uint32_t command) {
    if (window) {
        if (DBError error = LeaveNonDataEntry(*window); error.IsError()) return error;
    }
    FindsMenuCache* finds = ProgramFindsMenuCache();
    if (!finds || !window) return DBError();
    return finds->DoCommand(window, command);
}

DBError DoRecoverFileCommand() {
    AppDocuments* app = GetAppDocuments();
    if (app && app->GetNoNewDatabases()) return DBError(kNoNewDatabases);
    OVWindowModel* front = ChooseCommandWindow(nullptr);
    if (DBError error = CheckFullAccess(front); error.IsError()) return error;
    CFileRecover recover(AppSession());
    const DBError result = recover.RecoverFile({});
    // The keys the recovery may have asked for are not kept past it.
    if (app) app->ForgetCachedFileKeys();
    return result;
}
