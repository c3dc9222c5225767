// The window system's own extras.

#include "win/WinHost.h"
#include "win/WinUserState.h"

using namespace Win::Detail;

namespace Win {

bool SetWindowKind(HWND window, int kind) {
    Window* w = Find(window);
    if (!w) return false;
    w->kind = kind;
    return true;
}

int GetWindowKind(HWND window) {
    const Window* w = Find(window, false);
    return w ? w->kind : 0;
}

std::vector<HWND> GetTopLevelWindows() {
    return System().topLevel;
}

void ResetWindowSystem() {
    WindowSystem& s = System();
    for (HWND handle : std::vector<HWND>(s.topLevel))
        DestroyWindow(handle);
    ResetWindows(); // whatever a procedure made while being destroyed
    ResetMessages();
    ResetProcess();
}

} // namespace Win
