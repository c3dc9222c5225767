/*
 * Takes held keys from the state's high bit and Caps Lock from its low toggle bit; Shift with Alt
 * gives 9.
 */
#include "ui/dialogs/ModifierKeys.h"

#include "win/WinKeyState.h"

int GetCurrentModifierKeys() {
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return (down(VK_SHIFT) ? 1 : 0) | ((GetKeyState(VK_CAPITAL) & 1) ? 2 : 0) | (down(VK_CONTROL) ? 4 : 0) |
           (down(VK_MENU) ? 8 : 0);
}
