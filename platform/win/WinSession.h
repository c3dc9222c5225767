#pragma once

#include "win/WinUser.h"

// Terminal-session notifications and COM. This platform has neither terminal
// sessions nor COM: registration succeeds and nothing is ever notified.
constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
BOOL WTSRegisterSessionNotification(HWND window, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND window);
void CoUninitialize();

/// The current user's account name (the system's login name). FALSE with
/// ERROR_INSUFFICIENT_BUFFER and in `size` the room it needs, its NUL counted,
/// when the buffer is smaller; on success `size` is the name's length with its NUL.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
