#pragma once

// The mouse cursor: which one is shown and the cursor's display count. Nothing is
// drawn; a cursor handle names the cursor it was loaded from, so that callers and
// tests can tell which one is on the screen.

#include "win/WinUser.h"

inline LPCWSTR MAKEINTRESOURCEW(int id) {
    return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id & 0xFFFF));
}

constexpr int kIdcArrow = 32512;
constexpr int kIdcIBeam = 32513;
constexpr int kIdcWait = 32514;
constexpr int kIdcCross = 32515;
constexpr int kIdcSizeNWSE = 32642;
constexpr int kIdcSizeNESW = 32643;
constexpr int kIdcSizeWE = 32644;
constexpr int kIdcSizeNS = 32645;
constexpr int kIdcHand = 32649;
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(kIdcArrow);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(kIdcIBeam);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(kIdcWait);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(kIdcCross);
inline const LPCWSTR IDC_SIZENWSE = MAKEINTRESOURCEW(kIdcSizeNWSE);
inline const LPCWSTR IDC_SIZENESW = MAKEINTRESOURCEW(kIdcSizeNESW);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(kIdcSizeWE);
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(kIdcSizeNS);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(kIdcHand);

/// With no instance, the system's cursors (the IDC_ numbers) load. The resource
/// module holds no cursor images here, so a cursor of a module gives null.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
/// Shows the cursor (null hides it); the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
/// Raises (TRUE) or lowers the display count, 0 at the start; the new count. The
/// cursor is visible while the count is 0 or more.
int ShowCursor(BOOL show);

namespace Win {
/// The number a cursor handle was loaded from (an IDC_ number); 0 for null.
int GetCursorId(HCURSOR cursor);
/// The arrow shown again, the display count 0 (for tests).
void ResetCursor();
} // namespace Win
