#pragma once

#include "win/WinUser.h"

namespace Quarn {
class OVWindowModel;
}

/// Kiosk mode: while the front window's file asks for it, the main window
/// takes the whole screen without frame, menu bar and status bar, and every
/// document window shows without its own frame, filling it. The program
/// follows the front window: it enters the mode when that window wants it and
/// leaves it when it does not, or when no window is visible any more.

bool IsKioskModeOn();
/// Takes the screen for the visible active document window, when its file
/// allows kiosk mode; already on, it only brings windows that came since into
/// kiosk form.
void EnterKioskMode();
/// Gives the screen back: the frame, its bars and the windows' own frames.
void LeaveKioskMode();
/// Enters or leaves kiosk mode for the window (none: for the visible active
/// document window, or leave when there is none); clears the kiosk re-check
/// bit of the pending work. With no visible window and none hidden or
/// minimised either, the program is to quit.
void UpdateKioskMode(Quarn::OVWindowModel* window);
/// Whether the window asks for kiosk mode: its file's options ask for it and
/// the user has not left the mode with the leave key since.
bool WantsKioskMode(const Quarn::OVWindowModel& window);
/// Puts one window that appeared while kiosk mode is on into kiosk form.
void KioskizeWindow(Quarn::OVWindowModel& window);

/// Ctrl+Shift+Escape leaves kiosk mode before any window or script sees the
/// key, so that a file whose scripts fail cannot hold the screen; the files
/// open then ask for the mode again only when opened anew. True when the
/// message was that key and kiosk mode was left.
bool HandleKioskLeaveKey(const MSG& message);
