#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {
class OVWindowModel;
}
class CCmdUI;

/// Runs a command on the given window, or on the active or front document window
/// when none is given. True when the command ran.
bool ExecuteCommand(Quarn::OVWindowModel* window, uint32_t commandId, int flag);

/// Runs a command from code. The exit command goes through the application
/// object's command map; other commands must be enabled first.
bool PerformCommand(Quarn::OVWindowModel* window, uint32_t commandId, int option = 0, int flag = 1);

/// Enables, checks and renames the menu item or button of a command.
void UpdateCommandUI(Quarn::OVWindowModel* window, CCmdUI* commandUI, int option);

/// The commands that reached the controller, oldest first: the controller itself
/// is not built yet, so it records what it was asked to run and runs nothing.
struct ExecutedCommand {
    Quarn::OVWindowModel* window;
    uint32_t commandId;
    int flag;
};
const std::vector<ExecutedCommand>& GetExecutedCommands();
void ClearExecutedCommands();
