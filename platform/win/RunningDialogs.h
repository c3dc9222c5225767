#pragma once

// The modal dialogs and property sheets that run now (CDialog::DoModal,
// CPropertySheet::DoModal). A headless run's answer of button 0 presses
// nothing: the dialog stays up and waits for messages while the user does the
// run's next steps elsewhere (closes the window under it, say), and it ends as
// cancelled once nothing is left to wait for.

#include "win/WinUser.h"

#include <cstddef>
#include <string>

namespace Win {

/// Ends every modal dialog and property sheet that runs now with Cancel
/// (IDCANCEL), innermost first, without their OnCancel: the window they stand
/// over is going. Each DoModal then returns as cancelled.
void CancelRunningDialogs();

/// How many modal dialogs and property sheets run now.
int GetRunningDialogCount();

/// The window of the innermost dialog or property sheet running now, null
/// when none runs: where a headless user's drag of a border goes while a
/// dialog is left up.
HWND GetFrontRunningDialog();

/// A message box as an alert on the desktop, answered by a person: the button
/// pressed (Escape: Cancel, else No, else Abort where the box has one; OK
/// alone acknowledges); -1 without a desktop to show it on.
int RunBoxOnDesktop(HWND owner, const std::u16string& text, const std::u16string& caption, const int* buttons,
                    size_t count, int defaultButton);

} // namespace Win
