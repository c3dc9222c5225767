#pragma once

#include "basekit/unistring.h"
#include "platkit/CWinKeyDownEvent.h"

#include <cstdint>

/// The key event a document window's views receive: the platform's event of
/// the keyboard message, answering from what the view host knew when the
/// message came (its text, the last virtual key, the modifier flags) rather
/// than from the key state at the time it is read.
class EmulatedOVKeyDownEvent : public CWinKeyDownEvent {
public:
    static constexpr uint64_t kShift = 0x1;
    static constexpr uint64_t kControl = 0x4;
    static constexpr uint64_t kCommandAlias = 0x10;
    static constexpr uint64_t kOptionAlias = 0x8;
    static constexpr uint64_t kAlt = 0x40;

    EmulatedOVKeyDownEvent(UINT message, WPARAM wParam, LPARAM lParam, Quarn::unistring inputText,
                           uint32_t virtualKey, uint64_t modifiers, bool isKeyDown);

    /// A space typed with Control down reads as a no-break space.
    Quarn::unistring GetInputText() const override;
    char16_t GetInputChar() const override;
    bool GetVirtualKeyCode(uint32_t& code) const override;
    bool IsShiftKeyDown() const override;
    bool IsCommandKeyDown() const override;
    bool IsOptionKeyDown() const override;
    bool IsControlKeyDown() const override;
    /// Whatever message made it, the event reads as a key-down of its key (0 for a character).
    bool GetEventMessage(UINT& message, WPARAM& wParam, LPARAM& lParam) const override;
    CWinKeyDownEvent* Duplicate() const override;

    uint64_t GetModifierFlags() const { return mModifiers; }
    bool IsKeyDown() const { return mIsKeyDown; }

private:
    Quarn::unistring mInputText;
    uint32_t mVirtualKey{0};
    uint32_t mReserved{0};
    uint64_t mModifiers{0};
    bool mIsKeyDown{false};
};
