#pragma once

// What every context-menu builder shares: items taken from the menu bar in
// force, so that a context menu shows a command only when the menus offer it,
// under the title and number the menus give it; submenus filtered the same
// way; and the Open URL item. Separators are kept tidy by ui/dialogs/MenuItems.h.

#include "basekit/unistring.h"
#include "sessionbus/DesktopLaunch.h"
#include "ui/dialogs/MenuItems.h"

#include <cstdint>
#include <memory>

class XMenu;
class XMenuBar;

/// The main menu bar (none in kiosk mode, which shows none).
XMenuBar* GetMenuBarInForce();
/// Whether the menu bar in force has a menu of that id.
bool HasMenuInForce(int menuId);

/// Adds the command as the menu bar in force shows it: under the number of a
/// custom item that replaces it, its text and its state. A command the bar
/// lacks is left out, unless it is one of the few that context menus always
/// offer (then under its default title). `title` replaces the bar's text.
void AddCommandItemFromMenuBar(XMenu& menu, uint32_t command, const Quarn::unistring* title = nullptr);
/// Cut, Copy and Paste, each as the menu bar in force shows it.
void AddCutCopyPasteItems(XMenu& menu);
/// Attaches a copy of the submenu under its title (or the title of the bar's
/// menu that stands for `titleMenuId`), its items filtered through the custom
/// set in force when `followMenuSet`; false when nothing is left to attach.
bool AppendSubmenuFromMenuSet(XMenu& menu, const XMenu& submenu, bool followMenuSet, int titleMenuId = -1);
/// The Open URL item (49170): the address in its title, or a word for it when
/// the address is too long to show.
void AddOpenURLItem(XMenu& menu, bool enabled, const Quarn::unistring& url);

// The Open URL item's address goes to the desktop through these.
using SessionBus::IsOpenableURL;
using SessionBus::OpenURLSafely;
