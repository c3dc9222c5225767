#pragma once

#include "win/WinUser.h"

#include <functional>

/// Platkit's clipboard layer.
class XScrap {
public:
    /// Starts the clipboard for the main window.
    static void Init(HWND mainWindow, void* palette);
    static void StopWinScrap();
    static HWND GetOwnerWindow();

    // The clipboard messages of the main window. This machine has no system
    // clipboard chain and nothing asks for delayed formats, so each only notes
    // its call (the call trace) for the tests.
    static void DrawClipMsg(WPARAM wParam, LPARAM lParam);
    static void ChangeChainMsg(WPARAM wParam, LPARAM lParam);
    static void RenderMsg(WPARAM format);
    static void RenderAllMsg();
    static void DestroyClipMsg();

    /// Called while a format is rendered, so a test sees the state around it.
    static void SetRenderObserver(std::function<void()> observer);
};
