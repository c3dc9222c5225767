#pragma once

namespace Quarn {
class OVWindowModel;
}

/// Brings the main menu bar up to date for the window (none: the state without an
/// open file). Clears the menu-bar refresh bit of the pending work and, when the
/// window-specific update bit is set, clears it too and rebuilds the Layouts menu.
void RefreshMenuBar(Quarn::OVWindowModel* window, int option);
/// Reads the font-size menu's point sizes and prepares the standard menu layout.
void PrepareMenuBarUtilities();
void ReleaseCustomMenuBar();
void ReleaseToolbarFaceImages();
/// Tells the power manager the program is not busy and sets the busy count to 0.
void ResetBusyState();
