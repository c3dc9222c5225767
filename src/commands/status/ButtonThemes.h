#pragma once

// The status bars' buttons draw themselves through themes: a background of
// three images (left end, middle, right end) under the caption, image-only
// buttons, and the drop arrow of the colour palettes. Every image comes from
// one process-wide cache, decoded once and shared by every window's bars.

#include "ui/dialogs/DialogControls.h"
#include "xtp/XTButton.h"
#include "viewkit/IImage.h"
#include "xtp/XTPImageManager.h"

#include <cstdint>
#include <map>
#include <string>

/// The cache: a normal bitmap's number to its image (none when it could not be made).
using ToolbarIconCache = std::map<UINT, CXTPImageManagerIcon*>;
/// The cache, made empty on first use.
ToolbarIconCache& GetToolbarIconCache();
/// The image of the normal bitmap with its pressed and hot bitmaps (0: none),
/// with one more reference for the caller to release. The first request for a
/// number fixes its pressed and hot images; none when it cannot be made.
CXTPImageManagerIcon* GetToolbarIcon(UINT normal, UINT pressed, UINT hot);
/// A new image of the bitmaps, or none when the normal one does not load.
CXTPImageManagerIcon* CreateToolbarIcon(UINT normal, UINT pressed, UINT hot);
/// The module's named picture (a status toolbar button's) from the cache of
/// named images, with one more reference; none when the module has none.
CXTPImageManagerIcon* GetNamedToolbarIcon(const std::string& name);
/// The caches let go of every image and empty (at the program's exit).
void ReleaseToolbarIcons();
/// The button's icon from the cache, at the image's own size; false without one.
bool SetButtonIconFromImages(CXTButton& button, UINT normal, UINT pressed);

/// Scales a length given at 96 dots per inch to the screen's horizontal resolution.
int ScaleToScreenX(int length);

/// The navigation bars' face is a pattern of one column repeated across: the
/// module's picture "OFFICE2007BLACK_TOOLBARFACEHORIZONTAL_BMP" stretched over
/// the window the bar lies in, its column at x = 0 from y = 7 down. The column
/// is made on the first call in the process, for that window's height, and
/// kept (windows resized later share it); none when the module lacks the
/// picture or the window has no room below y = 7.
const IImage* MakeToolbarFaceBrush(HWND window, HWND navigationBar);
/// The part of the face behind one control of a navigation bar: a column as
/// high as the control, taken from the face's column where the control's top
/// lies in the bar (the pattern starts at the bar's top). None without the
/// face's column.
IImage::Ptr MakeChildFaceBrush(HWND navigationBar, HWND control);
/// Fills `bounds` with a face column: each row takes the column's row at the
/// same height from `bounds`' top, repeated down when the column is shorter.
void FillWithFaceBrush(IGraphics& g, const IImage& column, const RECT& bounds);
/// The face column made, for the program's exit to let go of.
void ReleaseToolbarFaceBrush();
/// The part of the window's face (the window draws its own) that lies under
/// the control, as large as the control: what the control shows behind its
/// open corners and its text. None when the window draws no face or the
/// control has no size.
IImage::Ptr MakeParentBackgroundBrush(HWND window, HWND control);

/// The button's third check state: a layout tool that stays chosen after use
/// is drawn pressed and marked locked.
bool IsLockedState(const CXTButton& button);

/// The themes drawn of three images. The images load on the first draw.
class StyledButtonBase : public CXTButtonTheme {
public:
    ~StyledButtonBase() override;
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;
    void DrawButtonText(IGraphics& g, const XTDrawItem& item, const RECT& rect, CXTButton& button) override;
    virtual void EnsureImages();
    /// An ampersand in the caption underlines the next letter (else it shows).
    void SetMnemonics(bool on) { mMnemonics = on; }
    bool HasMnemonics() const { return mMnemonics; }
    bool AreImagesLoaded() const { return mImagesLoaded; }
    /// The images drawn now: left, middle, right.
    CXTPImageManagerIcon* GetCurrentImage(int part) const { return mCurrent[part]; }

protected:
    virtual void LoadImages() = 0;
    /// Loads the slot's image unless it holds one; the theme keeps the reference.
    static void LoadSlot(CXTPImageManagerIcon*& slot, UINT normal, UINT pressed);
    static void ReleaseSlot(CXTPImageManagerIcon*& slot);

    CXTPImageManagerIcon* mCurrent[3]{};
    bool mImagesLoaded{false};
    bool mMnemonics{false};
};

class FormatBarStyledButtonTheme : public StyledButtonBase {
public:
    ~FormatBarStyledButtonTheme() override;

protected:
    void LoadImages() override;
    CXTPImageManagerIcon* mSet[3]{};
};

/// Its right end shows a drop arrow.
class FormatBarStyledMenuButtonTheme : public FormatBarStyledButtonTheme {
protected:
    void LoadImages() override;
};

/// A layout bar theme follows the bar's mode: a set of images for browse and
/// preview, one for find, one for layout mode, where captions are white.
class LayoutBarStyledButtonTheme : public StyledButtonBase {
public:
    static constexpr COLORREF kLayoutEdge = 0xD4D4D4;
    /// `mode` is the bar's own, read at every draw.
    explicit LayoutBarStyledButtonTheme(const int32_t* mode) : mMode(mode) {}
    ~LayoutBarStyledButtonTheme() override;
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;
    /// A greyed caption stays legible on the dark faces of layout mode.
    COLORREF GetTextColor(const XTDrawItem& item, const CXTButton& button) const override;
    /// The set a mode draws with: 2 layout, 1 find, 0 the others.
    static int SetForMode(int32_t mode) { return mode == 2 ? 2 : mode == 1 ? 1 : 0; }
    /// The mark of a locked tool's button, light on layout mode's dark face.
    static void DrawLockMark(IGraphics& g, const RECT& r, bool light);

protected:
    void LoadImages() override;
    const int32_t* mMode;
    CXTPImageManagerIcon* mSets[3][3]{};
};

class LayoutBarStyledMenuButtonTheme : public LayoutBarStyledButtonTheme {
public:
    using LayoutBarStyledButtonTheme::LayoutBarStyledButtonTheme;

protected:
    void LoadImages() override;
};

/// One set of images in every mode.
class LayoutBarDefaultButtonTheme : public LayoutBarStyledButtonTheme {
public:
    using LayoutBarStyledButtonTheme::LayoutBarStyledButtonTheme;

protected:
    void LoadImages() override;
};

class LayoutBarFieldPickerButtonTheme : public LayoutBarStyledButtonTheme {
public:
    using LayoutBarStyledButtonTheme::LayoutBarStyledButtonTheme;

protected:
    void LoadImages() override;
};

/// The halves of a two-part button, joined in find mode.
class LayoutBarLeftSegmentedButtonTheme : public LayoutBarStyledButtonTheme {
public:
    using LayoutBarStyledButtonTheme::LayoutBarStyledButtonTheme;

protected:
    void LoadImages() override;
};

class LayoutBarRightSegmentedButtonTheme : public LayoutBarStyledButtonTheme {
public:
    using LayoutBarStyledButtonTheme::LayoutBarStyledButtonTheme;

protected:
    void LoadImages() override;
};

/// The button is its icon, drawn over the whole item: pressed while pressed or
/// checked, lit while the pointer is over it, greyed while disabled.
class ImageOnlyButton : public CXTButtonTheme {
public:
    /// A mixed-state button shows its extra image for its state, and is never
    /// lit while it shows the mixed state.
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;
    bool CanHilite(const CXTButton& button) const override;
    POINT CalculateImagePosition(const XTDrawItem& item, const CXTButton& button) const override;
    virtual SIZE GetImageSize(const XTDrawItem& item, const CXTButton& button) const;
};

/// A status toolbar's button: its picture before its caption on a framed
/// face, lit warm under the pointer, sunk in while pressed or checked, its
/// picture faded and its caption grey while disabled.
class StatusToolbarButtonTheme : public CXTButtonTheme {
public:
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;
};

/// The toolkit's face with a drop arrow (image 6440) at its top-right corner.
class DropArrowButton : public CXTButtonTheme {
public:
    ~DropArrowButton() override;
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;

private:
    CXTPImageManagerIcon* mArrow{nullptr};
};

/// A status bar's button: the toolkit's button whose face a picture of the
/// window shows as its theme draws it.
class CStatusBarButton : public CXTButton, public IDrawnControl {
public:
    void DrawFace(IGraphics& g, const RECT& bounds) const override;
};

/// An image button with a third state, for a selection that mixes what the
/// button sets: it then stands indeterminate (BST_INDETERMINATE) with its
/// mixed-state flag set, shows its first extra image and is not lit under the
/// pointer. Its second extra image, when it has one, shows it checked (and
/// indeterminate, without a first one). Without extra images it is drawn as
/// any image button.
class CXTMixedStateImageButton : public CStatusBarButton {
public:
    ~CXTMixedStateImageButton() override;
    /// The images of the indeterminate and the checked state (none: the
    /// button's own icon); the button holds a reference to each.
    void SetExtraImages(CXTPImageManagerIcon* indeterminate, CXTPImageManagerIcon* checked);
    CXTPImageManagerIcon* GetIndeterminateImage() const { return mImages[0]; }
    CXTPImageManagerIcon* GetCheckedImage() const { return mImages[1]; }
    /// Checked or not; `mixed` makes it indeterminate whatever `checked` says.
    void SetCheckState(bool checked, bool mixed);
    /// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheckState() const;
    bool IsMixedState() const { return mMixed; }
    /// The hilite test: lit under the pointer, but never while mixed.
    bool CanHilite() const { return !mMixed && IsHot(); }

private:
    CXTPImageManagerIcon* mImages[2]{};
    bool mMixed{false};
};

/// A label of a bar whose face changes with the mode: black text, white on
/// the dark face of layout mode.
class CStatusBarLabel : public CWnd, public IDrawnControl {
public:
    explicit CStatusBarLabel(const int32_t* mode) : mMode(mode) {}
    ~CStatusBarLabel() override;
    bool SubclassDlgItem(int id, CDialog& parent);
    COLORREF GetTextColour() const;
    void DrawFace(IGraphics& g, const RECT& bounds) const override;

private:
    const int32_t* mMode;
};
