/*
 * Connects the entry code's host interface to the program's commands: the overrides pass each call
 * to a free function or to the file given.
 */
#include "app/AppServices.h"

#include "app/OVAppFileUser.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "commands/ScriptsMenuCommands.h"
#include "dbcore/DBError.h"
#include "entry/EntryHost.h"

namespace {

class AppEntryHost final : public EntryHost {
public:
    bool PerformWindowCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript,
                              int confirm) override {
        return ::PerformCommand(window, command, forScript, confirm);
    }
    void RefreshMenuBar(Quarn::OVWindowModel* window) override { ::RefreshMenuBar(window, 0); }
    Quarn::DBError RunButtonScript(Quarn::OVWindowModel* window,
                                   const Quarn::KTAbstractKey& scriptKey) override {
        return RunScriptFromMenu(window, scriptKey);
    }
    bool UsesSmartQuotes(const Quarn::OVFileUser& file) const override {
        // A file of another class answers false.
        const auto* appFile = dynamic_cast<const OVAppFileUser*>(&file);
        return appFile && appFile->UsesSmartQuotes();
    }
};

} // namespace

void InstallEntryHost() {
    // SetEntryHost receives a bare address, so the object is static and outlives this call;
    // installing again passes the same one.
    static AppEntryHost host;
    SetEntryHost(&host);
}
