#pragma once

#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>
#include <vector>

/// The number of the main window's accelerator table in the resource module.
constexpr uint32_t kMainAcceleratorTable = 128;

/// The main window's shortcuts as the resource module lists them, less those of
/// commands that are not built yet.
std::vector<Quarn::AcceleratorKey> GetMainAccelerators();
/// The text of a command's first shortcut ("Ctrl+Z", "Shift+Insert"); empty when
/// it has none.
Quarn::unistring GetShortcutText(uint32_t command);
/// Turns a key press in the main window or a window inside it into its command,
/// sent to the main window as a menu choice would be. A shortcut of a disabled
/// command is left to the window the key went to. True when a command was sent.
bool TranslateMainAccelerator(HWND mainWindow, const MSG& message);
