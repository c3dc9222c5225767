#pragma once

#include "ovengine/OVStyle.h"

#include <cstdint>
#include <optional>

class OVDocWindow;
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
    /// Picks up the style of the window's one selected object (nothing
    /// without exactly one); with Alt held, and no style state chosen in the
    /// inspector, only the values of the state the object is shown in. While a
    /// text is edited in place, its character settings.
    void CopyFromSelection(OVDocWindow& window);
    /// Gives the window's selected objects the style picked up, as one undo
    /// step (a text edited in place takes it as PasteOnActiveText does); then,
    /// unless the tool is locked, the window's tool goes back to the pointer
    /// (to the text tool while a text is being edited).
    void PasteOnSelection(OVDocWindow& window);
    /// The text edited in place takes the character settings picked up, as
    /// one undo step, and so do the window's defaults for new text; its box
    /// and every other object keep theirs. What fails is reported.
    void PasteOnActiveText(OVDocWindow& window);
    /// The style picked up; none before the first pick.
    std::optional<Quarn::OVStyle> GetCopiedAttrs() const;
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

/// The program's one painter, which its application object holds: the program
/// installs where it is when the object is made; none without one.
CFormatPainter* GetProgramFormatPainter();
void SetFormatPainterSource(CFormatPainter* (*source)());
