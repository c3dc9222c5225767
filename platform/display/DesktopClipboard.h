#pragma once

// The program's clipboard on the desktop's (the CLIPBOARD selection): text as
// UTF-8 both ways, pictures as PNG both ways, and the program's own types
// between its runs under names of its own. Text the user selects is the
// desktop's PRIMARY selection as well.

namespace Display {

/// Puts the program's clipboard on the desktop's; the display must be open.
void InstallDesktopClipboard();
/// The display is gone: the program's clipboard is its own again.
void RemoveDesktopClipboard();

} // namespace Display
