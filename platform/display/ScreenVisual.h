#pragma once

// The visual the program's desktop windows are made with, apart from the rest
// of the display layer: Xlib names a type Display, as the layer names its
// namespace.

#include <gdk/gdk.h>

namespace DisplayVisual {

/// The screen's own (default) visual. The toolkit would pick another one, one
/// that suits GL; a screen whose windows mix visuals is read back by screenshot
/// tools region by region, which leaves pop-up menus black. The program paints
/// with cairo alone and needs no GL.
GdkVisual* ScreenVisual(GdkScreen* screen);

} // namespace DisplayVisual
