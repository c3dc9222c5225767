#pragma once

/// Installs the scripting subsystem's answers to what the document window asks of it
/// (docwindow/WindowScripting.h). The application object does it when it is made;
/// installing again changes nothing.
void InstallWindowScripting();
