#pragma once

#include "basekit/unistring.h"

class COVProApp;
class XRegistry;

/// True when this is the only instance of the program.
bool EnsureSingleInstance(COVProApp& app);
/// Appends a command line to the hand-over value; true when written.
bool WriteHandedOverCommandLine(XRegistry& registry, const Quarn::unistring& commandLine);
/// The main frame's handling of the hand-over message: opens what was handed over.
void OpenHandedOverFiles(COVProApp& app);
