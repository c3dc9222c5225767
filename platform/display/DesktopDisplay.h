#pragma once

// The desktop front of the window system: with a display to show them on, the
// program's top-level windows become desktop windows (GTK 3) that present
// what the program draws, and the desktop's mouse, keys, input method, menus
// and clipboard reach the program as the messages its windows handle.

#include <string>

namespace Display {

/// Whether the environment names a display to show windows on (DISPLAY or
/// WAYLAND_DISPLAY).
bool IsDisplayNamed();

/// Opens the display and installs it in the window system; false with the
/// reason in `error` when it cannot be opened (the program then runs headless).
bool InstallDesktopDisplay(std::string& error);

} // namespace Display
