#pragma once

class COVProApp;

/// "/regserver": starts the automation server only; the program then ends.
void StartAutomationServerOnly();
/// Registers the automation class objects and the active application object.
bool StartAutomationObjects(COVProApp& app);
void TerminateAutomationModule();
