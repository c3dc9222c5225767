#pragma once

/// Installs the program's answers to what the dialogs ask of it (ui/dialogs/DialogHost.h):
/// the front window from the window list, drops through the open batch, errors through
/// the session, and the front window's pop-up and selection. The application object
/// does it when it is made; a test that plays the dialogs over the program's windows
/// without one does it itself. Installing again changes nothing.
void InstallAppDialogHost();
