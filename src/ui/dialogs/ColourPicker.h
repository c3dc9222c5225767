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
#include <memory>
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

/// What a colour button hears from the palette it opened, and what it tells
/// the windows that watch it.
class ColorPalettePopupWindowDelegate {
public:
    /// The notification code of the WM_COMMAND a colour button posts its
    /// owner when its colour was changed in the palette.
    static constexpr UINT kColorChangedCode = 0xC3D5;
    /// What the button tells the window set as its notify target: the palette
    /// opening (sent: the button's id, its window), the tracking state
    /// changing (posted: 1 for the state flag, 0x10000 for the extra one; its
    /// window) and the palette closing (posted: its id, its window).
    static constexpr UINT kPaletteOpeningMessage = WM_USER + 601;
    static constexpr UINT kPaletteStateMessage = WM_USER + 602;
    static constexpr UINT kPaletteClosedMessage = WM_USER + 603;

    virtual ~ColorPalettePopupWindowDelegate() = default;
    virtual void OnColorChanged(const Quarn::OVStyle::Color& color) = 0;
    virtual void SetTrackingFlag(bool tracking) = 0;
    virtual void NotifyColorChanged() = 0;
    virtual void OnPaletteOpening() = 0;
    virtual void NotifyState(bool flag, bool extra) = 0;
    virtual void OnPaletteClosed() = 0;
    virtual bool GetStateFlag() const = 0;
    virtual bool GetButtonFlag() const = 0;
    virtual void SetButtonFlag(bool flag) = 0;
};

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

    /// The palette's model reports each colour set to the button that opened
    /// it; the button outlives the palette or closes it first.
    void SetDelegate(ColorPalettePopupWindowDelegate* delegate) { mDelegate = delegate; }
    ColorPalettePopupWindowDelegate* GetDelegate() const { return mDelegate; }
    /// The layout whose theme swatches show, asked each time they are read
    /// (the window behind it may change layouts while the palette is up).
    void SetLayoutSource(std::function<Quarn::OVLayout*()> source) { mLayoutSource = std::move(source); }

    /// The button's window that opened the palette, its rectangle on the
    /// screen, and its picker options.
    void SetOwner(HWND owner, const RECT& anchor, int32_t options) {
        mOwner = owner;
        mAnchor = anchor;
        mOptions = options;
    }
    HWND GetOwnerWindow() const { return mOwner; }
    RECT GetAnchorRect() const { return mAnchor; }
    int32_t GetOptions() const { return mOptions; }
    /// Gives the keyboard to the button.
    void FocusOwner() const;
    /// The delegate's button flag (false without one); setting it tells the
    /// button's owner as a colour change does.
    bool GetButtonFlag() const { return mDelegate && mDelegate->GetButtonFlag(); }
    void SetButtonFlag(bool flag);
    /// Tells the delegate whether a colour is being tracked, and its notify target of its state.
    void SetTracking(bool tracking);
    /// Closes the palette this model is shown in.
    static void ClosePalette();

    uint32_t GetColor() const { return mColor; }
    /// Takes the colour, and tells the delegate of it.
    void SetColor(uint32_t argb);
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
    Quarn::OVLayout* Layout() const { return mLayoutSource ? mLayoutSource() : mLayout; }

    Quarn::OVLayout* mLayout;
    uint32_t mColor;
    std::function<void()> mBeforeThemeChange;
    std::function<Quarn::OVLayout*()> mLayoutSource;
    ColorPalettePopupWindowDelegate* mDelegate{nullptr};
    HWND mOwner{nullptr};
    RECT mAnchor{};
    int32_t mOptions{0};
};

/// The picker's items as the dialog and the palette both show them: the
/// drop-down's rows (the palette's 120 cells, the theme's 36, then the recent
/// colours) and the swatches drawn by section, the chosen one framed.
class ColourPickerItems {
public:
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
    static constexpr int32_t kFirstThemeRow = 120;
    static constexpr int32_t kFirstRecentRow = kFirstThemeRow + kThemeSwatchCells;

    ColourPickerItems() = default;
    ColourPickerItems(const ColourPickerItems&) = delete;
    ColourPickerItems& operator=(const ColourPickerItems&) = delete;
    ~ColourPickerItems();

    /// Fills the drop-down and the titles, and shows the model's colour.
    void Fill(CDialog& dialog, const ColorPickerModel& model);
    /// The ARGB of a drop-down row; 0 for a row that names no colour.
    uint32_t RowColor(const ColorPickerModel& model, int32_t row) const;
    /// Whether picking the row chooses a colour (a theme cell without a swatch does not).
    bool NamesColor(const ColorPickerModel& model, int32_t row) const {
        return row == 0 || RowColor(model, row) != 0;
    }
    /// Shows the model's colour as text and framed among the swatches.
    void ShowChosen(CDialog& dialog, const ColorPickerModel& model);
    /// The drop-down row of the swatch at a point of a section's picture
    /// (0 the palette's top rows .. 4 the theme's); -1 between swatches or
    /// where none is drawn.
    int32_t RowAt(int section, int x, int y) const;

private:
    void DrawSections(CDialog& dialog, const ColorPickerModel& model);

    std::vector<uint32_t> mRecent;
    std::vector<HBITMAP> mPictures;
    // The sections' pictures, each taking clicks on its swatches.
    std::vector<std::unique_ptr<CWnd>> mSections;
};

/// The picker as a dialog: the swatches in pictures by section, a drop-down
/// naming every cell (palette, theme, recent) to pick one, and Other Colour
/// for the system's colour dialog. OK answers the colour chosen.
class CColourPickerDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5520;
    enum : int {
        kPaletteTitleItem = ColourPickerItems::kPaletteTitleItem,
        kThemeTitleItem = ColourPickerItems::kThemeTitleItem,
        kPaletteTopItem = ColourPickerItems::kPaletteTopItem,
        kPaletteMiddleItem = ColourPickerItems::kPaletteMiddleItem,
        kPaletteLowItem = ColourPickerItems::kPaletteLowItem,
        kPaletteLastItem = ColourPickerItems::kPaletteLastItem,
        kThemeItem = ColourPickerItems::kThemeItem,
        kSwatchItem = ColourPickerItems::kSwatchItem,
        kChosenItem = ColourPickerItems::kChosenItem,
        kOtherItem = ColourPickerItems::kOtherItem,
    };
    /// The drop-down's rows: the palette, then the theme's cells, then the recent colours.
    static constexpr int32_t kFirstThemeRow = ColourPickerItems::kFirstThemeRow;
    static constexpr int32_t kFirstRecentRow = ColourPickerItems::kFirstRecentRow;

    explicit CColourPickerDlog(ColorPickerModel& model, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    /// The ARGB of a drop-down row; 0 for a row that names no colour.
    uint32_t RowColor(int32_t row) const { return mItems.RowColor(mModel, row); }

private:
    ColorPickerModel& mModel;
    ColourPickerItems mItems;
};

/// The button of a colour setting in a dialog: a push button with a drop
/// arrow whose face shows the setting's colour, from 3 pixels in to 15 before
/// its right edge (room for the arrow) and 3 above its bottom; a colour that is
/// not opaque shows as a white square crossed by a red line, framed in black.
/// Its dialog opens the picker when it is clicked and gives it the colour chosen.
class FWXColorPalette : public CWnd, public IDrawnControl, public ColorPalettePopupWindowDelegate {
public:
    /// The picker options a button starts with.
    static constexpr int32_t kDefaultPickerOptions = 55;

    ~FWXColorPalette() override;

    /// Shows the colour (drawn again only when it changes).
    void SetButtonColor(const Quarn::OVStyle::Color& color);
    const Quarn::OVStyle::Color& GetButtonColor() const { return mColor; }

    /// From now on a click opens the colour palette on the button's colour,
    /// showing the swatches of the layout `layoutSource` answers; each colour
    /// picked there becomes the button's and its owner hears of it
    /// (kColorChangedCode). `beforeThemeChange` takes the undo step of a
    /// change of the theme's swatches; it may be empty. Without this, the
    /// button's dialog decides what a click does.
    void OpenPaletteOnClick(std::function<Quarn::OVLayout*()> layoutSource, std::function<void()> beforeThemeChange);
    /// Opens the palette for the button, or brings forward the one that is open.
    void OpenPalette();
    /// The window told of the palette's opening, state and closing; none by default.
    void SetNotifyTarget(HWND target) { mNotifyTarget = target; }
    void SetPickerOption4(bool on) { mPickerOptions = on ? (mPickerOptions | 4) : (mPickerOptions & ~4); }
    void SetPickerOptions(int32_t options) { mPickerOptions = options; }
    int32_t GetPickerOptions() const { return mPickerOptions; }

    void OnColorChanged(const Quarn::OVStyle::Color& color) override;
    void SetTrackingFlag(bool tracking) override { mTracking = tracking; }
    void NotifyColorChanged() override;
    void OnPaletteOpening() override;
    void NotifyState(bool flag, bool extra) override;
    void OnPaletteClosed() override;
    bool GetStateFlag() const override { return mStateFlag; }
    bool GetButtonFlag() const override { return mButtonFlag; }
    void SetButtonFlag(bool flag) override { mButtonFlag = flag; }

    /// The colour as the button's picture: a swatch of it, or for a colour
    /// that is not opaque the white square crossed in red and framed in black.
    static constexpr int kSwatchWidth = 24, kSwatchHeight = 14;
    static std::vector<uint32_t> SwatchPixels(const Quarn::OVStyle::Color& color);

    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Quarn::OVStyle::Color mColor{Quarn::OVStyle::kNoColor};
    ButtonBitmaps mBitmaps; // the colour as a picture, for a face drawn elsewhere
    bool mPressed{false};
    bool mStateFlag{false};
    bool mTracking{false};
    bool mButtonFlag{false};
    HWND mNotifyTarget{nullptr};
    int32_t mPickerOptions{kDefaultPickerOptions};
    bool mOpensPalette{false};
    std::function<Quarn::OVLayout*()> mLayoutSource;
    std::function<void()> mBeforeThemeChange;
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
