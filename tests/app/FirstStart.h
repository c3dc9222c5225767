#pragma once

#include <string>

/// Makes the preferences store in `folder` of a user past the first start (the
/// user name asked and left empty), unless there is one: the program started
/// on it asks nothing before its windows. The application fixture does it for
/// its own store.
void MarkFirstStartDone(const std::string& folder);
