// The quick find command: the status area's search text over the records of the
// window's layout.
#include "commands/CommandController.h"
#include "commands/CommandHandlers.h"
#include "commands/status/DocWindowStatus.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/TriggerAction.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"

#include <memory>

namespace {

constexpr uint32_t kQuickFindCommand = 49330;
constexpr uint32_t kFocusQuickFindCommand = 49328;
constexpr int32_t kTriggerTookEvent = 3000;
constexpr int32_t kAlertTexts = 329;
constexpr int32_t kNoRecordsMatchText = 635;
constexpr int kMessageTemplate = 10000;
constexpr int kNoteKind = 1;

/// Runs the quick find again once the script trigger that took it over is done.
class QuickFindAgain : public Quarn::TriggerAction {
public:
    void PerformAction(Quarn::OVWindowModel& window) override { ExecuteCommand(&window, kQuickFindCommand, 1); }
};

} // namespace

void QuickFind(Quarn::OVWindowModel& model) {
    auto* window = dynamic_cast<OVDocWindow*>(&model);
    DocWindowStatusModel* status = window ? window->GetStatusModel() : nullptr;
    if (!status) return;
    const Quarn::unistring text = status->GetQuickFindText();
    status->AddRecentQuickFind(text);
    const Quarn::DBError error = window->QuickFind(text);
    if (!error.IsError()) return;
    if (error.GetError() == kTriggerTookEvent) {
        if (ScriptRuntime* runtime = GetScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<QuickFindAgain>(), true);
        return;
    }
    // Nothing found keeps the found set; the search text stays for another
    // try. The error table keeps 401 silent for the finds that answer it with
    // their own alert: quick find tells the user itself.
    if (error.GetError() == Quarn::DBError::kNoRecordsMatch) {
        SetAlertMessage(kAlertTexts, kNoRecordsMatchText);
        (void)COVAlert::Show(kMessageTemplate, kNoteKind);
    } else {
        ReportError(error);
    }
    PerformCommand(window, kFocusQuickFindCommand, false, true);
    window->InvalidateStatusArea();
}
