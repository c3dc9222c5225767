#pragma once

// An X server of a test's own (Xvfb) and what the test reads back from it,
// apart from the display layer's headers: Xlib names a type Display, as the
// display layer names its namespace.

#include <string>
#include <sys/types.h>

namespace XServerForTest {

/// Starts Xvfb on a free display number; its pid (0 when it cannot start) and
/// the display's name (":N") in `display`.
pid_t Start(std::string& display);
void Stop(pid_t server);
/// Pop-up windows (menus) mapped on the display now.
int ShownPopups(const std::string& display);

} // namespace XServerForTest
