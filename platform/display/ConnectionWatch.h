#pragma once

// The display's connection breaking (the X server ends) is reported to the
// display instead of ending the process on the spot.

#include <gdk/gdk.h>

namespace DisplayConnection {

/// Calls `lost` when the connection to the display breaks; from then on the
/// toolkit's calls on it do nothing, and the program ends itself.
void Watch(GdkDisplay* display, void (*lost)());

} // namespace DisplayConnection
