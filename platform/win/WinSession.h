#pragma once

#include "win/WinUser.h"

// Terminal-session notifications and COM. This platform has neither terminal
// sessions nor COM: registration succeeds and nothing is ever notified.
constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
BOOL WTSRegisterSessionNotification(HWND window, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND window);
void CoUninitialize();
