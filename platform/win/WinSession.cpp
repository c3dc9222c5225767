#include "win/WinSession.h"
#include "testing/CallTrace.h"

BOOL WTSRegisterSessionNotification(HWND, DWORD) {
    Testing::CallTrace::Note("WTSRegisterSessionNotification");
    return TRUE;
}
BOOL WTSUnRegisterSessionNotification(HWND) {
    return TRUE;
}
void CoUninitialize() {
    Testing::CallTrace::Note("CoUninitialize");
}
