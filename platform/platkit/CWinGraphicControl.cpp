/*
 * Sets up a window class by name, looking first for one already there; its window procedure passes
 * every message on to the default handling.
 */
#include "platkit/CWinGraphicControl.h"

#include "win/WinUser.h"

namespace {

LRESULT GraphicControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

bool CWinGraphicControl::RegisterControlClass() {
    WNDCLASSEXW windowClass;
    if (GetClassInfoExW(nullptr, u"CWinGraphicControl", &windowClass)) return true;
    windowClass.lpfnWndProc = GraphicControlProc;
    windowClass.lpszClassName = u"CWinGraphicControl";
    return RegisterClassExW(&windowClass) != 0;
}
