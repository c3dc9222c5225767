#include "app/Automation.h"

// There is no automation on this platform: the server starts nothing and the
// program goes on without it.
void StartAutomationServerOnly() {}
bool StartAutomationObjects(COVProApp&) {
    return true;
}
void TerminateAutomationModule() {}
