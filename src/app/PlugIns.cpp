#include "app/PlugIns.h"

// Plug-ins are not loaded on this platform yet.
void LoadPlugIns() {}
