#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// The program's colour palette of 120 entries, as the colour menus offer
/// them: no colour, eleven greys from white to black, then nine rows of
/// twelve hues (red, orange, yellow, ... every 30 degrees) from light to dark.
/// Colours are Windows COLORREF values, 0x00BBGGRR; no colour is kNoColorRef.
class XColorPalette {
public:
    static constexpr int kColorCount = 120;
    static constexpr uint32_t kNoColorRef = 0xFF000000;

    /// The colour of a palette index; kNoColorRef for index 0 and outside the palette.
    static uint32_t CmdIndexToColorRef(int index);
    /// The index of a colour of the palette; -1 for a colour it does not hold.
    static int ColorRefToCmdIndex(uint32_t colorRef);
    /// The title of a colour's menu item: "#RRGGBB", or "None".
    static Quarn::unistring ColorTitle(uint32_t colorRef);
};
