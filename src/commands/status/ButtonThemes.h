#pragma once

// The status bars' buttons draw themselves through themes: a background of
// three images (left end, middle, right end) under the caption, image-only
// buttons, and the drop arrow of the colour palettes. Every image comes from
// one process-wide cache, decoded once and shared by every window's bars.

#include "ui/dialogs/DialogControls.h"
#include "xtp/XTButton.h"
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
    void DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) override;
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
