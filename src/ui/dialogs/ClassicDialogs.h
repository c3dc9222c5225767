#pragma once

#include "win/WinUser.h"

/// The classic resource-dialog layer: started with the instance, shut down on exit.
void StartClassicDialogs();
void ShutdownClassicDialogs();
bool AreClassicDialogsStarted();
/// The window a print progress window disabled while it is up, or none.
void SetModalDisabledWindow(HWND window);
HWND GetModalDisabledWindow();
/// True while a classic dialog or a print progress window is up.
bool IsClassicDialogUp();
/// The classic modal depth: every modal dialog, sheet and alert raises it while it runs.
void EnterClassicModal();
void LeaveClassicModal();
int GetClassicModalDepth();
