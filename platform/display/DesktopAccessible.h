#pragma once

// What the desktop's assistive tools see inside a top-level window: its
// drawing area is a widget of its own kind whose accessible object (ATK,
// which GTK exports over AT-SPI when the desktop's accessibility bus is
// there) lists the program's accessible nodes (win/WinAccessible.h) as
// children: names, roles, values, states and places, kept current as the
// window is drawn again, and pressing, setting values and selecting handed
// back to the program.

#include "win/WinUser.h"

#include <gtk/gtk.h>

namespace Display {

/// A drawing area for the top-level window `window`.
GtkWidget* NewContentArea(HWND window);

/// The window's content was drawn again: its tree is read again soon when a
/// tool has asked for it (never before: a desktop without tools pays nothing).
void ContentAreaDamaged(GtkWidget* area);

} // namespace Display
