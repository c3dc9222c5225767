#pragma once

/// The layout format painter; the application object holds one.
class CFormatPainter {
public:
    CFormatPainter() = default;
};

/// Forgets the current modeless dialog and places the layout-mode palettes 230
/// units left of the main frame's right edge and 170 above its bottom edge.
void PlacePalettesDefault();
struct PalettePlace {
    int x;
    int y;
};
PalettePlace GetDefaultPalettePlace();
