#pragma once

#include "win/WinTypes.h"

// Virtual keys the program asks about.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;

// The key state of the test harness (Testing::KeyState), in Win32's form: the
// high bit (the result is negative) while the key is down; for GetKeyState the
// low bit while a toggle key is on. There is no input queue, so the state "at
// the last message" and the state "now" are the same.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
