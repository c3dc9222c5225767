#include "commands/MenuBar.h"

#include "app/AppUIState.h"
#include "ui/dialogs/ModalState.h"

void RefreshMenuBar(Quarn::OVWindowModel*, int) {
    // Menus are not built yet: the refresh only consumes the work it was asked for.
    ClearPendingWork(kPendingMenuBarRefresh);
    if (HasPendingWork(kPendingWindowMenuUpdate)) ClearPendingWork(kPendingWindowMenuUpdate);
}

void PrepareMenuBarUtilities() {}
void ReleaseCustomMenuBar() {}
void ReleaseToolbarFaceImages() {}

void ResetBusyState() {
    sModalBusyCount = 0;
}
