/*
 * Answers Win32 key queries from the harness: a toggled key that is up gives 1, a held, untoggled
 * one -32768.
 */
#include "win/WinKeyState.h"

#include "headless/HostState.h"

namespace {

constexpr SHORT kDownBit = static_cast<SHORT>(0x8000);

} // namespace

SHORT GetKeyState(int virtualKey) {
    SHORT state = Testing::KeyState::IsDown(virtualKey) ? kDownBit : 0;
    if (Testing::KeyState::IsToggled(virtualKey)) state |= 1;
    return state;
}

SHORT GetAsyncKeyState(int virtualKey) {
    return Testing::KeyState::IsDown(virtualKey) ? kDownBit : 0;
}
