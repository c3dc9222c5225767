#pragma once

// An X server of a test's own (Xvfb) and what the test reads back from it,
// apart from the display layer's headers: Xlib names a type Display, as the
// display layer names its namespace.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace XServerForTest {

/// Starts Xvfb on a free display number; its pid (0 when it cannot start) and
/// the display's name (":N") in `display`.
pid_t Start(std::string& display);
void Stop(pid_t server);
/// Pop-up windows (menus) mapped on the display now.
int ShownPopups(const std::string& display);
/// The icons the top-level window of that title gives the desktop
/// (_NET_WM_ICON): for each, its width, its height and its pixels as ARGB,
/// row by row. Empty when the window has none or is not there.
std::vector<uint32_t> IconOfWindow(const std::string& display, const std::string& title);

} // namespace XServerForTest
