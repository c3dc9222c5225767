#pragma once

// The toolkit's button: a dialog's button item taken over so that a theme
// draws it. The button keeps what its theme draws from (hot while the
// pointer is over it, pressed while a press on it lasts, its icon, its
// caption colour); the theme decides how it looks. A button without a theme
// draws the toolkit's plain face.

#include "win/AfxWnd.h"
#include "win/WinGdi.h"
#include "win/WinUserExtras.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDialog;
class CXTButton;
class CXTPImageManagerIcon;
class IGraphics;

/// What a theme is given to draw: the item's place and its ODS_* state.
struct XTDrawItem {
    RECT rcItem{};
    UINT itemState{0};
};

/// A colour of the toolkit's paint manager: its default, or a value set in its place.
class CXTPPaintManagerColor {
public:
    explicit CXTPPaintManagerColor(COLORREF standard = 0) : mStandard(standard) {}
    void SetCustomValue(COLORREF value) {
        mCustom = value;
        mHasCustom = true;
    }
    void SetDefaultValue() { mHasCustom = false; }
    bool IsCustomValue() const { return mHasCustom; }
    COLORREF GetColor() const { return mHasCustom ? mCustom : mStandard; }

private:
    COLORREF mStandard;
    COLORREF mCustom{0};
    bool mHasCustom{false};
};

/// How a button is drawn. The toolkit's order of drawing: the face (DrawItem),
/// within it the icon (DrawButtonIcon) and the caption (DrawButtonText).
class CXTButtonTheme {
public:
    CXTButtonTheme() = default;
    virtual ~CXTButtonTheme() = default;
    CXTButtonTheme(const CXTButtonTheme&) = delete;
    CXTButtonTheme& operator=(const CXTButtonTheme&) = delete;

    /// Without item data nothing is drawn.
    virtual void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button);
    virtual void DrawButtonText(IGraphics& g, const XTDrawItem& item, const RECT& rect, CXTButton& button);
    virtual void DrawButtonIcon(IGraphics& g, const XTDrawItem& item, CXTButton& button);
    /// Whether the button shows lit: the pointer is over it.
    virtual bool CanHilite(const CXTButton& button) const;
    /// Where the icon's top-left corner goes in the item.
    virtual POINT CalculateImagePosition(const XTDrawItem& item, const CXTButton& button) const;
    /// The caption's colour in that state: greyed while disabled, else the button's.
    virtual COLORREF GetTextColor(const XTDrawItem& item, const CXTButton& button) const;
    /// A dotted frame 3 pixels in, for a button with the keyboard.
    void DrawFocusRect(IGraphics& g, const RECT& item) const;

    /// The caption moves a pixel right and down while pressed.
    bool m_bOffsetHiliteText{true};
    /// The colour of the button's edges: a custom value replaces the standard grey.
    CXTPPaintManagerColor m_crBorderHilite{0xA0A0A0};
};

/// The button. Its window stays the dialog's item (its clicks, checks and
/// notifications are the item's own); the object only adds what drawing needs.
class CXTButton : public CWnd {
public:
    /// Style bits of the toolkit button.
    static constexpr uint32_t kStyleFocusRect = 0x10;
    /// The caption's alignment bits (the window system's BS_CENTER).
    static constexpr uint32_t kAlignCentre = 0x300;

    CXTButton();
    ~CXTButton() override;

    /// Takes over the dialog's item; false when the item is missing.
    bool SubclassDlgItem(int id, CDialog& parent);

    /// The theme host: the button owns its theme; none draws the plain face.
    void SetTheme(std::unique_ptr<CXTButtonTheme> theme);
    CXTButtonTheme* GetTheme() const { return mTheme.get(); }

    /// The button's icon, held with one reference of its own (the caller keeps its own).
    void SetIcon(SIZE size, CXTPImageManagerIcon* icon, bool redraw = true);
    CXTPImageManagerIcon* GetIcon() const { return mIcon; }
    SIZE GetIconSize() const { return mIconSize; }

    void SetColorText(COLORREF colour) { mTextColour = colour; }
    COLORREF GetColorText() const { return mTextColour; }
    uint32_t GetXButtonStyle() const { return mStyle; }
    void SetXButtonStyle(uint32_t style) { mStyle = style; }
    /// Where the caption and the image start; a caption position of (-1, -1) is none.
    void SetTextAndImagePos(POINT image, POINT text);
    bool HasTextPos() const { return mTextPos.x >= 0; }
    POINT GetTextPos() const { return mTextPos; }

    bool IsHot() const { return mHot; }
    bool IsPushed() const { return mPushed; }
    bool IsChecked() const;
    /// The item's state as the theme reads it.
    XTDrawItem MakeDrawItem(const RECT& place) const;
    /// Draws the button into its place in a picture.
    void Draw(IGraphics& g, const RECT& place);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CXTButtonTheme> mTheme;
    CXTPImageManagerIcon* mIcon{nullptr};
    SIZE mIconSize{0, 0};
    COLORREF mTextColour{0};
    uint32_t mStyle{0};
    POINT mImagePos{-1, -1};
    POINT mTextPos{-1, -1};
    bool mHot{false};
    bool mPushed{false};
};

/// The width and height of a caption at the toolkit's font size, and the
/// caption drawn: on one line, cut short with an ellipsis when it is wider
/// than its rectangle; with mnemonics an ampersand underlines the next letter
/// (two show one), without them it shows as it is.
struct XTCaptionFormat {
    bool centred{false};
    bool mnemonics{false};
    /// Off: a caption too wide is cut at its rectangle's edge instead.
    bool ellipsis{true};
};
constexpr double kXTCaptionSize = 11;
double MeasureXTCaption(std::u16string_view text);
/// The caption as shown in `width`: whole, or cut with "…"; the mnemonic's
/// index in what is shown (-1 for none).
std::u16string FitXTCaption(const std::u16string& caption, double width, bool mnemonics, int* mnemonicIndex);
void DrawXTCaption(IGraphics& g, const std::u16string& caption, const RECT& rect, COLORREF colour,
                   XTCaptionFormat format);
