#pragma once

#include <cstdint>

namespace Quarn {
class DBError;
class OVWindowModel;
} // namespace Quarn

/// True while the main frame is closing; the exit command then does nothing.
bool IsMainFrameClosing();
/// The main frame's close: every file closes through the session, then the
/// frame goes. Refused while a trigger has paused a script or a document window
/// runs modally (with a beep), or while a running script may not be aborted
/// (silently, unless it is the step that quits). A file's trigger that takes
/// over makes the quit come again after the trigger's script. False when the
/// frame stays.
bool CloseMainFrame();
/// The user closes a document window: the window closes, and with its last
/// window its file. False when the window refused.
bool CloseDocumentWindow(Quarn::OVWindowModel& window);

/// CloseAllWindows' options.
enum CloseAllOption : uint32_t {
    /// Every file gets ready to close, but no window closes and modal windows are left.
    kClosePrepareOnly = 0x1,
    /// Each file closes all its windows.
    kCloseFileWindows = 0x2,
    /// Only files hosted in the cloud (none here).
    kCloseCloudOnly = 0x4,
};
/// Closes the modal document windows, then every window of every file (a file
/// whose windows all closed closes too). The result is the engine's: 3000
/// when a script trigger took over (the rest comes again after its script),
/// the preparation's error of a file that cannot close, else success, also
/// when a file's window stayed (that file stays open, the others close).
Quarn::DBError CloseAllWindows(uint32_t options);
