#pragma once

/// How many of each kind of modal window are up. Each run raises its count for as
/// long as it is up; the main loop and the error road read them.
extern int sDialogModalCount;
extern int sSheetModalCount;
extern int sAlertModalCount;
/// The process-wide busy counter: long operations of any subsystem raise it
/// around their work; above 0 the program is in modal state.
extern int sModalBusyCount;
