#pragma once

#include "win/WinUser.h"

/// How many of each kind of modal window are up. Each run raises its count for as
/// long as it is up; the counts are only compared with 0, so runs may nest.
extern int sDialogModalCount;
extern int sSheetModalCount;
extern int sAlertModalCount;
/// Managed (bridged) dialogs run through ModalDialogUIInteropWrapperWin.
extern int sManagedDialogModalCount;
/// The process-wide busy counter: long operations of any subsystem raise it
/// around their work; above 0 the program is in modal state.
extern int sModalBusyCount;
/// Document windows shown as modal windows.
void EnterModalWindowCount();
void LeaveModalWindowCount();
bool IsModalWindowUp();

/// Whether the program is in a modal state, so that nothing from outside (a drop,
/// a handed-over command line, a log-off) may start work: a dialog or a sheet
/// (classic or managed) runs, the busy counter is up, a classic dialog is open, a print progress
/// window disabled a window, a modeless dialog is up, a script runs or is
/// paused, or a document window is in its window-modal state. An alert alone,
/// and a file dialog alone, are not.
bool IsInModalState();

/// The same test without the script runtime: whether a dialog, a sheet, a busy
/// operation, a classic or modeless dialog or a window-modal document window is
/// up. A window's input gate asks this one, having let the window a script is
/// paused in take the user's keys and clicks already.
bool IsModalInterfaceUp();

/// A window asked to close (a quit, its close box, a run's close) while modal
/// dialogs run: the code that showed them goes on with its window once they
/// end, so no window may go now. The dialogs end as cancelled and the close
/// is posted to `window` again, to come once their loops and their callers
/// have unwound; a dialog that the cancelled one's caller opens in turn is
/// cancelled the same way, and after a few such rounds the close is given up
/// with a beep. True when the close must not go on now (the caller stops).
bool PostponeCloseUnderDialogs(HWND window);
