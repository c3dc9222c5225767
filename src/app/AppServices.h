#pragma once

/// Installs the program's answers to what the subsystems below it ask through their
/// own interfaces: the dialogs' host (ui/dialogs/DialogHost.h: the front window from
/// the window list, drops through the open batch, errors through the session, the
/// front window's pop-up and selection), the finds menu's access to the menus
/// (find/FindsMenuAccess.h), and the scripting, menu sets and status areas the
/// document window asks for (docwindow/WindowScripting.h, WindowMenuSets.h,
/// WindowStatus.h). The application object does it when it is made; a test that
/// plays those subsystems over the program without one does it itself. Installing
/// again changes nothing.
void InstallAppServices();

/// Installs the program's answers to what layout mode, the script runtime, the
/// records in and out and the commands ask of it (its window list, documents,
/// preferences, find state, format painter, XML service and theme transfer).
/// InstallAppServices does it too.
void InstallLowerLayerServices();

/// Installs the program's answers to what field entry asks (entry/EntryHost.h: the
/// window's commands and menu bar, a button's script, the file's typing options);
/// InstallAppServices does it too.
void InstallEntryHost();
/// Installs the program's answer to what printing asks (print/PrintHost.h: the
/// active document window); InstallAppServices does it too.
void InstallPrintHost();
