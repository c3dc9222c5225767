#pragma once

/// Loads the plug-ins of the program's, the shared and the user's plug-in folders.
void LoadPlugIns();
