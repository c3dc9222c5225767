#include "commands/CommandHandlers.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "platkit/XSound.h"

namespace {

// The controller runs none of these until the built table lists its numbers; a
// caller that reaches one by another road hears the refusal instead of silence.
void NotBuilt() {
    XSound::SysBeep(1);
}

} // namespace

void DoRecordCommand(Quarn::OVWindowModel*, uint32_t, bool) {
    NotBuilt();
}
void DoFileCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void DoActiveObjectCommand(Quarn::OVWindowModel&, uint32_t) {
    NotBuilt();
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
void DoWindowCommand(Quarn::OVWindowModel&, uint32_t) {
    NotBuilt();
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
void GoToRecordDialog(Quarn::OVWindowModel&) {
    NotBuilt();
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
void GoToLayoutNumber(Quarn::OVWindowModel*, int) {
    NotBuilt();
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
