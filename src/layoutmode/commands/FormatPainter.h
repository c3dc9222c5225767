#pragma once

namespace Quarn {
class OVWindowModel;
}

/// The layout format painter, the tool that carries the selection's attributes
/// to what is clicked next; the application object holds one for all windows.
class CFormatPainter {
public:
    CFormatPainter() = default;
    /// The window's tool is the painter from now on.
    void Arm(Quarn::OVWindowModel* window, bool sticky) {
        mWindow = window;
        mSticky = sticky;
        mArmed = true;
    }
    void Disarm() {
        mWindow = nullptr;
        mArmed = false;
    }
    bool IsArmed() const { return mArmed; }
    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    bool IsSticky() const { return mSticky; }

private:
    Quarn::OVWindowModel* mWindow{nullptr};
    bool mSticky{false};
    bool mArmed{false};
};

/// Forgets the current modeless dialog and places the layout-mode palettes 230
/// units left of the main frame's right edge and 170 above its bottom edge.
void PlacePalettesDefault();
struct PalettePlace {
    int x;
    int y;
};
PalettePlace GetDefaultPalettePlace();
