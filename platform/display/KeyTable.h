#pragma once

// The desktop's keys as the window system's virtual keys: one table, walked by
// its test. A key whose text the input method types (letters, digits,
// punctuation) also has its virtual key, so that Control with it reaches the
// program's shortcuts.

#include <cstdint>

namespace Display {

struct DesktopKey {
    uint32_t keyval;   // the desktop's key symbol (X keysym)
    int virtualKey;    // 0: none
    bool extended;     // lParam's extended-key bit (keypad Enter, the navigation block)
};

/// The key a key symbol stands for; virtualKey 0 for a symbol outside the table.
DesktopKey FindDesktopKey(uint32_t keyval);

} // namespace Display
