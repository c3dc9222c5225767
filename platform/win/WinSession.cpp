#include "win/WinSession.h"

BOOL WTSRegisterSessionNotification(HWND, DWORD) {
    return TRUE;
}
BOOL WTSUnRegisterSessionNotification(HWND) {
    return TRUE;
}
void CoUninitialize() {}
