#pragma once

// The program's own dialog controls: edit fields with a text limit, whole-number
// edits with a range, drop-down lists filled from a menu and image push buttons.
// Each takes over an item of a dialog window (the dialog keeps it as a control of
// its view), so what the user does to the item reaches the control.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "platkit/XEditCtl.h"
#include "viewkit/IImage.h"
#include "win/WinGdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ICalcValidatorModel;
namespace Quarn {
class DBFileUser;
class KTAbstractKey;
} // namespace Quarn

class CDialog;
class IGraphics;
class XMenu;
class XWndView;

/// A control that draws its own face, where a picture of its dialog shows it
/// in place of what the item's kind alone would show.
class IDrawnControl {
public:
    virtual ~IDrawnControl() = default;
    /// Draws the face into `bounds`, the control's place in the picture.
    virtual void DrawFace(IGraphics& g, const RECT& bounds) const = 0;
};

/// A window whose children stand on its face: what it answers a child that
/// asks how to draw behind itself (the window system's control-colour
/// question), so that labels and buttons with open corners show the face.
class IControlBackground {
public:
    virtual ~IControlBackground() = default;
    /// The window's face under the child, as large as the child; none for a plain background.
    virtual IImage::Ptr GetControlBackground(HWND child) const = 0;
    /// The colour of the child's text on that face.
    virtual COLORREF GetControlTextColor(HWND child) const = 0;
};
/// Draws what the child's parent gives as the child's background into
/// `bounds`; false (and nothing drawn) when the parent gives none.
bool DrawParentBackground(IGraphics& g, HWND child, const RECT& bounds);

/// The three-dimensional face of the program's image buttons, as RGB: what
/// their faces, frames and texts are drawn in.
struct ButtonFaceColours {
    static constexpr uint32_t kFace = 0xF0F0F0;
    static constexpr uint32_t kHighlight = 0xFFFFFF;
    static constexpr uint32_t kShadow = 0xA0A0A0;
    static constexpr uint32_t kFrame = 0x646464;
    static constexpr uint32_t kText = 0x000000;
    static constexpr uint32_t kGreyText = 0x6D6D6D;
};

/// An edit field that takes at most its text limit of UTF-16 units (0: no limit).
/// Typing or pasting beyond the limit is refused as it happens, and a text
/// beyond it (one the program put there) when the dialog's values are saved:
/// either way the user is told how many characters the field takes (3951).
/// Every typed character first passes FilterChar; a refused one beeps.
class COVEditCtl : public XEditCtl {
public:
    ~COVEditCtl() override;

    void SetTextLimit(uint32_t limit) { mTextLimit = limit; }
    uint32_t GetTextLimit() const { return mTextLimit; }
    Quarn::unistring GetText() const;
    void SetText(const Quarn::unistring& text);
    /// Selects units [start, end) of the text, both kept within it; -1 as end selects to the end.
    void SetSelection(int32_t start, int32_t end);
    int32_t GetSelectionStart() const { return mSelStart; }
    int32_t GetSelectionEnd() const { return mSelEnd; }
    /// The selection as the field's window holds it, after the user's typing.
    void GetSelection(int32_t& start, int32_t& end) const;

    /// Input-method characters outside U+0020 to U+00FF are dropped (a field
    /// whose text must stay in one byte a character).
    void SetRestrictInputMethod(bool restrict) { mRestrictInputMethod = restrict; }

    bool Validate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    /// Reports the error with ^1 set to the number, gives the field the focus
    /// and selects its text, as a refused field does.
    void Refuse(int32_t error, int64_t number, const Quarn::unistring& second = {});
    /// A character from an input method as the field takes it (full-width
    /// digits become ASCII in number fields); 0 drops it.
    virtual char16_t FoldInputMethodChar(char16_t c) const;
    /// Whether the text, with `typed` in place of the selection, is within the limit.
    bool FitsLimit(size_t typed) const;
    /// Units [start, end) of the selection as the field's window holds it.
    void GetWindowSelection(size_t& start, size_t& end) const;
    /// Whether the text holds the character outside the selection, where typing
    /// another would make two.
    bool HoldsOutsideSelection(char16_t c) const;

private:
    /// A typed character: filtered, then refused with the limit's alert when
    /// there is no room for it.
    LRESULT TypeChar(char16_t c, UINT message, WPARAM wParam, LPARAM lParam);

    uint32_t mTextLimit{0};
    bool mRestrictInputMethod{false};
    int32_t mSelStart{0};
    int32_t mSelEnd{0};
};

/// An edit field of whole numbers within a range. Its value is what it reads as
/// a whole number, kept within the range; a text that is no whole number of the
/// range is refused with 3351 ("from ^1 to ^2").
class COVWholeEditCtl : public COVEditCtl {
public:
    void SetRange(int64_t minimum, int64_t maximum);
    int64_t GetMinimum() const { return mMinimum; }
    int64_t GetMaximum() const { return mMaximum; }
    int64_t GetValue() const;
    void SetValue(int64_t value);

    /// Digits, blanks and control keys; a minus sign once, where the range
    /// has negative numbers.
    bool FilterChar(char16_t c) override;
    bool Validate() override;

protected:
    char16_t FoldInputMethodChar(char16_t c) const override;

private:
    /// False when the text is not a whole number; `value` is then untouched.
    bool ReadNumber(int64_t& value) const;

    int64_t mMinimum{INT32_MIN};
    int64_t mMaximum{INT32_MAX};
};

/// An edit field of real numbers within a range, shown with at most `precision`
/// digits after the point. A text that is no number of the range is refused
/// with 3351 ("from ^1 to ^2").
class COVRealEditCtl : public COVEditCtl {
public:
    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    void SetPrecision(int32_t digits) { mPrecision = digits < 0 ? 0 : digits; }
    /// What the text reads as, kept within the range.
    double GetValue() const;
    void SetValue(double value);
    /// The locale's decimal separator, which the field shows and reads.
    void SetDecimalSeparator(char16_t separator) { mSeparator = separator; }
    char16_t GetDecimalSeparator() const { return mSeparator; }
    /// 0 passes whatever the range (a field where 0 means "none").
    void SetZeroPasses(bool passes) { mZeroPasses = passes; }

    /// Digits, blanks and control keys; the decimal separator once, and a
    /// minus sign once where the range has negative numbers.
    bool FilterChar(char16_t c) override;
    bool Validate() override;

protected:
    char16_t FoldInputMethodChar(char16_t c) const override;

private:
    bool ReadNumber(double& value) const;

    char16_t mSeparator{u'.'};
    bool mZeroPasses{false};
    double mMinimum{0};
    double mMaximum{1e9};
    int32_t mPrecision{3};
};

/// An edit field of a calculation formula, checked against the schema of its
/// file from its table occurrence when the focus leaves it for another item of
/// the dialog and when the dialog saves its values. A faulty formula keeps the
/// focus, its faulty span selected, and the calculation error alert says why.
/// Leaving for Cancel or for an exempt item (the button that opens the full
/// calculation dialog) checks nothing.
class COVCalculationEditCtl : public COVEditCtl {
public:
    COVCalculationEditCtl();
    ~COVCalculationEditCtl() override;

    /// `kind` 2 and `nonDefaultKind` check the formula without the default
    /// kind's rules; `extraCheck` asks the engine for its further check.
    void SetCalculation(Quarn::DBFileUser* fileUser, const Quarn::KTAbstractKey& tableOccurrence, int32_t kind,
                        int exemptItem, bool nonDefaultKind, bool extraCheck, int secondExemptItem);
    const Quarn::DBError& GetLastError() const { return mLastError; }

    bool Validate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// Whether the focus going to the window spares the formula its check.
    bool IsExempt(HWND next) const;

    std::unique_ptr<ICalcValidatorModel> mModel;
    Quarn::DBError mLastError;
    int mExemptItems[2]{0, 0};
    bool mChecking{false};
};

/// Makes the item a COVCalculationEditCtl with its file, occurrence, kind,
/// exempt items and text limit; none when the item is missing.
COVCalculationEditCtl* AttachCalculationEditCtl(XWndView& view, int item, Quarn::DBFileUser* fileUser,
                                                const Quarn::KTAbstractKey& tableOccurrence, int32_t kind,
                                                int exemptItem, uint32_t textLimit, bool nonDefaultKind,
                                                bool extraCheck, int secondExemptItem);

/// Error 3951 with the limit as ^1: what a field says when no more goes in.
void ShowTextLimitAlert(uint32_t limit);

/// Makes the dialog's item a COVEditCtl (unless it is one) with the text limit;
/// none when the dialog has no such item.
COVEditCtl* AttachEditCtl(XWndView& view, int item, uint32_t textLimit);
/// Selects a range of an attached edit field's text; nothing for another item.
void SetEditCtlSelection(XWndView& view, int item, int32_t start, int32_t end);
/// Makes the item a COVRealEditCtl with its range, precision and value, its
/// whole text selected; none when the item is missing.
COVRealEditCtl* AttachRealEditCtl(XWndView& view, int item, double value, double minimum, double maximum,
                                  int32_t precision);
/// Makes the item a COVWholeEditCtl (made anew when it is another kind of
/// control) with its range, value and text limit; none when the item is missing.
COVWholeEditCtl* AttachWholeEditCtl(XWndView& view, int item, int64_t value, int64_t minimum, int64_t maximum,
                                    uint32_t textLimit);

/// A drop-down list over a menu's items or a list of the program's own;
/// items count from 1 and 0 is no selection. Separators (and, in a list, an
/// item whose text is a lone "-") and disabled items are shown but cannot be
/// chosen; the arrow keys pass over them.
class COVPopupCtl : public CWnd {
public:
    /// One item of a list the program gives.
    struct Entry {
        Quarn::unistring text;
        bool enabled{true};
        bool separator{false};
    };

    ~COVPopupCtl() override;

    /// Fills the list from the entries with the item selected. False when the
    /// control has no window.
    bool SetItems(int selectedItem, const std::vector<Entry>& entries);
    /// Adds an item at the end; an empty text shows as a no-break space, so
    /// that the row keeps its height.
    void AppendItem(const Quarn::unistring& text);
    /// Empties the list (nothing is selected then).
    void ClearItems();
    /// Enables or greys item n; false when there is no item n. A greyed item
    /// that was selected stays so until the user moves.
    bool EnableItem(int32_t item, bool enable);

    /// Fills the list from the menu (texts, enabled and checked states,
    /// separators) with the item selected; the label item, when given, is
    /// enabled with the control. False when the control has no window.
    bool SetItems(int labelItem, int selectedItem, const XMenu& menu);
    /// The same, each item drawn indented by its level (rows under a heading).
    bool SetItems(int labelItem, int selectedItem, const XMenu& menu, const std::vector<int32_t>& indents);
    /// Selects item n (0 selects nothing); an item that cannot be chosen leaves
    /// the selection as it was. False when not selected.
    bool SetSelectedItem(int32_t item);
    int32_t GetSelectedItem() const;
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }
    /// The command of item n of the menu it was filled from; 0 for none.
    uint32_t GetItemCommand(int32_t item) const;
    Quarn::unistring GetItemText(int32_t item) const;
    bool IsItemChecked(int32_t item) const;
    bool IsItemEnabled(int32_t item) const;
    bool IsItemSeparator(int32_t item) const;
    int32_t GetItemIndent(int32_t item) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// A row's height: the dialogs' font's ascent rounded up to an even
    /// number, plus 2.
    static int32_t GetRowHeight();
    /// The dropped list of `count` items: two rows more than it has, ten at
    /// most, so that a long list scrolls and a short one shows some room.
    static int32_t GetDroppedHeight(int32_t count, int32_t rowHeight);

private:
    /// Filling the list gives the field and the rows their height (once) and
    /// sizes the dropped list for the items.
    void SizeDroppedList();

    struct Item {
        uint32_t command{0};
        Quarn::unistring text;
        bool enabled{true};
        bool checked{false};
        bool separator{false};
        int32_t indent{0};
    };
    bool CanChoose(int32_t item) const;
    void AddRow(Item item);
    /// The nearest item that may be chosen from `from` in the direction
    /// (+1, -1); 0 when there is none.
    int32_t NextChoosable(int32_t from, int step) const;

    std::vector<Item> mItems;
};

/// Makes the dialog's item a COVPopupCtl (unless it is one); none when it is missing.
COVPopupCtl* AttachPopupCtl(XWndView& view, int item);

/// A push button's face: filled and framed raised, or sunk in when pushed.
void DrawPushButtonFace(IGraphics& g, const RECT& bounds, bool pushed);
/// A button's drop arrow: rows of 5, 3 and 1 pixels from 10 left of the right
/// edge and 10 up from the bottom, a pixel further right and down when pushed;
/// grey when the button is disabled.
void DrawDropArrow(IGraphics& g, const RECT& bounds, bool enabled, bool pushed);

/// A picture (straight ARGB, rows from the top) as the window system's 32-bit
/// bitmap, its pixels premultiplied: what an image button hands its window
/// as its image (BM_GETIMAGE), so that a desktop face shows the picture.
/// None for an empty picture; the caller deletes it.
HBITMAP MakeButtonBitmap(const std::vector<uint32_t>& pixels, int width, int height);

/// A button's picture as its window gives it out: made when first asked for
/// and kept until the picture changes.
class ButtonBitmaps {
public:
    ButtonBitmaps() = default;
    ButtonBitmaps(const ButtonBitmaps&) = delete;
    ButtonBitmaps& operator=(const ButtonBitmaps&) = delete;
    ~ButtonBitmaps() { Clear(); }
    /// The picture changed: the bitmaps made of it go.
    void Clear();
    /// The bitmap of the normal picture or of its greyed copy.
    HBITMAP Get(bool greyed, const std::vector<uint32_t>& pixels, int width, int height);

private:
    HBITMAP mNormal{nullptr};
    HBITMAP mGreyed{nullptr};
};

/// The program's image push button. Drawn, it stands on a raised frame (none
/// when flat), sunk in while pressed; its picture (greyed while disabled) sits
/// 5 pixels in before a text, centred without one; a menu button or a
/// drop-down one shows a drop arrow at its right, a menu button also the
/// groove before its drop-down part, sunk in while that part is pressed.
class CWXBevelButton : public CWnd, public IDrawnControl {
public:
    enum PressMode : int32_t { kPushButton = 0, kToggle = 1, kSticky = 2, kMenuButton = 3 };
    enum DrawMode : int32_t { kBevel = 0, kFlat = 1, kDropDown = 2 };

    ~CWXBevelButton() override;

    /// Takes the image (a resource of the module by its number) as the button's
    /// picture; false, and no image, when the module has none of that number.
    bool SetBitmap(uint32_t imageId, uint32_t transparentColour);
    bool HasImage() const { return !mImage.empty(); }
    uint32_t GetImageId() const { return mImageId; }
    uint32_t GetTransparentColour() const { return mTransparent; }
    /// A mode outside its range is refused (false) and the button stays as it was.
    bool SetPressMode(int32_t mode);
    bool SetDrawMode(int32_t mode);
    int32_t GetPressMode() const { return mPressMode; }
    int32_t GetDrawMode() const { return mDrawMode; }
    void SetToolTipText(const Quarn::unistring& text) { mToolTip = text; }
    const Quarn::unistring& GetToolTipText() const { return mToolTip; }
    /// Whether a toggling button stands pressed.
    bool IsPressed() const { return mPressed; }

    /// A menu button has a drop-down part, its rightmost kDropDownWidth
    /// pixels: a press there, or the Down key, is a press of that part, which
    /// the button's owner reads when it hears the click.
    static constexpr int kDropDownWidth = 18;
    bool IsDropDownPressed() const { return mDropDownPressed; }
    void setDropdownClicked(bool pressed) { mDropDownPressed = pressed; }
    /// A menu button's drop-down part stands up again.
    void ClearPressedState();

    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Redraw();

    uint32_t mImageId{0};
    uint32_t mTransparent{0};
    std::string mImage;
    ButtonBitmaps mBitmaps;
    // The picture decoded (straight ARGB, the transparent colour cleared) and
    // its greyed copy; empty when the bytes are no picture.
    std::vector<uint32_t> mPixels;
    std::vector<uint32_t> mGreyed;
    int mImageWidth{0};
    int mImageHeight{0};
    int32_t mPressMode{kPushButton};
    int32_t mDrawMode{kBevel};
    Quarn::unistring mToolTip;
    bool mPressed{false};
    bool mDropDownPressed{false};
};

/// Makes the dialog's item a CWXBevelButton (unless it is one); none when it is missing.
CWXBevelButton* AttachBevelButton(XWndView& view, int item);

/// An image button on a three-dimensional face (the add and remove buttons of
/// a list): its picture centred in the face, inset 3 pixels across and 2 down,
/// and moved a pixel right and down while the button is pressed; while it is
/// disabled the picture shows greyed halfway to white, the face's own colour
/// left as it is. A focused button has a dotted frame 2 pixels in.
class CWXTransparentButton : public CWnd, public IDrawnControl {
public:
    ~CWXTransparentButton() override;

    /// Takes the module's picture of that number; the picture it has already
    /// is not read again. False, and no picture, when the module has none of
    /// that number or it is no picture.
    bool SetBitmap(uint32_t imageId);
    uint32_t GetImageId() const { return mImageId; }
    bool HasImage() const { return !mPixels.empty(); }
    /// Enables or greys the button and has it drawn again.
    void EnableButton(bool enable);

    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    uint32_t mImageId{0};
    std::vector<uint32_t> mPixels; // straight ARGB
    std::vector<uint32_t> mGreyed;
    ButtonBitmaps mBitmaps;
    int mWidth{0};
    int mHeight{0};
    bool mPressed{false};
};

/// Makes the dialog's item a CWXTransparentButton (unless it is one); none when it is missing.
CWXTransparentButton* AttachTransparentButton(XWndView& view, int item);

/// The greyed copy of a disabled image button's picture (32-bit pixels,
/// alpha in the top byte): each pixel's luminance (0.587 green, 0.299 red,
/// 0.114 blue; a black pixel that shows counts as 128) as the grey
/// 255 * sqrt(luminance / 255), alpha kept, so that dark lines stay visible.
std::vector<uint32_t> MakeGreyedImage(const std::vector<uint32_t>& pixels);
/// The greyed copy of a picture on a button's face: every pixel but those of
/// the face colour (RGB, which stay as they are) becomes its grey halfway to
/// white.
std::vector<uint32_t> MakeFaceGreyedImage(const std::vector<uint32_t>& pixels, uint32_t faceColour);

/// What draws a dialog's sample area: the dialog, told which item and where.
class ISampleDrawer {
public:
    virtual ~ISampleDrawer() = default;
    virtual void DrawSample(int itemId, const RECT& bounds) = 0;
};

/// A static area of a dialog whose content its dialog draws; without a
/// drawer only its background shows.
class COVDlogSampleCtl : public CWnd {
public:
    void SetSampleDrawer(ISampleDrawer* drawer) { mDrawer = drawer; }
    ISampleDrawer* GetSampleDrawer() const { return mDrawer; }
    /// Hands the drawer the item and its client bounds; false without a drawer.
    bool DrawSample();

private:
    ISampleDrawer* mDrawer{nullptr};
};

/// Makes the dialog's item a sample area drawn by the drawer (the dialog,
/// before the area is first drawn); none when the item is missing.
COVDlogSampleCtl* SetSampleDrawer(XWndView& view, int item, ISampleDrawer* drawer);

/// The magnifying glass beside a search field: the module's picture 6100
/// drawn into 16 x 16 pixels at the item's top-left. A face drawn elsewhere
/// (the desktop's) takes it as the item's picture (STM_GETIMAGE).
class CSearchIconCtl : public CWnd, public IDrawnControl {
public:
    static constexpr uint32_t kImageId = 6100;
    static constexpr int kSide = 16;

    ~CSearchIconCtl() override;
    /// Reads the picture; false, and nothing drawn, when the module has none.
    bool LoadIcon();
    bool HasImage() const { return !mPixels.empty(); }
    /// The picture as drawn, kSide x kSide straight ARGB; empty without one.
    const std::vector<uint32_t>& GetPixels() const { return mPixels; }

    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<uint32_t> mPixels;
    ButtonBitmaps mBitmaps;
};

/// Makes the dialog's item the search icon with its picture read; none when
/// the item is missing.
CSearchIconCtl* AttachSearchIcon(XWndView& view, int item);

/// Enables or disables the control and has it redrawn; the state it had before.
bool EnableAndRedraw(CWnd* control, bool enable);
/// Removes blanks at either end; whether anything was removed.
bool StripOuterSpaces(Quarn::unistring& text);
/// Replaces the first place the token (a placeholder such as U+007F and a
/// digit) stands in the text; whether it stood there.
bool ReplaceParamToken(Quarn::unistring& text, const Quarn::unistring& token, const Quarn::unistring& replacement);
