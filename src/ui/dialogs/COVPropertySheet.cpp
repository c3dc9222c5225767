#include "ui/dialogs/COVPropertySheet.h"
#include "ui/dialogs/COVDialog.h"

#include "entry/EntryServices.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"

// The sheet leaves the mouse capture alone, unlike a dialog.
int COVPropertySheet::DoModal() {
    CloseFrontWindowPopup(0);
    UpdateFrontSelectionListener();
    EnterClassicModal();
    ++sSheetModalCount;
    SetCursorKind(kArrowCursor);
    const int result = XPropertySheet::DoModal();
    --sSheetModalCount;
    LeaveClassicModal();
    return result;
}
