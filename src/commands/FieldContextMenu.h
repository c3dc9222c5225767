#pragma once

#include "basekit/Coord.h"

#include <cstdint>
#include <memory>

class OVDocWindow;
class XMenu;

/// The context menu of the field being edited, as the menus in force offer its
/// commands: by the field's data type and the window's mode. None when the
/// window has no active field.
std::unique_ptr<XMenu> BuildFieldContextMenu(OVDocWindow& window);
/// The window's own menu outside fields, in browse and find mode.
std::unique_ptr<XMenu> BuildDocWindowContextMenu(OVDocWindow& window, int32_t partIndex);
/// Builds, shows and runs the choice of the field's menu.
void ShowFieldContextMenu(OVDocWindow& window, Quarn::CoordPoint point);
/// Builds, shows and runs the choice of the window's menu.
void ShowDocWindowContextMenu(OVDocWindow& window, Quarn::CoordPoint point, int32_t partIndex);
/// The Font, Size, Style and Text Colour menus of the bar in force, as
/// submenus of a context menu for text being edited.
void AppendTextFormatSubmenus(XMenu& menu);
/// Hands both to field entry, which calls them on a secondary click.
void InstallContextMenus();
