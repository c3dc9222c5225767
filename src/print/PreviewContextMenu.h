#pragma once

#include "basekit/Coord.h"

class DSDocWindow;

/// The menu of a right click in preview: Copy, then the page setup and print
/// commands of the menu bar in force; the chosen command goes to the main
/// window. `point` is where the click was, in the window's content.
void ShowPreviewContextMenu(DSDocWindow& window, Quarn::CoordPoint point);
