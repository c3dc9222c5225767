#include "display/InputQueue.h"

#include "win/WinKeyState.h"

#include <algorithm>

namespace Display {

namespace {

// lParam of a key message: the repeat count in the low word, bit 30 set when
// the key was already down (a repeat).
constexpr LPARAM kWasDown = LPARAM(1) << 30;
constexpr LPARAM kRepeatMask = 0xFFFF;

bool IsKeyDown(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

} // namespace

bool InputQueue::IsMoveKey(int virtualKey) {
    switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}

void InputQueue::Add(const QueuedInput& input) {
    if (!mWaiting.empty()) {
        QueuedInput& last = mWaiting.back();
        const bool sameTarget = last.target == input.target && last.message == input.message;
        if (sameTarget && input.message == WM_MOUSEMOVE && last.wParam == input.wParam) {
            // Only where the pointer is now matters to a move with the same buttons held.
            last.lParam = input.lParam;
            return;
        }
        // Only repeats join, never the first press: a single press always
        // reaches the program as one.
        if (sameTarget && IsKeyDown(input.message) && (input.lParam & kWasDown) && last.wParam == input.wParam &&
            IsMoveKey(int(input.wParam)) && (last.lParam & ~kRepeatMask) == (input.lParam & ~kRepeatMask)) {
            // The repeat joins the repeat waiting for the same key, as the
            // window system counts repeats the program has not taken yet.
            const LPARAM count = std::min<LPARAM>(kRepeatMask, (last.lParam & kRepeatMask) + (input.lParam & kRepeatMask));
            last.lParam = (last.lParam & ~kRepeatMask) | count;
            return;
        }
    }
    mWaiting.push_back(input);
}

std::vector<QueuedInput> InputQueue::TakeAll() {
    std::vector<QueuedInput> taken;
    taken.swap(mWaiting);
    return taken;
}

} // namespace Display
