#include "display/KeyTable.h"

#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

namespace {

// The desktop's key symbols (X keysyms) of the keys a user types most.
struct KeyCase {
    const char* name;
    uint32_t keyval;
    int virtualKey;
    bool extended;
};

constexpr KeyCase kCases[] = {
    {"a", 0x61, 'A', false},          {"Shift+a", 0x41, 'A', false},
    {"Shift+1 (!)", 0x21, '1', false}, {"F1", 0xffbe, 0x70, false},
    {"F12", 0xffc9, 0x7B, false},      {"Page Up", 0xff55, 0x21, true},
    {"Page Down", 0xff56, 0x22, true}, {"Tab", 0xff09, VK_TAB, false},
    {"Shift+Tab", 0xfe20, VK_TAB, false}, {"Return", 0xff0d, VK_RETURN, false},
    {"keypad Enter", 0xff8d, VK_SEPARATOR, true}, {"Escape", 0xff1b, VK_ESCAPE, false},
    {"Delete", 0xffff, VK_DELETE, true}, {"BackSpace", 0xff08, VK_BACK, false},
    {"Left", 0xff51, VK_LEFT, true},   {"keypad 5 without Num Lock", 0xff9d, VK_CLEAR, false},
    {"Control", 0xffe3, VK_CONTROL, false}, {"an unknown symbol", 0x1234567, 0, false},
    // The input method composes these: they make no key of their own.
    {"dead acute", 0xfe51, 0, false},  {"AltGr", 0xfe03, 0, false},
    {"é", 0xe9, 0, false},
};

TEST(DesktopKeyTable, GivesEachKeyTheVirtualKeyARunScriptsKeyStepPosts) {
    for (const KeyCase& c : kCases) {
        const Display::DesktopKey key = Display::FindDesktopKey(c.keyval);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.name;
        EXPECT_EQ(key.extended, c.extended) << c.name;
    }
}

// A key whose text the input method commits makes no character of its own; the
// keys that type none make theirs as headless.
TEST(DesktopKeyTable, TranslateLeavesTheTextOfAKeyToTheInputMethod) {
    Testing::ResetAll();
    Win::ResetWindowSystem();
    struct Case {
        int virtualKey;
        LPARAM flags;
        char16_t character; // 0: none posted
    };
    const Case cases[] = {
        {'A', Win::kKeyTextByInputMethod, 0},   {'A', 0, u'a'},
        {VK_SPACE, Win::kKeyTextByInputMethod, 0}, {VK_TAB, Win::kKeyTextByInputMethod, 9},
        {VK_RETURN, Win::kKeyTextByInputMethod, 13}, {VK_BACK, Win::kKeyTextByInputMethod, 8},
        {VK_ESCAPE, Win::kKeyTextByInputMethod, 27},
    };
    for (const Case& c : cases) {
        MSG key{};
        key.message = WM_KEYDOWN;
        key.wParam = WPARAM(c.virtualKey);
        key.lParam = 1 | c.flags;
        TranslateMessage(&key);
        MSG posted{};
        const BOOL got = PeekMessageW(&posted, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(got != FALSE, c.character != 0) << c.virtualKey;
        if (got) {
            EXPECT_EQ(posted.wParam, WPARAM(c.character)) << c.virtualKey;
        }
    }
    Win::ResetWindowSystem();
}

} // namespace
