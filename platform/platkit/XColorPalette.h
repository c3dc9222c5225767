#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// How colour menus name and mark colours. Colours are Windows COLORREF
/// values, 0x00BBGGRR; no colour is kNoColorRef. The swatches themselves are
/// the program's own constants.
class XColorPalette {
public:
    static constexpr uint32_t kNoColorRef = 0xFF000000;

    /// The title of a colour's menu item: "#RRGGBB", or "None".
    static Quarn::unistring ColorTitle(uint32_t colorRef);
};
