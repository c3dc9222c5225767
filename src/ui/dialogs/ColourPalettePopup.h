#pragma once

// The colour palette: the picker as a window that stays up beside the
// document while the user picks colour after colour for what is selected.
// One is open at a time; a colour button opens it and hears each colour
// picked there.

#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/Palettes.h"

#include <functional>
#include <memory>

/// The palette's window (template 5521): the picker's swatches, drop-down
/// and Other Colour, without OK and Cancel; a pick is the colour at once.
/// Its close box (and Escape) closes the palette.
class ColorPickerInteropWindow : public InteropModelessWindow {
public:
    static constexpr UINT kTemplate = 5521;

    ColorPickerInteropWindow() : InteropModelessWindow(kTemplate) {}

    /// The model the window shows from now on (the palette owns it).
    void SetModel(std::unique_ptr<ColorPickerModel> model);
    ColorPickerModel* GetModel() const { return mModel.get(); }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    std::unique_ptr<ColorPickerModel> mModel;
    ColourPickerItems mItems;
    bool mInitialized{false};
};

/// The open palette as the program sees it.
class ColorPickerUI : public PaletteUIInteropWrapperWin {
public:
    ColorPickerUI() : PaletteUIInteropWrapperWin(std::make_unique<ColorPickerInteropWindow>()) {}
    ColorPickerInteropWindow* GetPickerWindow() const { return static_cast<ColorPickerInteropWindow*>(GetWindow()); }
    /// Made over the owner the first time; false when the window cannot be made.
    bool Make(HWND owner);
    /// Whether a person sees it on the desktop (else the scripted user answers it).
    bool IsOnDesktop() const { return GetWindow() && GetWindow()->HasDesktopFace(); }
};

/// What the palette opens with: the button it reports to, the picker options,
/// the colour it starts from, the button's window (the palette's owner is the
/// top-level window it lies in) and its rectangle on the screen, and the
/// layout whose theme swatches show with the undo step of a change to them.
struct ColorPaletteRequest {
    ColorPalettePopupWindowDelegate* delegate{nullptr};
    int32_t options{FWXColorPalette::kDefaultPickerOptions};
    Quarn::OVStyle::Color color{Quarn::OVStyle::kNoColor};
    HWND owner{nullptr};
    RECT anchor{};
    std::function<Quarn::OVLayout*()> layoutSource;
    std::function<void()> beforeThemeChange;
};

/// The open palette, made (and the delegate told it opens) only when none is
/// open; an open one is answered as it is, still reporting to the button that
/// opened it. None when the window cannot be made.
ColorPickerUI* OpenColorPalettePopup(const ColorPaletteRequest& request);
/// Puts the open palette away and forgets its model; its button hears nothing more from it.
void CloseColorPalettePopup();
/// The palette while it is open; none otherwise.
ColorPickerUI* GetOpenColorPalette();
/// Closes the palette when it reports to this button (a button that goes first).
void CloseColorPaletteOf(const ColorPalettePopupWindowDelegate* delegate);
/// Ends the palette's window (the program is going).
void RemoveColorPalettePopup();
