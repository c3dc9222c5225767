#pragma once

#include <string>

/// Starts the sharing listener process ("ovxdbc_listener" beside the program)
/// when the registry's XDBCSharing/Enabled is on; true when it runs. The
/// setting is read once per run; a listener that is not installed is said once.
bool StartSharingListener();
/// Writes the stop line to the listener's input (once) and lets it go; the
/// setting is read again at the next start.
void StopSharingListener();
/// Whether the listener program lies beside this one.
bool IsSharingListenerInstalled();
std::string SharingListenerPath();
