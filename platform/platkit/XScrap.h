#pragma once

#include "win/WinUser.h"

/// Platkit's clipboard layer.
class XScrap {
public:
    /// Starts the clipboard for the main window.
    static void Init(HWND mainWindow, void* palette);
    static void StopWinScrap();
    static HWND GetOwnerWindow();
};
