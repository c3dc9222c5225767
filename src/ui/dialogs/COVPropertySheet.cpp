/*
 * Wraps the sheet's modal run: the front window's popup is closed and its selection listener
 * updated first, then the modal state and sheet count are raised, and both are taken back
 * afterwards.
 */
#include "ui/dialogs/COVPropertySheet.h"
#include "ui/dialogs/COVDialog.h"

#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/ModalState.h"

// The sheet leaves the mouse capture alone, unlike a dialog.
int COVPropertySheet::DoModal() {
    if (DialogHost* host = GetDialogHost()) host->CloseFrontWindowPopup();
    UpdateFrontSelectionListener();
    EnterClassicModal();
    ++sSheetModalCount;
    SetCursorKind(kArrowCursor);
    const int result = XPropertySheet::DoModal();
    --sSheetModalCount;
    LeaveClassicModal();
    return result;
}
