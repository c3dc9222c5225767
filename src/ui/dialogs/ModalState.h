#pragma once

/// How many of each kind of modal window are up. Each run raises its count for as
/// long as it is up; the counts are only compared with 0, so runs may nest.
extern int sDialogModalCount;
extern int sSheetModalCount;
extern int sAlertModalCount;
/// The process-wide busy counter: long operations of any subsystem raise it
/// around their work; above 0 the program is in modal state.
extern int sModalBusyCount;

/// Whether modal user interface is up: a dialog, a sheet, the busy counter, a
/// classic dialog or print progress, a modeless dialog, a running or paused
/// script. An alert alone is not.
bool IsInModalState();
