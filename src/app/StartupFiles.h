#pragma once

#include "basekit/UniversalPath.h"

class COVProApp;

/// Opens the bound solution and the files of the command line (flag 1 at
/// start-up, 0 for a handed-over command line).
void OpenStartupFiles(int atStartup);
/// Opens and removes the first path of the deferred-open queue, if any.
void OpenNextQueuedFile();
/// Adds a path to the deferred-open queue.
bool QueueFileToOpen(const Quarn::UniversalPath& path);
