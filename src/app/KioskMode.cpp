#include "app/KioskMode.h"

#include "ui/dialogs/AppUIState.h"

namespace {
bool sKioskMode = false;
}

bool IsKioskModeOn() {
    return sKioskMode;
}
void LeaveKioskMode() {
    sKioskMode = false;
}

void UpdateKioskMode(Quarn::OVWindowModel* window) {
    ClearPendingWork(kPendingKioskCheck);
    if (!window) LeaveKioskMode();
}
