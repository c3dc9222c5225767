#pragma once

// The formatting bar under a document window's status area: the font and
// size of the selected text, its styles and its alignment, read from the
// window's selection props and changed through the Format menu's commands.

#include "basekit/unistring.h"
#include "commands/status/BarLayout.h"
#include "ovengine/OVStyle.h"
#include "ui/dialogs/DialogControls.h"
#include "win/AfxDialog.h"

#include <cstdint>
#include <map>
#include <memory>

class FWXColorPalette;
namespace Quarn {
class OVLayout;
}

class CStatusBarButton;
class CXTPImageManagerIcon;
class DocWindowStatusController;
class DocWindowStatusModel;
class XMenu;
class OVDocWindow;
class FormattingStatusModel;

/// Told when the selection's formatting changed.
class IFormattingStatusModelReceiver {
public:
    virtual ~IFormattingStatusModelReceiver() = default;
    virtual void TextFormatChanged(FormattingStatusModel& model) = 0;
    virtual void LineFormatChanged(FormattingStatusModel& model) = 0;
};

/// What the formatting bar shows and does: each answer is read from the
/// window's selection props when asked; styles and alignment change through
/// the commands that the Format menu runs, so that they are undone and kept
/// as the menu's are.
class FormattingStatusModel {
public:
    static constexpr uint32_t kPlainCommand = 49197;
    static constexpr uint32_t kBoldCommand = 49198;
    static constexpr uint32_t kItalicCommand = 49199;
    static constexpr uint32_t kUnderlineCommand = 49200;
    static constexpr uint32_t kHighlightCommand = 49327;
    /// Left, centre, right and full alignment: 1 to 4.
    static constexpr uint32_t kFirstAlignCommand = 49212;

    explicit FormattingStatusModel(OVDocWindow& window) : mWindow(window) {}

    /// One receiver at a time: false while another is attached, or for one
    /// that is not the attached one.
    bool SetReceiver(IFormattingStatusModelReceiver* receiver);
    bool RemoveReceiver(IFormattingStatusModelReceiver* receiver);

    bool IsFontEnabled() const;
    /// The font of the selected text; empty when the selection mixes fonts
    /// or names none (0xFFFF).
    Quarn::unistring GetFontName() const;
    /// The size with its unit; empty when mixed or flagged unknown (bit 0x8000).
    Quarn::unistring GetFontSizeText() const;
    bool IsPlain() const { return IsStyle(kPlainCommand); }
    bool IsBold() const { return IsStyle(kBoldCommand); }
    bool IsItalic() const { return IsStyle(kItalicCommand); }
    bool IsUnderline() const { return IsStyle(kUnderlineCommand); }
    bool IsHighlight() const { return IsStyle(kHighlightCommand); }
    /// Whether the selection has the style in part of it only.
    bool IsStyleMixed(uint32_t command) const;
    void TogglePlain() { Execute(kPlainCommand); }
    void ToggleBold() { Execute(kBoldCommand); }
    void ToggleItalic() { Execute(kItalicCommand); }
    void ToggleUnderline() { Execute(kUnderlineCommand); }
    void ToggleHighlight() { Execute(kHighlightCommand); }
    /// The selection's text or fill colour: whether it may be changed, what it
    /// is (no colour when mixed or none), and setting it as the Format
    /// menu's colours do. A text colour that is not opaque changes nothing:
    /// text has no "no colour".
    bool IsTextColorEnabled() const;
    bool IsFillColorEnabled() const;
    Quarn::OVStyle::Color GetTextColor() const;
    Quarn::OVStyle::Color GetFillColor() const;
    void SetTextColor(const Quarn::OVStyle::Color& color);
    void SetFillColor(const Quarn::OVStyle::Color& color);
    /// The window's layout, whose theme swatches the colour palette shows, and
    /// the undo step a change of those swatches takes.
    Quarn::OVLayout* GetLayout() const;
    void PushThemeSnapshot();

    /// 1 left, 2 centre, 3 right, 4 full; 0 when mixed or none.
    int32_t GetAlignment() const;
    /// Runs the alignment's command; any other value does nothing.
    void SetAlignment(int32_t alignment);
    /// The line controls work in layout mode, on selected objects that draw
    /// lines, in a layout that may change.
    bool IsLineFormatEditable() const;
    /// A line thickness as the bar names it: whole points from 1 to 12 with
    /// the unit, "Hairline" below 1, "Thick" above 12, "None" for 0 or less.
    static Quarn::unistring GetLineThicknessText(double thickness);
    /// The selection's line: its thickness in points, colour and style (0 none,
    /// 1 solid, 2 dashed, 3 dotted, 4-6 the raised looks). The texts are empty
    /// and the colour none where the selected objects differ, the style -1.
    double GetLineThickness() const;
    Quarn::unistring GetLineThicknessText() const;
    Quarn::OVStyle::Color GetLineColor() const;
    int32_t GetLineStyle() const;
    Quarn::unistring GetLineStyleText() const;
    /// The name of a line style; empty for a value that names none.
    static Quarn::unistring GetLineStyleText(int32_t style);
    /// Each change is one step to undo; a colour without opacity takes the line away.
    void SetLineThickness(double thickness);
    void SetLineColor(const Quarn::OVStyle::Color& color);
    void SetLineStyle(int32_t style);

    void NotifyTextFormatChanged();
    void NotifyLineFormatChanged();

private:
    bool IsStyle(uint32_t command) const;
    void Execute(uint32_t command);

    OVDocWindow& mWindow;
    IFormattingStatusModelReceiver* mReceiver{nullptr};
};

/// The bar's window: labels for the font and size, a button for each style
/// and alignment, laid out from the left; the buttons run their commands and
/// show checked for the selection's formatting.
class CStatusFormattingBar : public CDialog,
                             public CBarBase,
                             public IFormattingStatusModelReceiver,
                             public IDrawnControl,
                             public IControlBackground {
public:
    static constexpr UINT kTemplate = 11082;
    static constexpr int kBaseline = 22;
    /// The font and size buttons: each shows the selection's own (nothing
    /// over a selection that mixes them) and drops the menu to change it.
    static constexpr int kFontButton = 200;
    static constexpr int kSizeButton = 201;
    /// The menus they drop: the faces, and the sizes.
    static constexpr int kFontMenu = 18;
    static constexpr int kSizeMenu = 20;
    static constexpr int kHighlightButton = 49327;
    /// The colour buttons: each opens the colour palette, and every colour
    /// picked there goes to the selection while the palette stays up.
    static constexpr int kTextColorButton = 102;
    static constexpr int kFillColorButton = 103;
    /// Layout mode's line group at the bar's right: its label, the width and
    /// style buttons, each popping up its menu of the Format menu's choices,
    /// and the line colour's button.
    static constexpr int kLineLabel = 203;
    static constexpr int kLineWidthButton = 204;
    static constexpr int kLineColorButton = 205;
    static constexpr int kLineStyleButton = 213;
    static constexpr int kLineWidthMenu = 186;
    static constexpr int kLineStyleMenu = 188;

    CStatusFormattingBar(DocWindowStatusController& controller, FormattingStatusModel& model);
    ~CStatusFormattingBar() override;

    bool CreateInFrame(CWnd& frame);
    bool HasWindow() const { return m_hWnd != nullptr; }
    /// Shows the selection's font, size, styles and alignment, and enables
    /// the buttons by the commands' state.
    void UpdateControls();
    void LayoutControls();
    /// Lays the bar out for the status model's mode when it is another than
    /// the one laid out last: the fill colour shows in layout mode only, and
    /// the colour palettes offer what the mode can set.
    void UpdateMode(const DocWindowStatusModel& model);
    int32_t GetMode() const { return mMode; }
    /// Whether the control shows in the mode (0 browse, 1 find, 2 layout, 3 preview).
    static bool IsShownInMode(int id, int32_t mode);
    /// The control's width: `width` for one the template gave no width of its
    /// own (made without a size), else the width it has.
    void SetDefaultWidth(int id, int32_t width);
    int32_t WidthOf(int id) const;
    /// The menu the font or size button drops, made afresh, its items
    /// enabled and marked for the selection as the Format menu's are, its
    /// first marked item preselected; none for another button.
    std::unique_ptr<XMenu> BuildMenu(int button) const;

    void TextFormatChanged(FormattingStatusModel&) override { UpdateControls(); }
    void LineFormatChanged(FormattingStatusModel&) override { UpdateLineControls(); }
    /// Shows the selection's line in the line group, enabled while it can change.
    void UpdateLineControls();

    BOOL OnInitDialog() override;
    /// Enter and Escape leave the bar as it is.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// The colour button of the item (kTextColorButton, kFillColorButton); none before the bar is made.
    FWXColorPalette* GetColorButton(int id) const;
    /// The bar's face: image 6144 stretched over the bar.
    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    /// Its controls stand on the bar's face, their texts black.
    IImage::Ptr GetControlBackground(HWND child) const override;
    COLORREF GetControlTextColor(HWND) const override { return 0; }
    /// The themed button of a control; none for one drawn plain.
    CStatusBarButton* GetButton(int id) const;

private:
    void OnControl(int id);
    /// Drops the button's menu under it; the face or size chosen goes to the selection.
    void ShowMenu(int button);
    /// The colour palettes' options for the mode laid out.
    void SetPaletteOptions();
    void OnColorPicked(int id);
    /// The colour last picked in the palette goes to the selection.
    void ApplyPendingColor(int id);
    /// Each button's theme and icon; an image button is as wide as its icon.
    void SetupThemesAndWidths();

    /// The line group's controls, placed from the right in layout mode only.
    void SetupLineControls();
    void LayoutLineControls();
    /// Pops up the width or style menu under its button; the choice runs as the Format menu's.
    void ShowLineMenu(int button);

    std::unique_ptr<FWXColorPalette> mTextColor;
    std::unique_ptr<FWXColorPalette> mFillColor;
    std::unique_ptr<FWXColorPalette> mLineColor;
    /// Whether the last layout placed the line group (layout mode).
    bool mLineGroupPlaced{false};
    /// How long a pick waits for the next one (a timer named by the palette's item).
    static constexpr UINT kColorDelayMs = 10;
    struct PendingColor {
        Quarn::OVStyle::Color color;
        bool waiting{false};
    };
    std::map<int, PendingColor> mPendingColors;

    DocWindowStatusController& mController;
    FormattingStatusModel& mModel;
    std::map<int, int32_t> mWidths;
    bool mInitialized{false};
    /// The mode laid out last; the bar starts laid out for browse mode.
    int32_t mMode{0};
    std::map<int, std::unique_ptr<CStatusBarButton>> mButtons;
    // One reference, given back when the bar goes.
    CXTPImageManagerIcon* mFace{nullptr};
    // The face under the control that asked last.
    mutable IImage::Ptr mBrush;
};
