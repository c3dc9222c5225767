#include "ui/dialogs/ModalState.h"

#include "ui/dialogs/ClassicDialogs.h"

int sDialogModalCount = 0;
int sSheetModalCount = 0;
int sAlertModalCount = 0;
int sModalBusyCount = 0;

// Modeless dialogs, the script runtime and the document frame's window-modal
// state join this test when those parts of the program exist.
bool IsInModalState() {
    if (sDialogModalCount > 0) return true;
    if (sSheetModalCount > 0) return true;
    if (sModalBusyCount > 0) return true;
    if (IsClassicDialogUp()) return true;
    return GetModalDisabledWindow() != nullptr;
}
