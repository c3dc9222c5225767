#pragma once

namespace Quarn {
class OVWindowModel;
}

/// True while the main frame is closing; the exit command then does nothing.
bool IsMainFrameClosing();
/// The quit path of the main frame's close: every file closes, then the frame.
/// False when the quit was refused or postponed.
bool CloseMainFrame();
/// The user closes a document window: the window closes, and with its last
/// window its file. False when the window refused.
bool CloseDocumentWindow(Quarn::OVWindowModel& window);
