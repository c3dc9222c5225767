#include "ui/dialogs/ClassicDialogs.h"

namespace {
bool sStarted = false;
HWND sModalDisabledWindow = nullptr;
int sClassicModalDepth = 0;
} // namespace

void StartClassicDialogs() {
    sStarted = true;
}
void ShutdownClassicDialogs() {
    sStarted = false;
}
bool AreClassicDialogsStarted() {
    return sStarted;
}
void SetModalDisabledWindow(HWND window) {
    sModalDisabledWindow = window;
}
HWND GetModalDisabledWindow() {
    return sModalDisabledWindow;
}
// No classic dialog can be shown yet.
bool IsClassicDialogUp() {
    return false;
}
void EnterClassicModal() {
    ++sClassicModalDepth;
}
void LeaveClassicModal() {
    if (sClassicModalDepth > 0) --sClassicModalDepth;
}
int GetClassicModalDepth() {
    return sClassicModalDepth;
}
