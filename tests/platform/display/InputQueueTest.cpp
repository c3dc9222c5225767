/*
 * Feeds an InputQueue with window messages in a fixed order and checks what TakeAll hands over. A
 * table lists the messages added and those expected, and one loop runs each row on a fresh queue.
 * The rows fix when waiting messages merge: repeats of one arrow for one window are summed, and
 * mouse moves with nothing between them keep the last, while letters, characters and Backspace
 * stay as they came. A second test fixes the ceiling of the summed count.
 */
#include "display/InputQueue.h"

#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Display::InputQueue;
using Display::QueuedInput;

HWND Field() {
    return reinterpret_cast<HWND>(uintptr_t(0x10));
}
HWND OtherField() {
    return reinterpret_cast<HWND>(uintptr_t(0x20));
}

// Bit 30 of a WM_KEYDOWN's lParam says the key was already down; the low 16 bits hold the repeat
// count.
constexpr LPARAM kRepeat = LPARAM(1) << 30;

QueuedInput KeyDown(int key, bool repeat, HWND target = Field()) {
    return {target, WM_KEYDOWN, WPARAM(key), 1 | (repeat ? kRepeat : 0)};
}
QueuedInput Char(char16_t c) {
    return {Field(), WM_CHAR, WPARAM(c), 1};
}
// Packs y above x as mouse messages do: Move(2, 3) gives 0x30002. This needs x within 0 and 65535,
// as a negative x would overwrite y's bits.
QueuedInput Move(int x, int y, WPARAM buttons = 0) {
    return {Field(), WM_MOUSEMOVE, buttons, LPARAM((y << 16) | x)};
}

struct Case {
    const char* name;
    std::vector<QueuedInput> added;
    std::vector<QueuedInput> taken;
};

bool Same(const QueuedInput& a, const QueuedInput& b) {
    return a.target == b.target && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

TEST(DesktopInputQueue, CoalescesMovesWaitingForTheProgramButNeverText) {
    // Three repeats of count 1 add up to 3 and keep the repeat bit; the first press, without that
    // bit, stays out of the sum.
    const QueuedInput threeDowns{Field(), WM_KEYDOWN, WPARAM(VK_DOWN), 3 | kRepeat};
    const Case cases[] = {
        {"a held arrow's repeats become one press counting them, after the first press",
         {KeyDown(VK_DOWN, false), KeyDown(VK_DOWN, true), KeyDown(VK_DOWN, true), KeyDown(VK_DOWN, true)},
         {KeyDown(VK_DOWN, false), threeDowns}},
        {"a held letter's repeats all arrive, each with its character",
         {KeyDown('A', false), Char(u'a'), KeyDown('A', true), Char(u'a'), KeyDown('A', true), Char(u'a')},
         {KeyDown('A', false), Char(u'a'), KeyDown('A', true), Char(u'a'), KeyDown('A', true), Char(u'a')}},
        {"the same character typed fast twice stays twice",
         {Char(u'e'), Char(u'e')},
         {Char(u'e'), Char(u'e')}},
        {"Backspace held deletes as often as it repeated",
         {KeyDown(VK_BACK, true), KeyDown(VK_BACK, true)},
         {KeyDown(VK_BACK, true), KeyDown(VK_BACK, true)}},
        {"repeats of different arrows stay apart",
         {KeyDown(VK_DOWN, true), KeyDown(VK_UP, true)},
         {KeyDown(VK_DOWN, true), KeyDown(VK_UP, true)}},
        {"repeats for another window stay apart",
         {KeyDown(VK_DOWN, true), KeyDown(VK_DOWN, true, OtherField())},
         {KeyDown(VK_DOWN, true), KeyDown(VK_DOWN, true, OtherField())}},
        {"pointer moves keep only where the pointer is now",
         {Move(1, 1), Move(2, 3), Move(40, 50)},
         {Move(40, 50)}},
        {"a press between moves keeps the moves on either side",
         {Move(1, 1), {Field(), WM_LBUTTONDOWN, MK_LBUTTON, 0}, Move(2, 2, MK_LBUTTON), Move(3, 3, MK_LBUTTON)},
         {Move(1, 1), {Field(), WM_LBUTTONDOWN, MK_LBUTTON, 0}, Move(3, 3, MK_LBUTTON)}},
    };
    for (const Case& c : cases) {
        InputQueue queue;
        for (const QueuedInput& input : c.added)
            queue.Add(input);
        const std::vector<QueuedInput> taken = queue.TakeAll();
        ASSERT_EQ(taken.size(), c.taken.size()) << c.name;
        for (size_t i = 0; i < taken.size(); ++i)
            EXPECT_TRUE(Same(taken[i], c.taken[i])) << c.name << ", message " << i;
        EXPECT_TRUE(queue.IsEmpty()) << c.name;
    }
}

TEST(DesktopInputQueue, AHeldKeysCountStopsAtTheMostALParamHolds) {
    InputQueue queue;
    queue.Add(KeyDown(VK_RIGHT, true));
    // The waiting count is 1 and this one 0xFFFF: a plain sum of 0x10000 would carry into the bits
    // above the count, so it has to stop at 0xFFFF.
    queue.Add({Field(), WM_KEYDOWN, WPARAM(VK_RIGHT), 0xFFFF | kRepeat});
    const std::vector<QueuedInput> taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].lParam, 0xFFFF | kRepeat);
}

} // namespace
