#pragma once

#include "win/WinUser.h"

// Calls and values of the window system that few parts of the program use.

/// The context-menu key.
constexpr int VK_APPS = 0x5D;
/// The last of the key messages (WM_KEYDOWN to WM_SYSDEADCHAR).
constexpr UINT WM_SYSDEADCHAR = 0x0107;

/// Whether `window` lies inside `parent`: a child, a child's child, and so on.
BOOL IsChild(HWND parent, HWND window);
/// The process-wide number of a named message, from 0xC000 on: the same name
/// (compared without regard to case) always gives the same number; 0 for no name.
UINT RegisterWindowMessageW(LPCWSTR name);
