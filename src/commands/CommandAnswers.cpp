/*
 * Lets layout mode and the script runtime reach the program's menus and commands through
 * interfaces: two adapter objects implement them, and each method only passes its call on to a
 * function of the command subsystem. InstallCommandAnswers registers both objects, so it has to
 * run before a context menu or a script asks for one of these answers.
 */
#include "commands/CommandAnswers.h"

#include "commands/CommandController.h"
#include "commands/CustomMenuManager.h"
#include "commands/FieldContextMenu.h"
#include "commands/MenuBar.h"
#include "commands/MenuUtilities.h"
#include "commands/ScriptStepTable.h"
#include "commands/SpecifySQL.h"
#include "layoutmode/commands/ContextMenuCommands.h"
#include "scripting/ScriptCommands.h"

namespace {

class MenuAnswers final : public ContextMenuCommands {
public:
    // The leading :: picks the free function. Without it the name would find this member, and the
    // call would recurse without end.
    bool IsCommandInMenuSet(uint32_t command) override { return ::IsCommandInMenuSet(command); }
    uint32_t MapCommandID(uint32_t command) override {
        return CustomMenuManager::Instance().MapCommandID(command);
    }
    void AddCommandItemFromMenuBar(XMenu& menu, uint32_t command) override {
        ::AddCommandItemFromMenuBar(menu, command);
    }
    bool AppendSubmenuFromMenuSet(XMenu& menu, const XMenu& submenu, bool followMenuSet,
                                  int titleMenuId) override {
        return ::AppendSubmenuFromMenuSet(menu, submenu, followMenuSet, titleMenuId);
    }
    void AppendTextFormatSubmenus(XMenu& menu) override { ::AppendTextFormatSubmenus(menu); }
};

class ScriptAnswers final : public ScriptCommands {
public:
    bool ExecuteCommand(Quarn::OVWindowModel* window, uint32_t command, int confirm) override {
        return ::ExecuteCommand(window, command, confirm);
    }
    bool PerformCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript, int confirm) override {
        return ::PerformCommand(window, command, forScript, confirm);
    }
    bool IsProgramStep(int32_t stepId) override { return ::IsProgramStep(stepId); }
    Quarn::DBError DispatchStep(ScriptRuntime& runtime, Quarn::OVWindowModel* window, int32_t stepId,
                                bool& performed) override {
        return DispatchProgramStep(runtime, window, stepId, performed);
    }
    bool RunSpecifySQLDialog(Quarn::OVWindowModel& window, Quarn::OVODBCConnProfile& profile,
                             Quarn::unistring& statement) override {
        return ::RunSpecifySQLDialog(window, nullptr, nullptr, &profile, &statement);
    }
};

} // namespace

void InstallCommandAnswers() {
    // Both objects are static because only their addresses are handed over, and they must outlive
    // this call. A second call passes the same addresses again.
    static MenuAnswers menus;
    static ScriptAnswers scripts;
    SetContextMenuCommands(&menus);
    SetScriptCommands(&scripts);
}
