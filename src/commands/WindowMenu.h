#pragma once

#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn
class CCmdUI;
class XMenu;
class XMLWindow;

/// The front window kinds every enabling rule reads.
enum FrontWindowKind : uint8_t {
    kNoDocumentFront = 1,   // no window, another kind, or a document window without a model
    kHiddenWindowsOnly = 2, // nothing active, but the window list holds a window
    kDocumentFront = 3,
    kFileWindowFront = 5, // platform kinds 20011 and 20012
    kFileWindow20013Front = 6,
    kFileWindow20014Front = 8,
};

/// Menu ids of the Window menu and of its window list.
constexpr int kWindowMenuId = 9;
constexpr int kWindowListMenuId = 38;
/// The Window menu's own items; items past them are the framework's window entries.
constexpr int kWindowMenuOwnItemCount = 9;
/// The window list is refilled at most this often.
constexpr int64_t kWindowListRefreshMs = 100;
/// Longest title of a window-list item.
constexpr size_t kWindowListTitleLength = 100;

/// Classifies the front window (filling in the window when none is given),
/// stores the kind and the menu context, and returns the platform window classified.
XMLWindow* UpdateFrontWindowKind(Quarn::OVWindowModel*& window, bool menuContext);
uint8_t GetFrontWindowKind();
bool IsMenuContext();
/// For tests and start-up: kind 1, menu context off.
void ResetFrontWindowKind();

void DoWindowMenuCommand(Quarn::OVWindowModel* window, uint32_t command, int n);
void UpdateWindowCommandUI(Quarn::OVWindowModel* window, CCmdUI* commandUI);
/// Refills the window list when it is older than kWindowListRefreshMs on the
/// clock; true when it did.
bool UpdateWindowMenu();
/// The hidden document windows, then the open files without a window, as items
/// 0, 1, ... of block 0x8800. The list stops at the block's end.
void FillWindowList(XMenu& menu);
/// What the window list's items stand for, in the order they were listed.
size_t GetWindowListHiddenCount();
size_t GetWindowListFileCount();
void ResetWindowList();

/// The power manager hears the program is idle; the dialog framework's busy
/// count goes to 0 and alerts are on again.
void ResetBusyState();

/// The program's folder, then resource text 329/1133, "Help" and the name; the
/// folder followed by "?" when that would pass 260 characters.
Quarn::unistring BuildHelpFilePath(const Quarn::unistring& name);
void SetHelpFilePath();
const Quarn::unistring& GetHelpFilePath();
void QuitWinHelp(HWND mainWindow);
