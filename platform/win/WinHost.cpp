// The window system's own extras.

#include "win/WinHost.h"
#include "win/WinMenu.h"
#include "win/WinToolTip.h"
#include "win/WinUserState.h"

#include <cstdio>
#include <cstdlib>

using namespace Win::Detail;

namespace Win {

// A window that leaves kind 10 and later returns to it is announced again.
bool SetWindowKind(HWND window, int kind) {
    Window* w = Find(window);
    if (!w) return false;
    // A document window is announced once, when it becomes one.
    const bool becomesDocument = kind == 10 && w->kind != 10;
    w->kind = kind;
    // Comes after the kind is stored, because LogWindow picks its wording from it.
    if (becomesDocument) LogWindow("opened", window);
    return true;
}

void LogWindow(const char* event, HWND window) {
    // Read once, at the first call; changing the variable later has no effect.
    static const bool enabled = std::getenv("OV_LOG_WINDOWS") != nullptr;
    const Window* w = Find(window, false);
    if (!enabled || !w) return;
    const char* what = w->kind == 10 ? "document window" : "window";
    std::printf("%s %s \"%s\"\n", what, event, w->title.ToUTF8().c_str());
    std::fflush(stdout);
}

WindowRecord* GetWindowRecord(HWND window) {
    const Window* w = Find(window, false);
    return w ? w->record.get() : nullptr;
}

bool SetWindowRecord(HWND window, std::unique_ptr<WindowRecord> record) {
    Window* w = Find(window, false);
    // The record is owned by the parameter, so returning here destroys it.
    if (!w) return false;
    w->record = std::move(record);
    return true;
}

int GetWindowKind(HWND window) {
    const Window* w = Find(window, false);
    return w ? w->kind : 0;
}

bool AnyWindowMinimized() {
    return System().minimized != 0;
}

std::vector<HWND> GetTopLevelWindows() {
    return System().topLevel;
}

void ResetWindowSystem() {
    WindowSystem& s = System();
    // Walks a copy, since destroying windows changes the list. Windows go before the messages are
    // reset, so that whatever their procedures post on the way out is dropped too.
    for (HWND handle : std::vector<HWND>(s.topLevel))
        DestroyWindow(handle);
    ResetWindows(); // whatever a procedure made while being destroyed
    ResetMessages();
    Detail::ResetToolTips();
    ResetProcess();
    SetWaitLimit(0);
    ResetMenus();
}

void EndProgramMessages() {
    // Windows, classes and the other process state stay, unlike in ResetWindowSystem.
    ResetMessages();
}

} // namespace Win
