#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quarn {
class OVWindowModel;
class ResourceModule;
}
class XMenu;
class XMenuBar;

/// Brings the main menu bar up to date for the window (none: the front one):
/// installs the standard menu bar on the main frame when it has none, classifies
/// the front window, refreshes the Window menu and sets every item's state from
/// the enabling. Clears the menu-bar refresh bit of the pending work and, when
/// the menu-set bit is set, clears it too.
void RefreshMenuBar(Quarn::OVWindowModel* window, int option);
/// The Records menu's finds submenu.
constexpr int kFindsMenuId = 199;
/// Edit > Find/Replace.
constexpr int kFindReplaceMenuId = 198;
/// Records > Sort by Field: the field being edited, ascending or descending.
constexpr int kSortByFieldMenuId = 197;
/// The finds submenu of the menu bar loses its items and is filled with the
/// window's saved and recent finds.
void RebuildFindsMenu(Quarn::OVWindowModel* window);
/// The Scripts menu of the menu bar lists the window's file's scripts; without
/// a window it is empty.
void RebuildScriptsMenu(Quarn::OVWindowModel* window);
/// The standard menu bar from the menu templates of the resource module in
/// force (File, Edit, View, Insert, Format, Layouts, Records, Scripts, Window
/// and Help), each item with its command's shortcut and the Format menu's sizes
/// and colours; none, with the reason in `problem`, when a template is missing
/// or damaged.
std::unique_ptr<XMenuBar> BuildStandardMenuBar(std::string* problem);
/// One menu of the standard bar as the program builds it, under the title the
/// bar gives it; none when the resource module has no such menu.
std::unique_ptr<XMenu> BuildStandardMenu(int menuId);
/// Whether the resource module holds every menu template the program builds
/// menus from, whole; `problem` says which one fails and why.
bool CheckMenuTemplates(const Quarn::ResourceModule& module, std::string& problem);
/// Whether the menu set in force offers the command; the standard menus offer
/// every command but the custom items' numbers.
bool IsCommandInMenuSet(uint32_t command);
/// Reads the font-size menu's point sizes and prepares the standard menu layout.
void PrepareMenuBarUtilities();
/// Exit processing: the custom menu bar and the main frame's menu bar go.
void ReleaseCustomMenuBar();
void ReleaseToolbarFaceImages();
