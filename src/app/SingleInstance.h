#pragma once

#include "basekit/unistring.h"

class COVProApp;
class XRegistry;

/// True when this is the only instance of the program.
bool EnsureSingleInstance(COVProApp& app);
/// Appends a command line to the hand-over value; true when written.
bool WriteHandedOverCommandLine(XRegistry& registry, const Quarn::unistring& commandLine);
/// Takes a second start's command line: brings the main window forward, keeps
/// the text in the hand-over value and posts the hand-over message; false when
/// there is no main window or the text cannot be kept.
bool ReceiveHandedOverCommandLine(const Quarn::unistring& commandLine);
/// The same for one address of the program's scheme handed over by the desktop.
void ReceiveHandedOverAddress(const Quarn::unistring& address);
/// The main frame's handling of the hand-over message: opens what was handed over.
void OpenHandedOverFiles(COVProApp& app);
