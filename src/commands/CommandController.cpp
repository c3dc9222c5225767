#include "commands/CommandController.h"

#include "win/AfxWin.h"

namespace {
std::vector<ExecutedCommand> sExecuted;
constexpr uint32_t kExitCommand = 57665;
} // namespace

bool ExecuteCommand(Quarn::OVWindowModel* window, uint32_t commandId, int flag) {
    sExecuted.push_back({window, commandId, flag});
    return false;
}

bool PerformCommand(Quarn::OVWindowModel* window, uint32_t commandId, int, int flag) {
    if (commandId == kExitCommand) {
        CWinApp* app = AfxGetApp();
        return app && app->OnCmdMsg(commandId, CN_COMMAND, nullptr);
    }
    return ExecuteCommand(window, commandId, flag);
}

void UpdateCommandUI(Quarn::OVWindowModel*, CCmdUI*, int) {}

const std::vector<ExecutedCommand>& GetExecutedCommands() {
    return sExecuted;
}
void ClearExecutedCommands() {
    sExecuted.clear();
}
