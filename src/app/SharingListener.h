#pragma once

/// Starts the sharing listener process when sharing is enabled; true when it runs.
bool StartSharingListener();
void StopSharingListener();
