/*
 * Paints a bar's pending changes at once, given a window.
 */
#include "docwindow/controllers/PlatformBasedViewControllerWin32.h"

void PlatformBasedViewControllerWin32::UpdateNow() {
    if (HWND window = GetPlatformWindow()) ::UpdateWindow(window);
}
