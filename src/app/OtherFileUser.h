#pragma once

#include "headless/ScriptedUser.h"

#include <string>

/// What a run script's `other-user` step does: another user of the file of
/// the front window, in a session of its own named "Pat" (for a hosted file,
/// a connection of its own), holds the file's schema lock (`hold`), changes
/// a field of the front window's record (`set`, `edit`, `write`), or commits
/// what it edits, lets go of its locks and closes the file again (`let-go`).
/// False, with `error`, when there is no file to open, it cannot be opened,
/// or the change is refused.
bool ActAsOtherFileUser(const Testing::OtherUserStep& step, std::string& error);
