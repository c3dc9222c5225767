#pragma once

namespace Quarn {
class OVWindowModel;
}

bool IsKioskModeOn();
void LeaveKioskMode();
/// Enters or leaves kiosk mode for the window (none: leave); clears the kiosk
/// re-check bit of the pending work.
void UpdateKioskMode(Quarn::OVWindowModel* window);
