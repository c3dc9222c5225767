#pragma once

// Plain edits of a menu's items that need nothing of the program's menus.

#include "basekit/unistring.h"

#include <cstdint>

class XMenu;

/// None on an empty menu or after a separator.
void AppendSeparatorIfNeeded(XMenu& menu);
/// Removes every leading separator, then one trailing separator.
void TrimMenuSeparators(XMenu& menu);
/// Cuts the text at its first tab and, when cleaning, drops its mnemonic marks.
Quarn::unistring StripMenuItemText(const Quarn::unistring& text, bool cleanUp, bool cutAtTab);
/// Whether the menu or one of its submenus holds the command.
bool ContainsCommand(const XMenu& menu, uint32_t command);
/// Whether the item at the index is a separator.
bool IsSeparatorAt(const XMenu& menu, int index);
