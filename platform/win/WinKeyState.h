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
// Navigation and editing keys.
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_HELP = 0x2F;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_F1 = 0x70;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;

// The key state of the test harness (Testing::KeyState), in Win32's form: the
// high bit (the result is negative) while the key is down; for GetKeyState the
// low bit while a toggle key is on. There is no input queue, so the state "at
// the last message" and the state "now" are the same.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
