#pragma once

/// Installs the command subsystem's answers to what the document window asks of it:
/// the custom menu sets (docwindow/WindowMenuSets.h) and each window's status area
/// (docwindow/WindowStatus.h). The application object does it when it is made;
/// installing again changes nothing.
void InstallWindowCommands();
