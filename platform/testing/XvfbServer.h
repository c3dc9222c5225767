#pragma once

// An X server of a test's own: Xvfb on a free display number, for tests that
// need a display and must not take the desktop's.

#include <string>
#include <sys/types.h>

namespace Testing {

/// Starts Xvfb (800 by 600, 24 bits, no TCP); its pid, and its name (":N")
/// in `display`; 0 when Xvfb is not installed or does not start. With
/// `endsWithLastClient` the server ends by itself once its last client lets
/// go (a toolkit that stays connected for the rest of the process);
/// otherwise it lives until StopXvfb.
pid_t StartXvfb(std::string& display, bool endsWithLastClient = false);
void StopXvfb(pid_t server);

} // namespace Testing
