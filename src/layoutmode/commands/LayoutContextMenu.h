#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <memory>

class OVDocWindow;
class XMenu;

/// The context menu of a window in layout mode, built for what is selected:
/// a part, one object (the one clicked), several objects, nothing, or text
/// being edited. Its items are layout commands; each shows the state the
/// command enabling gives it, and the object commands that cannot run now
/// are left out. `clicked` is the key of the object under the click, none
/// when the click was on the empty layout.
std::unique_ptr<XMenu> BuildLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked);

/// Builds the menu, shows it at the point (layout view coordinates), which
/// becomes the window's last click point, and sends the chosen command to the
/// main window as a chosen menu item's is sent.
void ShowLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked, Quarn::CoordPoint point);

/// The context-menu key in layout mode: the menu for the object at the
/// window's last click point (for none when no object lies there), opened at
/// that point.
void ShowLayoutContextMenuFromKeyboard(OVDocWindow& window);

/// A right click on the window's empty layout (point in layout view
/// coordinates): the layout context menu in layout mode, the window's own
/// context menu in the other modes.
void HandleContextClick(OVDocWindow& window, Quarn::CoordPoint point, int32_t partIndex);

/// The menu of a guide line and its commands: the guide made window-wide or
/// the layout's again, locked or unlocked, deleted.
constexpr int kGuideMenu = 218;
constexpr uint32_t kGuideGlobalCommand = 49405, kGuideLockCommand = 49406, kGuideDeleteCommand = 49407;

/// The guide menu at a point of the screen, its items checked for the guide
/// pressed; the chosen command goes to the main window as a menu item's does.
void ShowGuideContextMenu(OVDocWindow& window, Quarn::CoordPoint screen, bool global, bool locked);
