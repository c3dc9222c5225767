#include "ui/dialogs/ModalState.h"

int sDialogModalCount = 0;
int sSheetModalCount = 0;
int sAlertModalCount = 0;
int sModalBusyCount = 0;
