#pragma once

#include "win/WinUser.h"

#include <cstdint>
#include <functional>

/// Platkit's clipboard layer. The main window is a viewer in the clipboard
/// viewer chain: it learns of every change of the clipboard and passes the news
/// on to the viewer after it. The program promises no formats to render later.
class XScrap {
public:
    /// Joins the viewer chain with the main window.
    static void Init(HWND mainWindow, void* palette);
    /// Leaves the viewer chain.
    static void StopWinScrap();
    static HWND GetOwnerWindow();
    /// The viewer after the main window in the chain; none at its end.
    static HWND GetNextViewer();
    /// Changes whenever the clipboard's content does: new content, or the clipboard emptied.
    static uint32_t GetScrapCount();

    // The clipboard messages of the main window.
    static void DrawClipMsg(WPARAM wParam, LPARAM lParam);
    static void ChangeChainMsg(WPARAM wParam, LPARAM lParam);
    static void RenderMsg(WPARAM format);
    static void RenderAllMsg();
    static void DestroyClipMsg();

    /// Called while a format is rendered (0: all of them), so a test sees the
    /// state around it; none by default.
    static void SetRenderObserver(std::function<void(WPARAM format)> observer);
};
