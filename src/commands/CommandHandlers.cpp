#include "commands/CommandHandlers.h"

#include "dbcore/DBPrivilegesCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/OVFileUser.h"
#include "testing/CallTrace.h"
#include "ui/dialogs/ErrorReporting.h"

#include <string>

namespace {

void Note(const char* handler, uint32_t value) {
    Testing::CallTrace::Note(std::string(handler) + " " + std::to_string(value));
}

constexpr uint32_t kSaveCopyCommand = 49224;

} // namespace

void DoPreferencesCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoPreferencesCommand", command);
}
void DoRecordCommand(Quarn::OVWindowModel*, uint32_t command, bool) {
    Note("DoRecordCommand", command);
}
void DoFileCommand(Quarn::OVWindowModel* window, uint32_t command) {
    Note("DoFileCommand", command);
    if (command == kSaveCopyCommand && window) {
        // The engine guards the copy itself, whoever asked for it.
        const Quarn::DBError error = window->GetFileUser().CheckAccess(Quarn::DBPrivileges::kExportPrivilege);
        if (error.IsError()) ReportError(error);
    }
}
void DoSpellingCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoSpellingCommand", command);
}
void DoEditCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoEditCommand", command);
}
void DoActiveObjectCommand(Quarn::OVWindowModel&, uint32_t command) {
    Note("ActiveObject::DoCommand", command);
}
void DoFontSizeCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoFontSizeCommand", command);
}
void DoRulerUnitsCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoRulerUnitsCommand", command);
}
void DoTextStyleCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoTextStyleCommand", command);
}
void DoTextAlignCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoTextAlignCommand", command);
}
void DoLineSpacingCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoLineSpacingCommand", command);
}
void DoWindowCommand(Quarn::OVWindowModel&, uint32_t command) {
    Note("OVDocWindow::DoWindowCommand", command);
}
void RunStatusAreaCommand(Quarn::OVWindowModel&) {
    Note("OVDocWindow::RunStatusAreaCommand", 49236);
}
void DoInsertCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoInsertCommand", command);
}
void StepZoom(Quarn::OVWindowModel&, uint32_t command) {
    Note("OVDocWindow::StepZoom", command);
}
void DoFindReplaceCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoFindReplaceCommand", command);
}
void DoManageThemesCommand(Quarn::OVWindowModel*) {
    Note("DoManageThemesCommand", 49409);
}
void GoToRecordDialog(Quarn::OVWindowModel&) {
    Note("OVDocWindow::GoToRecordDialog", 0);
}
void DoHelpLinkCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoHelpLinkCommand", command);
}
void OpenURLFromResource(int, int textNumber) {
    Note("OpenURLFromResource", static_cast<uint32_t>(textNumber));
}
void CycleRulerUnits(Quarn::OVWindowModel&) {
    Note("CycleRulerUnits", 49331);
}
void DoGuideCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoGuideCommand", command);
}
void DoImportExportCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoImportExportCommand", command);
}
void DoRulerOrSystemFormatsCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoRulerOrSystemFormatsCommand", command);
}
void DoTableViewCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoTableViewCommand", command);
}
void DoInsertFileCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoInsertFileCommand", command);
}
void DoSortCommand(Quarn::OVWindowModel*, uint32_t command, int) {
    Note("DoSortCommand", command);
}
void FindMatchingRecords(Quarn::OVWindowModel&, uint32_t command) {
    Note("FindMatchingRecords", command);
}
void DoSavedFindsCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoSavedFindsCommand", command);
}
void ApplyTextColor(Quarn::OVWindowModel*) {
    Note("ApplyTextColor", 50264);
}
void EditLayoutPart(Quarn::OVWindowModel&, int partIndex) {
    Note("EditLayoutPart", static_cast<uint32_t>(partIndex));
}
void DoPaletteCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoPaletteCommand", command);
}
void PerformLayoutStyleCommand(Quarn::OVWindowModel*, uint32_t command, bool) {
    Note("PerformLayoutStyleCommand", command);
}
void DoOtherTextColorCommand(Quarn::OVWindowModel*) {
    Note("DoOtherTextColorCommand", 54284);
}
void DoAboutCommand(Quarn::OVWindowModel*) {
    Note("DoAboutCommand", 57664);
}
void QuickFind(Quarn::OVWindowModel&) {
    Note("QuickFind", 49330);
}
void RunCustomHelpScript(Quarn::OVWindowModel*) {
    Note("RunCustomHelpScript", 49183);
}
void DoScriptsMenuCommand(Quarn::OVWindowModel*, int scriptNumber) {
    Note("DoScriptsMenuCommand", static_cast<uint32_t>(scriptNumber));
}
void DoFindOperatorCommand(Quarn::OVWindowModel*, int operatorNumber) {
    Note("DoFindOperatorCommand", static_cast<uint32_t>(operatorNumber));
}
void GoToLayoutNumber(Quarn::OVWindowModel*, int n) {
    Note("GoToLayoutNumber", static_cast<uint32_t>(n));
}
void DoMenuSetCommand(Quarn::OVWindowModel*, int n) {
    Note("DoMenuSetCommand", static_cast<uint32_t>(n));
}
void ApplySpellingSuggestion(Quarn::OVWindowModel*, int n) {
    Note("ApplySpellingSuggestion", static_cast<uint32_t>(n));
}
void DoFindsMenuCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("FindsMenuCache::DoCommand", command);
}
void DoTextColorMenuCommand(Quarn::OVWindowModel*, int n) {
    Note("DoTextColorMenuCommand", static_cast<uint32_t>(n));
}
void DoFontMenuCommand(Quarn::OVWindowModel*, uint32_t command) {
    Note("DoFontMenuCommand", command);
}

void SetDirtyWindow(Quarn::OVWindowModel& window) {
    Note("SetDirtyWindow", window.GetWindowId());
}

void MarkSelectionPropsStale(Quarn::OVWindowModel& window) {
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) docWindow->GetSelectionPropMgr().SetDirty();
    Note("SelectionPropMgr::SetDirty", window.GetWindowId());
}
