#pragma once

#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>

/// Platkit's key event of a window's keyboard message: what field editing and
/// script triggers read of a key press or a typed character. Made from the
/// message number and its two parameters; a derived event may answer from
/// what its maker knew at the time instead of the key state now.
class CWinKeyDownEvent {
public:
    CWinKeyDownEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CWinKeyDownEvent();
    CWinKeyDownEvent(const CWinKeyDownEvent&) = default;
    CWinKeyDownEvent& operator=(const CWinKeyDownEvent&) = delete;

    UINT GetMessageNumber() const { return mMessage; }
    WPARAM GetWParam() const { return mWParam; }
    LPARAM GetLParam() const { return mLParam; }

    /// The text the event types: a character message's character; none for a key.
    virtual Quarn::unistring GetInputText() const;
    /// The first UTF-16 unit of the input text; 0 when there is none.
    virtual char16_t GetInputChar() const;
    /// The virtual key of a key-down message; false for any other message.
    virtual bool GetVirtualKeyCode(uint32_t& code) const;
    virtual bool IsShiftKeyDown() const;
    virtual bool IsCommandKeyDown() const;
    virtual bool IsOptionKeyDown() const;
    virtual bool IsControlKeyDown() const;
    /// The message the event stands for.
    virtual bool GetEventMessage(UINT& message, WPARAM& wParam, LPARAM& lParam) const;
    /// A copy its caller owns.
    virtual CWinKeyDownEvent* Duplicate() const;

    /// The deleter handed to the event system with an event it is to own.
    static void DestroyInstanceFromVoidPointer(void* event);

private:
    UINT mMessage;
    WPARAM mWParam;
    LPARAM mLParam;
};
