#pragma once

// The desktop's input on its way to the program. The desktop hands events over
// as they come; the program takes them only when it waits for more, so what a
// busy program has not yet taken is gathered here first. A key held down
// repeats at the desktop's rate: while the program is busy, repeats of a key
// that moves (arrows, page keys) and pointer moves are coalesced into the one
// waiting, so that letting go stops at once instead of playing a backlog.
// Text is never coalesced: every character typed reaches the program.

#include "win/WinUser.h"

#include <string>
#include <vector>

namespace Display {

struct QueuedInput {
    HWND target{nullptr};
    UINT message{0};
    WPARAM wParam{0};
    LPARAM lParam{0};
    /// The input method's composition (message WM_IME_COMPOSITION, lParam
    /// GCS_COMPSTR) or its committed text (lParam GCS_RESULTSTR).
    std::u16string text{};
};

class InputQueue {
public:
    /// Adds the message, or folds it into the last one waiting when both are
    /// the same move: a repeated move key's press adds to the waiting press's
    /// repeat count, a pointer move replaces the waiting one.
    void Add(const QueuedInput& input);
    /// What waits, oldest first; the queue is empty after.
    std::vector<QueuedInput> TakeAll();
    bool IsEmpty() const { return mWaiting.empty(); }

    /// Whether a virtual key moves (its repeats may be coalesced).
    static bool IsMoveKey(int virtualKey);

private:
    std::vector<QueuedInput> mWaiting;
};

} // namespace Display
