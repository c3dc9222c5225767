#pragma once

// The colour picker: the 120 swatches, three rows of the layout theme's own
// swatches, the colours chosen last, and the system's colour dialog for any
// other colour. Colours pass through it as 32-bit ARGB (alpha in the top
// byte, then red, green, blue; each channel times 255, truncated).

#include "ovengine/OVStyle.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/DialogControls.h"
#include "win/WinGdi.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Quarn {
class OVLayout;
}

uint32_t StyleColorToARGB(const Quarn::OVStyle::Color& color);
/// The colour of four ARGB bytes, each divided by 255.
Quarn::OVStyle::Color ARGBToStyleColor(uint32_t argb);

/// The theme grid has three rows of the layout's twelve swatches: cell n
/// (0-35) shows swatch n mod 12 + 1 (metadata "swatch1" to "swatch12", a CSS
/// colour "#rrggbb", "-" for none) darkened by 0.16 in row 0, as stored in
/// row 1 and lightened by 0.16 in row 2.
inline constexpr int32_t kThemeSwatchRows = 3;
inline constexpr int32_t kThemeSwatchCells = 36;
/// The cell's colour, opaque; no colour for a swatch not set or not a colour.
Quarn::OVStyle::Color GetThemeSwatchColor(int32_t cell, const Quarn::OVLayout& layout);
/// The first cell showing the colour (swatch by swatch: as stored, darkened,
/// lightened; channels compared in hundredths), -1 for none.
int32_t FindThemeSwatchIndex(const Quarn::OVStyle::Color& color, const Quarn::OVLayout& layout);
/// Stores swatch index + 1 (index 0-11): "#rrggbb" of the colour, "-" for ARGB 0.
void SetThemeSwatch(Quarn::OVLayout& layout, int32_t index, uint32_t argb);

/// What the picker works on: the colour being chosen, the front layout's theme
/// swatches, and one undo step before each change of them.
class ColorPickerModel {
public:
    static constexpr int32_t kColumns = 12;
    static constexpr int32_t kPaletteRows = 10;
    /// At most this many colours are remembered, the latest first.
    static constexpr size_t kRecentCount = 12;

    /// `beforeThemeChange` takes the layout's undo snapshot; it may be empty.
    /// No colour (or a colour of alpha 0) starts as the transparent swatch.
    ColorPickerModel(Quarn::OVLayout* layout, const Quarn::OVStyle::Color& color,
                     std::function<void()> beforeThemeChange = {});

    uint32_t GetColor() const { return mColor; }
    void SetColor(uint32_t argb) { mColor = argb; }
    uint32_t GetPaletteColor(int32_t row, int32_t column) const;
    /// ARGB 0 where the theme has no swatch, and without a layout.
    uint32_t GetThemeColor(int32_t row, int32_t column) const;
    /// Swatch index (0-11) takes the colour, as one undo step.
    void SetThemeColor(int32_t index, uint32_t argb);
    /// Moves swatch `from` to `to` (0-11), the ones between shifting by one
    /// towards `from`, as one undo step; false for an index outside 0-11.
    bool MoveThemeColor(int32_t from, int32_t to);
    /// The system's colour dialog on the current colour; on OK the colour
    /// becomes the chosen one, opaque. True on OK.
    bool ShowSystemColorDialog(CWnd* owner);
    /// Group 329's title of section 0-9.
    static Quarn::unistring GetSectionTitle(int32_t index);

    /// The colours confirmed in the picker, latest first, no two alike.
    static const std::vector<uint32_t>& GetRecentColors();
    static void RememberColor(uint32_t argb);

private:
    Quarn::OVLayout* mLayout;
    uint32_t mColor;
    std::function<void()> mBeforeThemeChange;
};

/// The picker as a dialog: the swatches in pictures by section, a drop-down
/// naming every cell (palette, theme, recent) to pick one, and Other Colour
/// for the system's colour dialog. OK answers the colour chosen.
class CColourPickerDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5520;
    enum : int {
        kPaletteTitleItem = 97,
        kThemeTitleItem = 98,
        kPaletteTopItem = 100,    // palette rows 0-2
        kPaletteMiddleItem = 101, // rows 3-5
        kPaletteLowItem = 102,    // rows 6-8
        kPaletteLastItem = 103,   // row 9 and the recent colours
        kThemeItem = 104,         // the theme's three rows
        kSwatchItem = 106,        // the drop-down of the cells
        kChosenItem = 107,        // the chosen colour's text
        kOtherItem = 108,         // Other Colour...
    };
    /// The drop-down's rows: the palette, then the theme's cells, then the recent colours.
    static constexpr int32_t kFirstThemeRow = 120;
    static constexpr int32_t kFirstRecentRow = kFirstThemeRow + kThemeSwatchCells;

    explicit CColourPickerDlog(ColorPickerModel& model, CWnd* parent = nullptr);
    ~CColourPickerDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    /// The ARGB of a drop-down row; 0 for a row that names no colour.
    uint32_t RowColor(int32_t row) const;

private:
    void ShowChosen();
    void DrawSections();

    ColorPickerModel& mModel;
    std::vector<uint32_t> mRecent;
    std::vector<HBITMAP> mPictures;
};

/// The button of a colour setting in a dialog: a push button with a drop
/// arrow whose face shows the setting's colour, from 3 pixels in to 15 before
/// its right edge (room for the arrow) and 3 above its bottom; a colour that is
/// not opaque shows as a white square crossed by a red line, framed in black.
/// Its dialog opens the picker when it is clicked and gives it the colour chosen.
class FWXColorPalette : public CWnd, public IDrawnControl {
public:
    ~FWXColorPalette() override;

    /// Shows the colour (drawn again only when it changes).
    void SetButtonColor(const Quarn::OVStyle::Color& color);
    const Quarn::OVStyle::Color& GetButtonColor() const { return mColor; }

    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Quarn::OVStyle::Color mColor{Quarn::OVStyle::kNoColor};
    bool mPressed{false};
};

/// Makes the dialog's item a FWXColorPalette (unless it is one); none when it is missing.
FWXColorPalette* AttachColorPalette(XWndView& view, int item);
/// The colour's exchange with the dialog's palette button: saving copies the
/// button's colour into `color`, loading shows `color` on the button.
void DDX_ColorPalette(CDataExchange* pDX, int item, Quarn::OVStyle::Color& color);

/// Runs the picker on the colour; true, and the colour (opaque or, for the
/// first swatch, transparent white), on OK. The colour is remembered among
/// the recent ones.
bool RunColourPicker(Quarn::OVStyle::Color& color, Quarn::OVLayout* layout, std::function<void()> beforeThemeChange,
                     CWnd* parent = nullptr);
