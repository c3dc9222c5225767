/*
 * Wraps one key message and answers what it means as text or as a virtual key. Text and key code
 * come from the stored message, but the modifier queries read the thread's key state when called,
 * so they belong in the handling of that message; a duplicate kept for later does not preserve
 * them.
 */
#include "platkit/CWinKeyDownEvent.h"

CWinKeyDownEvent::CWinKeyDownEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : mMessage(message), mWParam(wParam), mLParam(lParam) {}

CWinKeyDownEvent::~CWinKeyDownEvent() = default;

Quarn::unistring CWinKeyDownEvent::GetInputText() const {
    if (mMessage != WM_CHAR) return {};
    const uint32_t value = uint32_t(mWParam);
    // Surrogate values and values past the Unicode range are no characters by themselves and give
    // no text.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    if (value < 0x10000) return Quarn::unistring(std::u16string(1, char16_t(value)));
    // For 0x1F600 the offset is 0xF600, which splits into 0x3D and 0x200 and gives the pair
    // 0xD83D, 0xDE00.
    const uint32_t offset = value - 0x10000;
    return Quarn::unistring(std::u16string{char16_t(0xD800 + (offset >> 10)), char16_t(0xDC00 + (offset & 0x3FF))});
}

char16_t CWinKeyDownEvent::GetInputChar() const {
    const Quarn::unistring text = GetInputText();
    return text.empty() ? 0 : text[0];
}

bool CWinKeyDownEvent::GetVirtualKeyCode(uint32_t& code) const {
    if (mMessage != WM_KEYDOWN && mMessage != WM_SYSKEYDOWN) return false;
    code = uint32_t(mWParam);
    return true;
}

bool CWinKeyDownEvent::IsShiftKeyDown() const {
    // The high bit of the state means the key is down, which makes the signed result negative.
    return ::GetKeyState(VK_SHIFT) < 0;
}

bool CWinKeyDownEvent::IsCommandKeyDown() const {
    return ::GetKeyState(VK_CONTROL) < 0;
}

bool CWinKeyDownEvent::IsOptionKeyDown() const {
    return ::GetKeyState(VK_MENU) < 0;
}

bool CWinKeyDownEvent::IsControlKeyDown() const {
    return ::GetKeyState(VK_CONTROL) < 0;
}

bool CWinKeyDownEvent::GetEventMessage(UINT& message, WPARAM& wParam, LPARAM& lParam) const {
    message = mMessage;
    wParam = mWParam;
    lParam = mLParam;
    return true;
}

// The caller owns the copy and has to delete it.
CWinKeyDownEvent* CWinKeyDownEvent::Duplicate() const {
    return new CWinKeyDownEvent(*this);
}

void CWinKeyDownEvent::DestroyInstanceFromVoidPointer(void* event) {
    delete static_cast<CWinKeyDownEvent*>(event);
}
