#include "commands/CommandHandlers.h"

#include "docwindow/DSActiveObjectBase.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "platkit/XSound.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"


namespace {

// The controller runs none of these until the built table lists its numbers; a
// caller that reaches one by another road hears the refusal instead of silence.
void NotBuilt() {
    XSound::SysBeep(1);
}

} // namespace

void DoRecordCommand(Quarn::OVWindowModel* window, uint32_t command, bool) {
    constexpr uint32_t kBrowseModeCommand = 49155, kFindModeCommand = 49158;
    if (!window) return;
    // The mode commands are built; the record and found-set commands come later.
    if (command != kBrowseModeCommand && command != kFindModeCommand) return NotBuilt();
    const int32_t mode =
        command == kBrowseModeCommand ? Quarn::DataEntryView::kBrowseMode : Quarn::DataEntryView::kFindMode;
    const Quarn::DBError error = window->SetUserMode(mode, true, true);
    // A script trigger that took the change has its own say; nothing to report.
    if (error.GetError() != Quarn::ActiveObjectBase::kTriggerTookEvent) ReportError(error);
}
void DoFileCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoActiveObjectCommand(Quarn::OVWindowModel& window, uint32_t command) {
    // The object's own commands report nothing: an address the system would
    // not open has been shown to the user's shell or refused.
    if (auto* active = dynamic_cast<DSActiveObjectBase*>(window.GetActiveObject()); active && active->IsActive())
        (void)active->DoCommand(command);
}
void DoFontSizeCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoRulerUnitsCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoTextStyleCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoTextAlignCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoLineSpacingCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoWindowCommand(Quarn::OVWindowModel& window, uint32_t command) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->ExecuteWindowCommand(command);
}
void RunStatusAreaCommand(Quarn::OVWindowModel&) {
    NotBuilt();
}
void DoInsertCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void StepZoom(Quarn::OVWindowModel& window, uint32_t command) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window))
        document->PerformZoomCommand(command);
    else
        NotBuilt();
}
void GoToRecordDialog(Quarn::OVWindowModel& window) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->GoToRecordWithDialog();
}
void DoHelpLinkCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void OpenURLFromResource(int, int) {
    NotBuilt();
}
void CycleRulerUnits(Quarn::OVWindowModel&) {
    NotBuilt();
}
void DoGuideCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoTableViewCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoSortCommand(Quarn::OVWindowModel*, uint32_t, int) {
    NotBuilt();
}
void FindMatchingRecords(Quarn::OVWindowModel&, uint32_t) {
    NotBuilt();
}
void ApplyTextColor(Quarn::OVWindowModel*) {
    NotBuilt();
}
void EditLayoutPart(Quarn::OVWindowModel&, int) {
    NotBuilt();
}
void DoPaletteCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void PerformLayoutStyleCommand(Quarn::OVWindowModel*, uint32_t, bool) {
    NotBuilt();
}
void DoOtherTextColorCommand(Quarn::OVWindowModel*) {
    NotBuilt();
}
void DoAboutCommand(Quarn::OVWindowModel*) {
    NotBuilt();
}
void QuickFind(Quarn::OVWindowModel&) {
    NotBuilt();
}
void RunCustomHelpScript(Quarn::OVWindowModel*) {
    NotBuilt();
}
void DoScriptsMenuCommand(Quarn::OVWindowModel*, int) {
    NotBuilt();
}
void DoFindOperatorCommand(Quarn::OVWindowModel*, int) {
    NotBuilt();
}
void GoToLayoutNumber(Quarn::OVWindowModel* window, int number) {
    if (!window) return;
    const std::vector<Quarn::KTSerialKey<9>> layouts = window->GetFileUser().GetLayoutCatalog().GetLayoutKeys();
    if (layouts.empty()) return;
    if (number == kLastLayout) number = int(layouts.size());
    // A layout named "-" stands for a separator in the menu: nothing goes there.
    if (number < 1 || size_t(number) > layouts.size()) return;
    const Quarn::KTSerialKey<9>& key = layouts[size_t(number) - 1];
    if (window->GetFileUser().GetLayoutCatalog().GetMemberName(key) == u"-") return;
    ReportError(window->GotoLayout(key));
}
void DoMenuSetCommand(Quarn::OVWindowModel*, int) {
    NotBuilt();
}
void ApplySpellingSuggestion(Quarn::OVWindowModel*, int) {
    NotBuilt();
}
void DoFindsMenuCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoTextColorMenuCommand(Quarn::OVWindowModel*, int) {
    NotBuilt();
}
void DoFontMenuCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}

void SetDirtyWindow(Quarn::OVWindowModel&) {
    // The engine keeps no per-window change mark that the file could be told of.
}

void MarkSelectionPropsStale(Quarn::OVWindowModel& window) {
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) docWindow->GetSelectionPropMgr().SetDirty();
}
