/*
 * Answers questions about a key from values captured at construction, so later keyboard changes do
 * not alter them. The getters build on one another: the character comes from the substituted text,
 * and the message takes its key from GetVirtualKeyCode.
 */
#include "docwindow/host/EmulatedOVKeyDownEvent.h"

#include <utility>

EmulatedOVKeyDownEvent::EmulatedOVKeyDownEvent(UINT message, WPARAM wParam, LPARAM lParam,
                                               Quarn::unistring inputText, uint32_t virtualKey,
                                               uint64_t modifiers, bool isKeyDown)
    : CWinKeyDownEvent(message, wParam, lParam), mInputText(std::move(inputText)), mVirtualKey(virtualKey),
      mModifiers(modifiers), mIsKeyDown(isKeyDown) {}

Quarn::unistring EmulatedOVKeyDownEvent::GetInputText() const {
    // Only a text of exactly one space is replaced. The stored text stays as it was, so a
    // duplicate makes the same substitution for itself.
    if (mInputText == u" " && (mModifiers & kControl)) return Quarn::unistring(std::u16string(1, u'\u00A0'));
    return mInputText;
}

char16_t EmulatedOVKeyDownEvent::GetInputChar() const {
    const Quarn::unistring text = GetInputText();
    return text.empty() ? 0 : text[0];
}

bool EmulatedOVKeyDownEvent::GetVirtualKeyCode(uint32_t& code) const {
    // On false `code` is left untouched, so the caller must check the result or set it beforehand.
    if (!mIsKeyDown) return false;
    code = mVirtualKey;
    return true;
}

bool EmulatedOVKeyDownEvent::IsShiftKeyDown() const {
    return mModifiers & kShift;
}

bool EmulatedOVKeyDownEvent::IsCommandKeyDown() const {
    // Either bit is enough: flags of 0x4 count as both command and control, 0x10 as command alone.
    return mModifiers & (kControl | kCommandAlias);
}

bool EmulatedOVKeyDownEvent::IsOptionKeyDown() const {
    return mModifiers & (kAlt | kOptionAlias);
}

bool EmulatedOVKeyDownEvent::IsControlKeyDown() const {
    return mModifiers & kControl;
}

bool EmulatedOVKeyDownEvent::GetEventMessage(UINT& message, WPARAM& wParam, LPARAM& lParam) const {
    uint32_t code = 0;
    message = WM_KEYDOWN;
    wParam = GetVirtualKeyCode(code) ? WPARAM(code) : 0;
    lParam = 0;
    return true;
}

CWinKeyDownEvent* EmulatedOVKeyDownEvent::Duplicate() const {
    return new EmulatedOVKeyDownEvent(GetMessageNumber(), GetWParam(), GetLParam(), mInputText, mVirtualKey,
                                      mModifiers, mIsKeyDown);
}
