#pragma once

#include <string>

/// What a run script's `other-user` step does: another user of the program's
/// first open file, in a session of its own named "Pat", opens the file
/// and holds its schema lock (`hold`), or lets go of the lock and closes the
/// file again (`let-go`). False, with `error`, when there is no file to open
/// or it cannot be opened.
bool ActAsOtherFileUser(bool hold, std::string& error);
