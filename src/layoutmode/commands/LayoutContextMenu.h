#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include "basekit/unistring.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class OVDocWindow;
class XMenu;
namespace Quarn {
class LayoutObject;
}

/// Named styles run the commands of one block: the style of index i runs
/// kFirstNamedStyleCommand + i.
constexpr uint32_t kFirstNamedStyleCommand = 0x9C00;
constexpr uint32_t kNamedStyleCommandCount = 0x100;

/// A named style the style submenu offers for the selection.
struct OfferedNamedStyle {
    uint32_t index{0};
    Quarn::unistring name;
    /// The selection uses it: its item is marked.
    bool used{false};
};
/// One item per style in command order, titled with its name (ampersands
/// shown as such), the used ones marked. A style whose command would lie
/// beyond the block is left out, so that no item runs another's command.
/// The commands marked.
std::vector<uint32_t> AppendNamedStyleItems(XMenu& submenu, std::span<const OfferedNamedStyle> styles);

/// The item of the Button Action submenu a button's action value marks: none
/// (0) Do Nothing, a value of magnitude 1 Edit Action..., any other Go to
/// Script Workspace.
uint32_t ButtonActionMark(int32_t action);
/// The command the menu of a clicked object offers as its default (bold)
/// item: the object's setup; 0 for kinds without one.
uint32_t DefaultCommandForObject(const Quarn::LayoutObject& object);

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
