/*
 * Draws the bars' buttons and labels from shared images and supplies the backgrounds behind them.
 * Icons come from two caches, by number and by name, which hold one reference per icon and hand
 * out another to each caller. A styled theme loads its slots at the first draw, with a derived
 * class filling its special slots before the base fills the rest, and then paints left, middle and
 * right parts, icon, caption and focus frame. The toolbar face is a one-pixel-wide column, built
 * once and reused for child controls. ReleaseToolbarIcons empties the caches and the column.
 */
#include "commands/status/ButtonThemes.h"

#include "basekit/ResourceModule.h"
#include "viewkit/IGraphics.h"
#include "viewkit/RasterGraphics.h"
#include "win/AfxDialog.h"
#include "win/WinGdi.h"

#include <algorithm>

namespace {

constexpr UINT kDropArrowImage = 6440;

// The screen's horizontal resolution, read once.
int ScreenDpiX() {
    static const int dpi = [] {
        // The screen's device context must be given back. If it is not available or reports
        // nothing positive, 96 is used, which leaves lengths unscaled.
        HDC dc = GetDC(nullptr);
        const int value = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

// The buffer has one place more than the length because the call also writes a terminating zero;
// the returned count leaves that out. For "OK" the buffer holds 3 and the text is cut back to 2.
std::u16string CaptionOf(const CXTButton& button) {
    if (!button.m_hWnd) return {};
    const int length = ::GetWindowTextLengthW(button.m_hWnd);
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(::GetWindowTextW(button.m_hWnd, text.data(), length + 1)));
    return text;
}

// The variant of a background or icon in the item's state; `hot` lights one the pointer is over.
CXTPImageManagerIcon::Variant VariantFor(UINT state, bool pressed, bool hot) {
    // The order is the priority: a disabled button stays disabled even while checked, and a
    // pressed one does not light up under the pointer.
    if (state & ODS_DISABLED) return CXTPImageManagerIcon::kDisabled;
    if (pressed) return CXTPImageManagerIcon::kPressed;
    if (hot) return CXTPImageManagerIcon::kHot;
    return CXTPImageManagerIcon::kNormal;
}

void DrawPart(IGraphics& g, const CXTPImageManagerIcon* icon, CXTPImageManagerIcon::Variant variant, LONG left,
              LONG right, const RECT& item) {
    // An empty span draws nothing, which lets callers pass a middle part whose edges have met or
    // crossed on a narrow button.
    if (!icon || right <= left) return;
    const IImage* image = icon->GetVariant(variant);
    if (!image) return;
    g.DrawImage(image, {Quarn::Coord(left), Quarn::Coord(item.top), Quarn::Coord(right - left),
                        Quarn::Coord(item.bottom - item.top)});
}

} // namespace

// MulDiv rounds to the nearest whole pixel: 5 at 120 dpi is 6.25 and gives 6.
int ScaleToScreenX(int length) {
    return MulDiv(length, ScreenDpiX(), 96);
}

namespace {

constexpr const char* kToolbarFaceImage = "OFFICE2007BLACK_TOOLBARFACEHORIZONTAL_BMP";
// The face's rows above this belong to the window's top edge, not to a bar.
constexpr int kFaceColumnTop = 7;

// The flag set with no column means that building was tried and failed; the flag clear means no
// window with a usable size has come yet.
struct FaceColumn {
    bool made{false};
    IImage::Ptr column;
};

FaceColumn& ToolbarFaceColumn() {
    static FaceColumn face;
    return face;
}

} // namespace

// Returns a borrowed pointer into the shared column, valid until ReleaseToolbarFaceBrush. The
// first window large enough fixes the column's height for later callers, whatever window they
// pass.
const IImage* MakeToolbarFaceBrush(HWND window, HWND navigationBar) {
    (void)navigationBar;
    FaceColumn& face = ToolbarFaceColumn();
    if (face.made) return face.column.get();
    RECT place{};
    if (!window || !::GetWindowRect(window, &place)) return nullptr;
    const int width = int(place.right - place.left), height = int(place.bottom - place.top);
    // A window not yet placed makes nothing: the first one that is, does.
    if (width <= 0 || height <= kFaceColumnTop) return nullptr;
    // Set before the picture is looked up, so a missing or unreadable picture is not searched for
    // at each call.
    face.made = true;
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* bytes = module ? module->FindImage(kToolbarFaceImage, Quarn::ResourceModule::kPNG) : nullptr;
    const IImage::Ptr picture = bytes ? IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size()) : IImage::Ptr();
    if (!picture) return nullptr;
    // Only the first column of the stretched picture is kept: each row of the
    // window takes the picture's row it falls on.
    IImage::Ptr column = IImage::CreateWithSize(1, height - kFaceColumnTop);
    if (!column) return nullptr;
    for (int y = 0; y < column->GetHeight(); ++y) {
        // Adding half the picture's height samples the middle of each window row. With a window 47
        // high and a picture of 94 rows, y 0 gives (7 * 94 + 47) / 47 = 15. The product is 64 bits
        // wide to keep it from overflowing.
        const int64_t row = (int64_t(y + kFaceColumnTop) * picture->GetHeight() + picture->GetHeight() / 2) / height;
        column->GetBits()[y] = picture->GetPixel(0, int(std::min<int64_t>(row, picture->GetHeight() - 1)));
    }
    face.column = column;
    return face.column.get();
}

// Cuts the piece of the shared column that lies behind the control, so that its background
// continues the bar's. It builds no face itself: until MakeToolbarFaceBrush has succeeded the
// result is empty.
IImage::Ptr MakeChildFaceBrush(HWND navigationBar, HWND control) {
    const IImage* face = ToolbarFaceColumn().column.get();
    RECT bar{}, item{};
    if (!face || !navigationBar || !control || !::GetWindowRect(navigationBar, &bar) ||
        !::GetWindowRect(control, &item))
        return {};
    const int height = int(item.bottom - item.top);
    if (height <= 0) return {};
    IImage::Ptr column = IImage::CreateWithSize(1, height);
    if (!column) return {};
    // The control's offset within the bar, in screen coordinates; it is negative when the control
    // begins above the bar.
    const int top = int(item.top - bar.top);
    // The row wraps around the column, and the second remainder keeps it in range for negative
    // offsets: with 20 rows, -3 becomes 17.
    const int rows = face->GetHeight();
    for (int y = 0; y < height; ++y)
        column->GetBits()[y] = face->GetBits()[((top + y) % rows + rows) % rows];
    return column;
}

// Repeats the column down the bounds until they are full. A column of 40 rows over a height of 100
// is drawn as bands of 40, 40 and 20.
void FillWithFaceBrush(IGraphics& g, const IImage& column, const RECT& bounds) {
    const int width = int(bounds.right - bounds.left), height = int(bounds.bottom - bounds.top);
    const int rows = column.GetHeight();
    if (width <= 0 || height <= 0 || rows <= 0) return;
    // The column is drawn a band at a time, each stretched across the width.
    for (int top = 0; top < height; top += rows) {
        // The last band is shortened instead of drawn past the bottom, so the picture's rows are
        // never squeezed.
        const int band = std::min(rows, height - top);
        IImage::Ptr part = IImage::CreateWithSize(1, band);
        if (!part) return;
        std::copy_n(column.GetBits(), band, part->GetBits());
        g.DrawImage(part.get(), {Quarn::Coord(bounds.left), Quarn::Coord(bounds.top + top), Quarn::Coord(width),
                                 Quarn::Coord(band)});
    }
}

// Paints what the parent shows behind a control into a picture of the control's size. The result
// is empty when the parent has no permanent window object that can draw its face, so callers need
// another background for that case.
IImage::Ptr MakeParentBackgroundBrush(HWND window, HWND control) {
    const auto* face = dynamic_cast<const IDrawnControl*>(CWnd::FromHandlePermanent(window));
    RECT outer{}, item{};
    if (!face || !control || !::GetWindowRect(window, &outer) || !::GetWindowRect(control, &item)) return {};
    const int width = int(item.right - item.left), height = int(item.bottom - item.top);
    if (width <= 0 || height <= 0) return {};
    IImage::Ptr brush = IImage::CreateWithSize(width, height);
    if (!brush) return {};
    RECT client{};
    ::GetClientRect(window, &client);
    // The window's face over its whole client area, moved so that the
    // control's corner falls on the picture's.
    const LONG dx = item.left - outer.left, dy = item.top - outer.top;
    RasterGraphics g(brush.get());
    // With the window at (100, 200) and the control at (130, 210), the offsets are 30 and 10, so
    // the face is drawn from (-30, -10) and the picture keeps the part under the control.
    face->DrawFace(g, RECT{-dx, -dy, client.right - dx, client.bottom - dy});
    return brush;
}

// Clears the flag together with the column, so the next MakeToolbarFaceBrush call builds it again.
// Pointers it returned earlier must not be used after this.
void ReleaseToolbarFaceBrush() {
    ToolbarFaceColumn() = FaceColumn{};
}

ToolbarIconCache& GetToolbarIconCache() {
    static ToolbarIconCache cache;
    return cache;
}

// A number of 0 leaves that variant out. The pressed and hot images are optional, but without the
// normal one there is no icon, since it also sets the icon's size.
CXTPImageManagerIcon* CreateToolbarIcon(UINT normal, UINT pressed, UINT hot) {
    IImage::Ptr bitmaps[3];
    const UINT numbers[3] = {normal, pressed, hot};
    bool alpha = false;
    for (int i = 0; i < 3; ++i)
        if (numbers[i]) bitmaps[i] = CXTPImageManagerIcon::LoadBitmapFromResource(numbers[i], &alpha);
    // The last bitmap loaded says whether all three carry their own transparency.
    if (!alpha)
        for (IImage::Ptr& bitmap : bitmaps)
            if (bitmap) bitmap = CXTPTransparentBitmap::ConvertToIcon(bitmap.get());
    if (!bitmaps[0]) return nullptr;
    auto* icon = new CXTPImageManagerIcon(bitmaps[0]->GetWidth(), bitmaps[0]->GetHeight());
    icon->SetVariant(CXTPImageManagerIcon::kNormal, bitmaps[0]);
    if (bitmaps[1]) icon->SetVariant(CXTPImageManagerIcon::kPressed, bitmaps[1]);
    if (bitmaps[2]) icon->SetVariant(CXTPImageManagerIcon::kHot, bitmaps[2]);
    return icon;
}

// The normal number alone is the key. The pressed and hot numbers count only on the first request,
// so a normal number must go with the same companions everywhere. The caller owns the reference it
// gets and must release it.
CXTPImageManagerIcon* GetToolbarIcon(UINT normal, UINT pressed, UINT hot) {
    ToolbarIconCache& cache = GetToolbarIconCache();
    auto found = cache.find(normal);
    // A failed load is stored as null too, so it is not tried again until the caches are released.
    if (found == cache.end()) found = cache.emplace(normal, CreateToolbarIcon(normal, pressed, hot)).first;
    if (found->second) found->second->InternalAddRef();
    return found->second;
}

namespace {

std::map<std::string, CXTPImageManagerIcon*>& NamedIconCache() {
    static std::map<std::string, CXTPImageManagerIcon*> cache;
    return cache;
}

} // namespace

// Works as GetToolbarIcon does, with the same ownership and the same memory of failures, but reads
// one PNG by name and sets only its normal variant.
CXTPImageManagerIcon* GetNamedToolbarIcon(const std::string& name) {
    auto& cache = NamedIconCache();
    auto found = cache.find(name);
    if (found == cache.end()) {
        CXTPImageManagerIcon* icon = nullptr;
        const auto module = Quarn::ResourceModule::GetCurrent();
        const std::string* bytes = module ? module->FindImage(name, Quarn::ResourceModule::kPNG) : nullptr;
        if (IImage::Ptr image = bytes ? IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size()) : IImage::Ptr()) {
            icon = new CXTPImageManagerIcon(image->GetWidth(), image->GetHeight());
            icon->SetVariant(CXTPImageManagerIcon::kNormal, image);
        }
        found = cache.emplace(name, icon).first;
    }
    if (found->second) found->second->InternalAddRef();
    return found->second;
}

// Gives up the caches' own references only. Icons still held by a theme or button live on until
// that holder releases them, and a later request loads afresh.
void ReleaseToolbarIcons() {
    for (auto& [number, icon] : GetToolbarIconCache())
        if (icon) icon->InternalRelease();
    GetToolbarIconCache().clear();
    for (auto& [name, icon] : NamedIconCache())
        if (icon) icon->InternalRelease();
    NamedIconCache().clear();
    ReleaseToolbarFaceBrush();
}

bool SetButtonIconFromImages(CXTButton& button, UINT normal, UINT pressed) {
    CXTPImageManagerIcon* icon = GetToolbarIcon(normal, pressed, 0);
    if (!icon) return false;
    button.SetIcon(SIZE{icon->GetWidth(), icon->GetHeight()}, icon, false);
    // The button holds a reference of its own.
    icon->InternalRelease();
    return true;
}

StyledButtonBase::~StyledButtonBase() = default;

// A filled slot is left alone. The derived themes rely on this: they load their own parts first,
// and the base's LoadImages then fills only what is still empty.
void StyledButtonBase::LoadSlot(CXTPImageManagerIcon*& slot, UINT normal, UINT pressed) {
    if (!slot) slot = GetToolbarIcon(normal, pressed, 0);
}

// Clearing the slot prevents a second release and lets LoadSlot fill it again.
void StyledButtonBase::ReleaseSlot(CXTPImageManagerIcon*& slot) {
    if (slot) slot->InternalRelease();
    slot = nullptr;
}

// Loading waits for the first draw because LoadImages is virtual and a constructor would not reach
// the derived version.
void StyledButtonBase::EnsureImages() {
    if (mImagesLoaded) return;
    LoadImages();
    mImagesLoaded = true;
}

// The indeterminate check state stands for a tool that is locked on; a button without a window is
// not locked.
bool IsLockedState(const CXTButton& button) {
    return button.m_hWnd && ::SendMessageW(button.m_hWnd, BM_GETCHECK, 0, 0) == BST_INDETERMINATE;
}

void StyledButtonBase::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    // Comes before the null test, so a call without an item still loads the images.
    EnsureImages();
    if (!item) return;
    const RECT& r = item->rcItem;
    const bool pressed = button.IsChecked() || IsLockedState(button) || (item->itemState & ODS_SELECTED);
    const CXTPImageManagerIcon::Variant variant = VariantFor(item->itemState, pressed, CanHilite(button));
    // A missing part counts as width 0, and the middle then reaches to that edge.
    const int leftWidth = mCurrent[0] ? mCurrent[0]->GetWidth() : 0;
    const int rightWidth = mCurrent[2] ? mCurrent[2]->GetWidth() : 0;
    const LONG lw = ScaleToScreenX(leftWidth);
    const LONG rw = ScaleToScreenX(rightWidth);
    // The end parts keep their scaled width and the middle stretches between them. At 96 dpi a
    // button 50 wide with ends of 6 gets 0 to 6, 6 to 44 and 44 to 50. On a very narrow button the
    // ends are clipped to the item.
    DrawPart(g, mCurrent[0], variant, r.left, std::min(r.right, r.left + lw), r);
    DrawPart(g, mCurrent[1], variant, r.left + lw, r.right - rw, r);
    DrawPart(g, mCurrent[2], variant, std::max(r.left, r.right - rw), r.right, r);
    DrawButtonIcon(g, *item, button);
    RECT caption = r;
    // The caption keeps clear of the end parts, by at least 4 units before scaling even if they
    // are narrower or missing.
    caption.left += ScaleToScreenX(std::max(leftWidth, 4));
    caption.right -= ScaleToScreenX(std::max(rightWidth, 4));
    if (button.HasTextPos()) caption.left = std::max(caption.left, r.left + button.GetTextPos().x);
    DrawButtonText(g, *item, caption, button);
    if ((button.GetXButtonStyle() & CXTButton::kStyleFocusRect) && (item->itemState & ODS_FOCUS) &&
        !(item->itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(g, r);
}

void StyledButtonBase::DrawButtonText(IGraphics& g, const XTDrawItem& item, const RECT& rect, CXTButton& button) {
    const std::u16string caption = CaptionOf(button);
    if (caption.empty()) return;
    RECT r = rect;
    // Shifts the caption one pixel right and down while the button is held, if the theme asks for
    // it; only the local copy of the rectangle moves.
    if ((button.IsChecked() || IsLockedState(button) || (item.itemState & ODS_SELECTED)) && m_bOffsetHiliteText)
        ++r.left, ++r.top;
    const auto style = uint32_t(::GetWindowLongPtrW(button.m_hWnd, GWL_STYLE));
    // The whole mask is compared, so a style with only some of its bits set does not count as
    // centred.
    const bool centred = (style & CXTButton::kAlignCentre) == CXTButton::kAlignCentre;
    DrawXTCaption(g, caption, r, GetTextColor(item, button), XTCaptionFormat{centred, mMnemonics});
}

// The slots own references and are released here; mCurrent only repeats the same pointers and must
// not be released.
FormatBarStyledButtonTheme::~FormatBarStyledButtonTheme() {
    for (CXTPImageManagerIcon*& slot : mSet)
        ReleaseSlot(slot);
}

void FormatBarStyledButtonTheme::LoadImages() {
    LoadSlot(mSet[0], 6145, 6192);
    LoadSlot(mSet[1], 6146, 6193);
    LoadSlot(mSet[2], 6147, 6194);
    std::copy(std::begin(mSet), std::end(mSet), mCurrent);
}

void FormatBarStyledMenuButtonTheme::LoadImages() {
    // The right part is loaded first so that the base call finds the slot taken and keeps it.
    if (!mSet[0]) LoadSlot(mSet[2], 6148, 6195);
    FormatBarStyledButtonTheme::LoadImages();
}

LayoutBarStyledButtonTheme::~LayoutBarStyledButtonTheme() {
    for (auto& set : mSets)
        for (CXTPImageManagerIcon*& slot : set)
            ReleaseSlot(slot);
}

void LayoutBarStyledButtonTheme::LoadImages() {
    // Indexed by set, then by left, middle and right part, then by normal and pressed image.
    static constexpr UINT kImages[3][3][2] = {
        {{6145, 6192}, {6146, 6193}, {6147, 6194}},
        {{6149, 6196}, {6150, 6197}, {6151, 6198}},
        {{6152, 6222}, {6153, 6223}, {6154, 6224}},
    };
    for (int set = 0; set < 3; ++set)
        for (int part = 0; part < 3; ++part)
            LoadSlot(mSets[set][part], kImages[set][part][0], kImages[set][part][1]);
    std::copy(std::begin(mSets[0]), std::end(mSets[0]), mCurrent);
}

void LayoutBarStyledButtonTheme::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    // Must run before the set is copied below. LoadImages leaves mCurrent on set 0, so loading
    // later, inside the base's DrawItem, would undo the choice for the first draw.
    EnsureImages();
    // The mode is read through a pointer at each draw, so a mode change needs a repaint but no
    // call to the theme; without a pointer mode 0 applies.
    const int set = SetForMode(mMode ? *mMode : 0);
    if (set == 2) {
        button.SetColorText(0xFFFFFF);
        m_crBorderHilite.SetCustomValue(kLayoutEdge);
    } else {
        // The other branch changes the button itself, so the text colour and border must be put
        // back when the mode changes.
        button.SetColorText(0);
        m_crBorderHilite.SetDefaultValue();
    }
    std::copy(std::begin(mSets[set]), std::end(mSets[set]), mCurrent);
    StyledButtonBase::DrawItem(g, item, button);
    if (item && IsLockedState(button)) DrawLockMark(g, item->rcItem, set == 2);
}

void LayoutBarStyledButtonTheme::DrawLockMark(IGraphics& g, const RECT& r, bool light) {
    // A bar along the bottom under the caption, in the caption's colour so
    // that it shows on every face: the tool is held down.
    const igColor ink = light ? igColor{1, 1, 1, 1} : igColor{0.1f, 0.1f, 0.1f, 1};
    // The side inset scales with the screen, the bar's height does not. At 96 dpi on a button 60
    // wide, the mark starts 5 pixels in, is 50 wide and covers 2 rows beginning 5 above the
    // bottom.
    const double inset = ScaleToScreenX(5);
    g.SetFillColor(ink);
    g.FillRect({double(r.left) + inset, double(r.bottom) - 5, double(r.right - r.left) - 2 * inset, 2});
}

COLORREF LayoutBarStyledButtonTheme::GetTextColor(const XTDrawItem& item, const CXTButton& button) const {
    // Only set 2 needs a grey of its own, because its captions are otherwise white; the other sets
    // use the base's colours.
    if ((item.itemState & ODS_DISABLED) && SetForMode(mMode ? *mMode : 0) == 2) return 0x9A9A9A;
    return StyledButtonBase::GetTextColor(item, button);
}

void LayoutBarStyledMenuButtonTheme::LoadImages() {
    // Replaces the right part in all three sets; the base call fills the left and middle parts.
    LoadSlot(mSets[0][2], 6148, 6195);
    LoadSlot(mSets[1][2], 6190, 6199);
    LoadSlot(mSets[2][2], 6191, 6225);
    LayoutBarStyledButtonTheme::LoadImages();
}

void LayoutBarDefaultButtonTheme::LoadImages() {
    // Every set gets the same three images, so the mode changes only the colours. Each slot still
    // takes its own reference, which matches the release per slot in the destructor.
    for (auto& set : mSets) {
        LoadSlot(set[0], 6246, 6249);
        LoadSlot(set[1], 6247, 6250);
        LoadSlot(set[2], 6248, 6251);
    }
    LayoutBarStyledButtonTheme::LoadImages();
}

void LayoutBarFieldPickerButtonTheme::LoadImages() {
    // Only set 2 differs here; sets 0 and 1 come from the base.
    LoadSlot(mSets[2][0], 6473, 6474);
    LoadSlot(mSets[2][1], 6475, 6476);
    LoadSlot(mSets[2][2], 6477, 6478);
    LayoutBarStyledButtonTheme::LoadImages();
}

void LayoutBarLeftSegmentedButtonTheme::LoadImages() {
    LoadSlot(mSets[1][0], 6157, 6158);
    // The middle images are the same pair that the right segment uses, so both share one cached
    // icon.
    LoadSlot(mSets[1][1], 6155, 6156);
    LoadSlot(mSets[1][2], 6159, 6160);
    LayoutBarStyledButtonTheme::LoadImages();
}

void LayoutBarRightSegmentedButtonTheme::LoadImages() {
    LoadSlot(mSets[1][0], 6163, 6164);
    LoadSlot(mSets[1][1], 6155, 6156);
    LoadSlot(mSets[1][2], 6161, 6162);
    LayoutBarStyledButtonTheme::LoadImages();
}

void ImageOnlyButton::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    if (!item) return;
    const auto* mixed = dynamic_cast<const CXTMixedStateImageButton*>(&button);
    // A mixed-state button is asked for its three-way state; another button knows only checked and
    // unchecked.
    const int check = mixed ? mixed->GetCheckState() : button.IsChecked() ? BST_CHECKED : BST_UNCHECKED;
    CXTPImageManagerIcon* icon = button.GetIcon();
    bool extra = false;
    // The indeterminate state prefers its own image, falls back to the checked image, and with
    // neither keeps the button's ordinary icon.
    if (mixed && check == BST_INDETERMINATE && mixed->GetIndeterminateImage()) {
        icon = mixed->GetIndeterminateImage();
        extra = true;
    } else if (mixed && mixed->GetCheckedImage() && (check == BST_CHECKED || check == BST_INDETERMINATE)) {
        icon = mixed->GetCheckedImage();
        extra = true;
    }
    if (icon) {
        // An extra image is the state itself: it shows pressed only while pressed.
        const bool pressed = (item->itemState & ODS_SELECTED) || (button.IsChecked() && !extra);
        const IImage* image = icon->GetVariant(VariantFor(item->itemState, pressed, CanHilite(button)));
        const POINT at = CalculateImagePosition(*item, button);
        const SIZE size = GetImageSize(*item, button);
        if (image)
            g.DrawImage(image, {Quarn::Coord(at.x), Quarn::Coord(at.y), Quarn::Coord(size.cx), Quarn::Coord(size.cy)});
    }
    CXTButtonTheme::DrawButtonText(g, *item, item->rcItem, button);
    if ((button.GetXButtonStyle() & CXTButton::kStyleFocusRect) && (item->itemState & ODS_FOCUS) &&
        !(item->itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(g, item->rcItem);
}

// A mixed-state button decides for itself whether it lights up; others follow the base theme.
bool ImageOnlyButton::CanHilite(const CXTButton& button) const {
    if (const auto* mixed = dynamic_cast<const CXTMixedStateImageButton*>(&button)) return mixed->CanHilite();
    return CXTButtonTheme::CanHilite(button);
}

// This and GetImageSize stretch the picture over the whole item; a derived theme can override them
// to place it differently.
POINT ImageOnlyButton::CalculateImagePosition(const XTDrawItem& item, const CXTButton&) const {
    return POINT{item.rcItem.left, item.rcItem.top};
}

SIZE ImageOnlyButton::GetImageSize(const XTDrawItem& item, const CXTButton&) const {
    return SIZE{item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
}

void StatusToolbarButtonTheme::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    if (!item) return;
    const RECT& r = item->rcItem;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool enabled = !(item->itemState & ODS_DISABLED);
    const bool pressed = button.IsChecked() || (item->itemState & ODS_SELECTED);
    // A checked button keeps the pressed face even when disabled, while the lit face needs an
    // enabled one.
    const igColor face = pressed                          ? igColor{0.80f, 0.82f, 0.87f, 1}
                         : enabled && CanHilite(button)   ? igColor{1.0f, 0.93f, 0.80f, 1}
                                                          : igColor{0.97f, 0.97f, 0.98f, 1};
    const Quarn::CoordRect rect{Quarn::Coord(r.left), Quarn::Coord(r.top), Quarn::Coord(r.right - r.left),
                                Quarn::Coord(r.bottom - r.top)};
    g.SetFillColor(face);
    g.FillRect(rect);
    g.SetStrokeColor(igColor{0.62f, 0.62f, 0.65f, 1});
    g.SetStrokeWidth(1);
    // The half-pixel inset puts the one-pixel line on whole pixels inside the rectangle instead of
    // spreading it over two.
    g.StrokeRect({rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1});
    const COLORREF ink = enabled ? 0 : 0x8C8C8C;
    const std::u16string caption = CaptionOf(button);
    const IImage* image = button.GetIcon() ? button.GetIcon()->GetVariant(CXTPImageManagerIcon::kNormal) : nullptr;
    if (!image) {
        DrawXTCaption(g, caption, r, ink, XTCaptionFormat{true, false, false});
        return;
    }
    // The picture stands before the caption; a greyed button shows it faded.
    const LONG top = (r.top + r.bottom - image->GetHeight()) / 2;
    if (!enabled) g.SetAlpha(0.35);
    g.DrawImage(image, {Quarn::Coord(r.left + 4), Quarn::Coord(top), Quarn::Coord(image->GetWidth()),
                        Quarn::Coord(image->GetHeight())});
    // Full strength returns before the caption, which shows its disabled state by colour alone.
    if (!enabled) g.SetAlpha(1);
    // The caption starts 4 pixels after the picture: one 16 wide covers 4 to 20 and the text
    // begins at 24.
    DrawXTCaption(g, caption, RECT{r.left + 8 + image->GetWidth(), r.top, r.right, r.bottom}, ink,
                  XTCaptionFormat{false, false, false});
}

DropArrowButton::~DropArrowButton() {
    if (mArrow) mArrow->InternalRelease();
}

void DropArrowButton::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    // The ordinary button is painted first, since the arrow lies on top of it.
    CXTButtonTheme::DrawItem(g, item, button);
    if (!item) return;
    if (!mArrow) mArrow = GetToolbarIcon(kDropArrowImage, kDropArrowImage, 0);
    if (!mArrow) return;
    const IImage* image = mArrow->GetVariant((item->itemState & ODS_DISABLED) ? CXTPImageManagerIcon::kDisabled
                                                                               : CXTPImageManagerIcon::kNormal);
    if (!image) return;
    const RECT& r = item->rcItem;
    // The arrow keeps its own size and sits in the top right corner, unscaled.
    g.DrawImage(image, {Quarn::Coord(r.right - mArrow->GetWidth()), Quarn::Coord(r.top),
                        Quarn::Coord(mArrow->GetWidth()), Quarn::Coord(mArrow->GetHeight())});
}

CXTMixedStateImageButton::~CXTMixedStateImageButton() {
    for (CXTPImageManagerIcon*& image : mImages)
        if (image) image->InternalRelease();
}

void CXTMixedStateImageButton::SetExtraImages(CXTPImageManagerIcon* indeterminate, CXTPImageManagerIcon* checked) {
    CXTPImageManagerIcon* given[2] = {indeterminate, checked};
    for (int i = 0; i < 2; ++i) {
        // The new image is referenced before the old one is released, so setting the same image
        // again cannot destroy it in between. Null clears the slot.
        if (given[i]) given[i]->InternalAddRef();
        if (mImages[i]) mImages[i]->InternalRelease();
        mImages[i] = given[i];
    }
}

void CXTMixedStateImageButton::SetCheckState(bool checked, bool mixed) {
    // Remembered even without a window; the check state itself lives in the window. Mixed wins
    // over checked when both are given.
    mMixed = mixed;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, BM_SETCHECK, mixed ? BST_INDETERMINATE : checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CXTMixedStateImageButton::GetCheckState() const {
    return m_hWnd ? int(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
}

void CStatusBarButton::DrawFace(IGraphics& g, const RECT& bounds) const {
    // The bar's face shows at the open corners; then the button as its window would paint it.
    (void)DrawParentBackground(g, m_hWnd, bounds);
    const_cast<CStatusBarButton*>(this)->Draw(g, bounds);
}

CStatusBarLabel::~CStatusBarLabel() {
    // The dialog's control may outlive this object, so it is detached before its messages could
    // reach a destroyed label.
    if (m_hWnd) UnsubclassWindow();
}

// Fails when the dialog has no window yet or holds no such control, so it belongs after the
// dialog's creation.
bool CStatusBarLabel::SubclassDlgItem(int id, CDialog& parent) {
    CWnd* item = parent.m_hWnd ? parent.GetDlgItem(id) : nullptr;
    return item && SubclassWindow(item->m_hWnd);
}

COLORREF CStatusBarLabel::GetTextColour() const {
    // The disabled grey is tested first and applies in every mode; otherwise text is white on set
    // 2 and black elsewhere, also without a mode pointer.
    if (m_hWnd && !::IsWindowEnabled(m_hWnd)) return 0x6D6D6D;
    return mMode && LayoutBarStyledButtonTheme::SetForMode(*mMode) == 2 ? 0xFFFFFF : 0;
}

void CStatusBarLabel::DrawFace(IGraphics& g, const RECT& bounds) const {
    if (!m_hWnd) return;
    (void)DrawParentBackground(g, m_hWnd, bounds);
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(::GetWindowTextW(m_hWnd, text.data(), length + 1)));
    // A label is cut at its edge, as the bar measured it.
    DrawXTCaption(g, text, RECT{bounds.left + 3, bounds.top, bounds.right, bounds.bottom}, GetTextColour(),
                  XTCaptionFormat{false, false, false});
}
