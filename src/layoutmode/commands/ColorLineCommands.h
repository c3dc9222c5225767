#pragma once

#include "dbcore/KTKey.h"
#include "ovengine/OVStyle.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/DialogConversions.h"

#include <cstdint>

class CCmdUI;
class OVDocWindow;
namespace Quarn {
class OVLayout;
}

/// Colour menus number their items by index in the low byte: 0-119 the
/// global palette, 120-155 the cells of the layout theme's swatch grid.
constexpr int32_t kFirstThemeColorMenuIndex = 120;
constexpr int32_t kThemeColorCells = 36;
bool IsThemeColorMenuIndex(uint32_t index);
/// The fill and line blocks' last index opens the colour picker on the
/// selection's fill or line colour.
constexpr int32_t kPickColorIndex = 0xFF;
/// The colour of a colour-menu index; no colour for index 0 and for an index
/// that names none.
Quarn::OVStyle::Color PaletteIndexToColor(uint32_t index, const Quarn::OVLayout* layout);
/// The index a colour menu marks for the colour: its theme cell (from 120)
/// when the menu shows the theme grid and the theme has it, else its palette
/// index; -1 when neither holds it.
int32_t ColorToMenuIndex(const Quarn::OVStyle::Color& color, const Quarn::OVLayout* layout, bool themeGrid);
/// Whether the layout's theme has a swatch of its own, so that colour menus
/// show its grid.
bool HasThemeSwatches(const Quarn::OVLayout& layout);

/// The colour and line commands of layout mode: the fill, line and text
/// colour blocks (0xA100, 0xA200, 0xA300 with the palette index in the low
/// byte), line widths (0xA000) and patterns (0xA400). They set the selection's
/// props, which apply themselves to the selected objects.
void PerformColorLineCommand(OVDocWindow& window, uint32_t command);
/// Enables and marks an item of those blocks by the selection's props; 0.
int UpdateColorLineCommandUI(OVDocWindow& window, CCmdUI& commandUI, uint32_t command);
/// The key of the first selected object of the window's layout; kNoObjectKey when none is.
Quarn::KTSerialKey<9> GetFirstSelectedObjectKey(OVDocWindow& window);
