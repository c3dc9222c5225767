/*
 * Keeps the current cursor and the display count in globals; a handle is just the cursor's number
 * cast to a pointer, so nothing is allocated or freed.
 */
#include "win/WinCursor.h"
#include "win/WinDisplay.h"

namespace {
HCURSOR sCursor{nullptr};
int sDisplayCount{0};
// Tells a cursor hidden by SetCursor(nullptr) from none set yet, which GetCursor reports as the
// arrow.
bool sCursorSet{false};

constexpr int kSystemCursors[] = {kIdcArrow,    kIdcIBeam,    kIdcWait,   kIdcCross,
                                  kIdcSizeNWSE, kIdcSizeNESW, kIdcSizeWE, kIdcSizeNS, kIdcHand};

HCURSOR HandleFor(int id) {
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id));
}
} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance) return nullptr;
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    for (int system : kSystemCursors) {
        if (system == id) return HandleFor(id);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = GetCursor();
    sCursor = cursor;
    sCursorSet = true;
    // Only a change is passed on: setting the arrow first of all tells the display nothing.
    if (Win::IDisplay* display = Win::GetDisplay(); display && previous != cursor)
        display->CursorChanged(Win::GetCursorId(cursor));
    return previous;
}

HCURSOR GetCursor() {
    return sCursorSet ? sCursor : HandleFor(kIdcArrow);
}

int ShowCursor(BOOL show) {
    // The new count is returned, so a first hide gives -1.
    return show ? ++sDisplayCount : --sDisplayCount;
}

namespace Win {
int GetCursorId(HCURSOR cursor) {
    return static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
}
void ResetCursor() {
    sCursor = nullptr;
    sCursorSet = false;
    sDisplayCount = 0;
}
} // namespace Win
