#pragma once

// Texts between the window system's UTF-16 and GTK's UTF-8, shared by the
// desktop's windows, menus and dialogs.

#include "win/WinUser.h"

#include <string>

namespace Display {

std::string Utf8Of(const std::u16string& text);
std::u16string Utf16Of(const char* text);
/// A window's text as the window system holds it.
std::u16string WindowTextOf(HWND window);
/// A caption as GTK shows it: the program's & marks the mnemonic, which GTK
/// writes _; a doubled && is one &, and a literal _ is doubled.
std::string MnemonicOf(const std::u16string& text);

} // namespace Display
