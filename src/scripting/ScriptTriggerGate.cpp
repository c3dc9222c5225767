#include "scripting/ScriptTriggerGate.h"

#include "scripting/ScriptCommands.h"
#include "docwindow/OVDocWindowProxy.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XKeyDown.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/TextInput.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kTriggerIntervened = Quarn::ActiveObjectBase::kTriggerTookEvent;

// The control characters that stand for navigation and editing keys, by the
// key's number in the windows' key table.
struct KeyText {
    int32_t number;
    char16_t text;
};
constexpr KeyText kKeyTexts[] = {
    {2, 0x0002},  {3, 0x0003},  {4, 0x0004},  {5, 0x0001},  {6, 0x001C},  {7, 0x001D},
    {8, 0x001E},  {9, 0x001F},  {10, 0x0005}, {11, 0x007F}, {12, 0x0008}, {13, 0x0018},
    {14, 0x001B}, {15, 0x000A}, {16, 0x000D}, {17, 0x0009},
};
// F1 (number 20) is U+F704, and so on up to F19.
constexpr char16_t kFunctionKeyTextOffset = 0xF6F0;

} // namespace

bool ExitActiveObjectForCommand(Quarn::OVWindowModel& window, uint32_t command) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active) return true;
    const Quarn::DBError error = active->ExitObject(true);
    if (error.GetError() == kTriggerIntervened) {
        if (ScriptRuntime* runtime = GetScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<UserCommandEvent>(command), false);
        return false;
    }
    return !error.IsError();
}

void UserCommandEvent::PerformAction(Quarn::OVWindowModel& window) {
    (void)PerformScriptCommand(&window, mCommand, 0, mConfirm ? 1 : 0);
}

void KeystrokeTrigger::PerformAction(Quarn::OVWindowModel& window) {
    // Performed at most once: the event is taken out first.
    const std::unique_ptr<ViewEvent> event = std::move(mEvent);
    if (!event) return;
    // The keystroke goes through now; a trigger action still held for it
    // must not replay it a second time.
    ScriptRuntime* runtime = GetScriptRuntime();
    if (runtime) runtime->ClearActiveTriggerAction();
    // A script that ended with a false result refused the keystroke.
    if (runtime) {
        const Quarn::DBData& result = runtime->GetLastScriptResult();
        if (!result.IsEmpty() && result.GetAsNumber() == 0.0) return;
    }
    // It passed its trigger already: given back, it does not set it off again.
    const bool saved = AreKeystrokeTriggersEnabled();
    SetKeystrokeTriggersEnabled(false);
    if (auto* proxy = dynamic_cast<OVDocWindowProxy*>(&window)) {
        if (mText.empty())
            (void)proxy->OnKeyDown(*event);
        else
            proxy->InsertText(TextInput{mText, mFromComposition});
    }
    SetKeystrokeTriggersEnabled(saved);
}

namespace {

std::vector<std::unique_ptr<Quarn::TriggerAction>> TakeAllCapturedActions(ScriptRuntime& runtime) {
    std::vector<std::unique_ptr<Quarn::TriggerAction>> actions;
    while (runtime.GetCapturedActionCount() > 0)
        actions.push_back(runtime.TakeCapturedAction(runtime.GetCapturedAction(0)));
    return actions;
}

} // namespace

bool ReplayCompositionKeystroke(Quarn::OVWindowModel& window) {
    ScriptRuntime* runtime = GetScriptRuntime();
    if (!runtime) return false;
    std::vector<std::unique_ptr<Quarn::TriggerAction>> waiting = TakeAllCapturedActions(*runtime);
    const auto committed = std::find_if(waiting.begin(), waiting.end(), [](const auto& action) {
        const auto* keystroke = dynamic_cast<const KeystrokeTrigger*>(action.get());
        return keystroke && keystroke->IsFromComposition();
    });
    std::unique_ptr<Quarn::TriggerAction> replayed;
    if (committed != waiting.end()) {
        replayed = std::move(*committed);
        waiting.erase(committed);
    }
    // Performing drops whatever else is held; what waited before waits on,
    // ahead of anything the insertion itself hands over.
    if (replayed) replayed->PerformAction(window);
    std::vector<std::unique_ptr<Quarn::TriggerAction>> newer = TakeAllCapturedActions(*runtime);
    for (auto& action : waiting)
        runtime->CaptureTriggerAction(std::move(action), false);
    for (auto& action : newer)
        runtime->CaptureTriggerAction(std::move(action), false);
    return replayed != nullptr;
}

bool KeystrokeTrigger::GetKeystrokeText(Quarn::unistring& text) const {
    if (!mEvent) return false;
    if (mText.empty()) return KeyDownEventToTriggerText(*mEvent, text);
    text = mText;
    return true;
}

bool KeyDownEventToTriggerText(const ViewEvent& event, Quarn::unistring& text) {
    if (event.modifiers & ViewEvent::kControl) return false;
    const int32_t number = XGetKeyDownNumber(event);
    const XKeyKindNumber key = XKeyKindOfNumber(number);
    if (key.kind == kKeyFunction) {
        text = Quarn::unistring(1, char16_t(kFunctionKeyTextOffset + number));
        return true;
    }
    for (const KeyText& k : kKeyTexts) {
        if (k.number == number) {
            text = Quarn::unistring(1, k.text);
            return true;
        }
    }
    // Characters, the space and every other key: what the key typed, if anything.
    if (event.character == 0) return false;
    text = Quarn::unistring(1, event.character);
    return true;
}

bool AreKeystrokeTriggersEnabled() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return !runtime || runtime->AreKeystrokeTriggersEnabled();
}

void SetKeystrokeTriggersEnabled(bool on) {
    if (ScriptRuntime* runtime = GetScriptRuntime()) runtime->SetKeystrokeTriggersEnabled(on);
}
