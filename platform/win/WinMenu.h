#pragma once

// Menus: a menu is a record in one process-wide table, reached through its
// handle. An item is a command (its id), a separator or a pop-up (its handle
// stands where the id would be), with its text and its grayed and checked
// states. Nothing is drawn. Handles are never reused, so a destroyed menu's
// handle stays dead and every call on it fails harmlessly.
//
// A pop-up menu that is tracked is answered by the scripted user: the answer's
// button is the command chosen (0 for none), and the menu's command items are
// the text shown.

#include "win/WinUser.h"

// Item flags (AppendMenuW, InsertMenuW) and what GetMenuState answers.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;
/// The item a pop-up opens with selected (HiliteMenuItem, GetMenuState).
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
/// The menu's default item, shown bold (SetMenuDefaultItem, GetMenuState).
constexpr UINT MF_DEFAULT = 0x1000;
/// GetMenuState's and EnableMenuItem's answer for an item that is not there.
constexpr UINT kMenuNoItem = 0xFFFFFFFF;

// TrackPopupMenu flags: with TPM_RETURNCMD the choice is the result and no
// WM_COMMAND is sent.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

HMENU CreateMenu();
HMENU CreatePopupMenu();
/// Destroys the menu and the pop-ups it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

/// `idOrPopup` is the command id, or the pop-up's handle with MF_POPUP.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
/// Inserts before the item `position` names (by command or, with MF_BYPOSITION,
/// by index); an index past the end appends.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
/// Changes an item's kind, id and text in place.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
/// Removes the item; DeleteMenu destroys its pop-up too, RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

/// -1 for a dead menu.
int GetMenuItemCount(HMENU menu);
/// The command id at the index; -1 for a pop-up or no item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
/// Sets MF_GRAYED (or MF_ENABLED); the previous state, or kMenuNoItem.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
/// Sets MF_CHECKED (or MF_UNCHECKED); the previous state, or kMenuNoItem.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
/// Sets MF_HILITE (or MF_UNHILITE) on the item; FALSE for no item. The window is not used.
BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT flags);
/// The item's flags (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR), or kMenuNoItem.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
/// Makes the item (by position when `byPosition`, else by command) the menu's
/// one default item; -1 leaves the menu without one. FALSE for an item that
/// is not there, which leaves the menu as it was.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
/// The default item's command (its position when `byPosition`); -1 for none.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
/// Copies the item's text; its length (0 for no item).
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);

/// The menu bar of a top-level window. SetMenu does not destroy the old one.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
/// Nothing is drawn: counts the requests, so that tests can see one was made.
BOOL DrawMenuBar(HWND window);

/// Shows the pop-up menu to the scripted user. The chosen command (0 for none
/// or for an id that is not an enabled item of the menu or its pop-ups) is the
/// result with TPM_RETURNCMD; without it the choice is sent to `owner` as
/// WM_COMMAND and the result is whether one was made.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

namespace Win {
/// How often DrawMenuBar was asked for the window.
int GetMenuBarDrawCount(HWND window);
/// Destroys every menu; beside ResetWindowSystem in tests.
void ResetMenus();
} // namespace Win
