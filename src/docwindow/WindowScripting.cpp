/*
 * Holds a pointer to the installed scripting and answers through a do-nothing object while it is
 * null. The choice is made afresh on each GetWindowScripting call, so a reference kept from before
 * an installation goes on naming the earlier object.
 */
#include "docwindow/WindowScripting.h"

#include "ovengine/TriggerAction.h"

namespace {

class NoWindowScripting final : public WindowScripting {
public:
    void RefreshDataViewer() override {}
    void FullUIUpdate() override {}
    void NotifyDisplayCaughtUp() override {}
    void OpenFileScripts(Quarn::OVFileUser&) override {}
    Quarn::DBError CloseFileScripts(Quarn::OVFileUser&) override { return {}; }
    bool ExitActiveObjectForCommand(Quarn::OVWindowModel&, uint32_t) override { return false; }
    bool GetKeystrokeText(const ViewEvent&, Quarn::unistring&) override { return false; }
    std::unique_ptr<Quarn::TriggerAction> MakeKeystrokeAction(const ViewEvent&, const TextInput*) override {
        return nullptr;
    }
    bool ReplayCompositionKeystroke(Quarn::OVWindowModel&) override { return false; }
    bool AreKeystrokeTriggersEnabled() override { return true; }
    void SetKeystrokeTriggersEnabled(bool) override {}
};

WindowScripting* sWindowScripting = nullptr;

} // namespace

WindowScripting& GetWindowScripting() {
    static NoWindowScripting none;
    return sWindowScripting ? *sWindowScripting : none;
}

// Ownership stays with the installer, who must keep the object alive while it is installed; null
// brings the neutral answers back.
void SetWindowScripting(WindowScripting* scripting) {
    sWindowScripting = scripting;
}
