#pragma once

#include "win/WinUser.h"

#include <cstdint>

/// Platkit's event state: its clock in ticks, how deeply message processing is
/// nested, and its record of the mouse capture.
class XEvt {
public:
    /// Ticks of the program's clock, 60 to the second.
    static int64_t TickCount();
    /// The longest time between the clicks of a double click, in milliseconds:
    /// the system's double-click time.
    static uint32_t GetDblTime() { return ::GetDoubleClickTime(); }

    /// Raised around each level of message processing; 1 inside the top-level loop.
    static void IncrementMessageCount() { ++sMessageCount; }
    static void DecrementMessageCount() { --sMessageCount; }
    static int GetMessageCount() { return sMessageCount; }

    /// The window Platkit believes holds the mouse capture; none releases it.
    static void SetCapture(HWND window) { sCapture = window; }
    static bool HasCapture() { return sCapture != nullptr; }

    /// Puts the cursor right after something changed it; there is no cursor here.
    static void FixCursor() {}

private:
    static inline int sMessageCount{0};
    static inline HWND sCapture{nullptr};
};
