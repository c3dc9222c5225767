#pragma once

/// True while the main frame is closing; the exit command then does nothing.
bool IsMainFrameClosing();
/// The quit path of the main frame's close: every file closes, then the frame.
/// False when the quit was refused or postponed.
bool CloseMainFrame();
