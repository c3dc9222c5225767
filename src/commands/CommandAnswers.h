#pragma once

/// Installs the command subsystem's answers to what layout mode and the script
/// runtime below it ask of the program's menus and commands (the context menus' items,
/// running commands, the program's script steps and the SQL query dialog). The application
/// does it at start-up (InstallLowerLayerServices); installing again changes nothing.
void InstallCommandAnswers();
