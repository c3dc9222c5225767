/*
 * Connects the document window's WindowScripting interface to the script runtime, the keystroke
 * trigger functions and the ScriptingManager. The adapter holds no data; its overrides pass the
 * work on, and InstallWindowScripting must run before the window can reach them.
 */
#include "scripting/WindowScriptingHost.h"

#include "docwindow/WindowScripting.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"
#include "scripting/ScriptingManager.h"
#include "viewkit/TextInput.h"

namespace {

class ScriptingForWindows final : public WindowScripting {
public:
    void RefreshDataViewer() override { ScriptRuntime::RefreshDataViewer(false); }
    void FullUIUpdate() override { ScriptRuntime::FullUIUpdate(); }
    void NotifyDisplayCaughtUp() override {
        // Without a runtime there are no observers to tell, so the call does nothing.
        if (ScriptRuntime* runtime = GetScriptRuntime()) runtime->NotifyObservers();
    }
    void OpenFileScripts(Quarn::OVFileUser& file) override { ScriptingManager::Instance().AddFile(file); }
    Quarn::DBError CloseFileScripts(Quarn::OVFileUser& file) override {
        return ScriptingManager::Instance().CloseFileScripts(file);
    }
    bool ExitActiveObjectForCommand(Quarn::OVWindowModel& window, uint32_t command) override {
        // The leading "::" here and in the overrides below is needed: without it the name would
        // find the member itself and recurse without end.
        return ::ExitActiveObjectForCommand(window, command);
    }
    bool GetKeystrokeText(const ViewEvent& keyDown, Quarn::unistring& text) override {
        return KeyDownEventToTriggerText(keyDown, text);
    }
    std::unique_ptr<Quarn::TriggerAction> MakeKeystrokeAction(const ViewEvent& keyDown,
                                                              const TextInput* input) override {
        // A null input means there is no composed or typed text to carry, and the trigger is built
        // from the key event alone.
        if (input) return std::make_unique<KeystrokeTrigger>(keyDown, input->text, input->fromComposition);
        return std::make_unique<KeystrokeTrigger>(keyDown);
    }
    bool ReplayCompositionKeystroke(Quarn::OVWindowModel& window) override {
        return ::ReplayCompositionKeystroke(window);
    }
    bool AreKeystrokeTriggersEnabled() override { return ::AreKeystrokeTriggersEnabled(); }
    void SetKeystrokeTriggersEnabled(bool on) override { ::SetKeystrokeTriggersEnabled(on); }
};

} // namespace

void InstallWindowScripting() {
    // The object is static because SetWindowScripting receives its address; a repeated call passes
    // the same one.
    static ScriptingForWindows scripting;
    SetWindowScripting(&scripting);
}
