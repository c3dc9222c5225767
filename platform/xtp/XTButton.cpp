/*
 * Paints a push button in layers and keeps the mouse state that decides how it looks. Window
 * messages set the hot and pushed flags and ask for a repaint; Draw then combines those flags with
 * the window's enabled and focus state in an XTDrawItem and passes it to the button's theme, or to
 * a temporary plain one. The theme paints face, border, icon, caption and focus rectangle in that
 * order, so later layers lie on top. Captions are read from the window while drawing, then
 * shortened, measured and placed by the free functions.
 */
#include "xtp/XTButton.h"

#include "xtp/XTPImageManager.h"

#include "basekit/unistring.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "win/AfxDialog.h"

#include <algorithm>

namespace {

igColor ColourOf(COLORREF c) {
    return {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1};
}

// COLORREF keeps red in the lowest byte, so these read as blue, green, red: 0xFCF4E8 is red E8,
// green F4, blue FC, a pale blue.
constexpr COLORREF kPlainFace = 0xF0F0F0;
constexpr COLORREF kPlainHot = 0xFCF4E8;
constexpr COLORREF kPlainPressed = 0xD8D4CC;
constexpr COLORREF kGreyText = 0x6D6D6D;

void Fill(IGraphics& g, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    g.SetFillColor(ColourOf(colour));
    g.FillRect({Quarn::Coord(r.left), Quarn::Coord(r.top), Quarn::Coord(r.right - r.left),
                Quarn::Coord(r.bottom - r.top)});
}

std::u16string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // One extra unit leaves room for the terminator; the resize then trims to the count really
    // copied, which gives an empty string when the call returns 0.
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

} // namespace

// Fitting, centring and underlining all use this width, so they agree with one another. The font
// model's result is for size 1 and has to be scaled here, while the font backend is given the size
// directly.
double MeasureXTCaption(std::u16string_view text) {
    if (igGetTextBackend() == igTextBackend::kFonts) {
        igTextSpan span;
        span.length = text.size();
        span.size = kXTCaptionSize;
        return igMeasureText(text, span);
    }
    return igFontModel::Measure(text) * kXTCaptionSize;
}

// Returns the text to show, and through mnemonicIndex (which may be null) the position in that
// text of the letter to underline, or -1. With mnemonics on, "&Save && Exit" becomes "Save & Exit"
// with index 0. Only the first lone ampersand sets the index; later ones and a trailing one are
// just dropped.
std::u16string FitXTCaption(const std::u16string& caption, double width, bool mnemonics, int* mnemonicIndex) {
    // What shows: with mnemonics each lone ampersand marks the letter after it.
    std::u16string shown;
    int mark = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (mnemonics && caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                shown.push_back(u'&');
                ++i;
            } else if (i + 1 < caption.size() && mark < 0) {
                mark = int(shown.size());
            }
            continue;
        }
        shown.push_back(caption[i]);
    }
    if (MeasureXTCaption(shown) > width) {
        // Whole characters are taken from the end until the rest and the ellipsis fit.
        static constexpr std::u16string_view kEllipsis = u"\u2026";
        // Stops at an empty string too, so a width narrower than the ellipsis still returns the
        // ellipsis alone.
        while (!shown.empty() && MeasureXTCaption(shown + std::u16string(kEllipsis)) > width) {
            shown.pop_back();
            // A surrogate pair goes whole.
            if (!shown.empty() && shown.back() >= 0xD800 && shown.back() < 0xDC00) shown.pop_back();
        }
        // Must run before the ellipsis is added, or the mark could land on it. "Save &As" has its
        // mark at 5; cut down to "Save ", 5 units long, it loses the mark.
        if (mark >= int(shown.size())) mark = -1;
        shown += kEllipsis;
    }
    if (mnemonicIndex) *mnemonicIndex = mark;
    return shown;
}

void DrawXTCaption(IGraphics& g, const std::u16string& caption, const RECT& rect, COLORREF colour,
                   XTCaptionFormat format) {
    if (caption.empty() || rect.right <= rect.left) return;
    int mark = -1;
    // Without the ellipsis option the room is practically unlimited, so a long caption stays whole
    // and is cut by the clip rectangle instead.
    const double room = format.ellipsis ? double(rect.right - rect.left) : 1e9;
    const std::u16string shown = FitXTCaption(caption, room, format.mnemonics, &mark);
    if (shown.empty()) return;
    const double width = MeasureXTCaption(shown);
    // The lower bound of 0 makes a caption wider than the rectangle start at its left edge, so the
    // beginning stays readable.
    const double x = format.centred ? rect.left + std::max(0.0, (double(rect.right - rect.left) - width) / 2)
                                    : double(rect.left);
    // Text is placed by its baseline, so it goes about a third of the size below the middle to
    // look vertically centred.
    const double baseline = (rect.top + rect.bottom) / 2.0 + kXTCaptionSize * 0.35;
    g.SaveState();
    g.ClipToRect({Quarn::Coord(rect.left), Quarn::Coord(rect.top), Quarn::Coord(rect.right - rect.left),
                  Quarn::Coord(rect.bottom - rect.top)});
    g.SetFillColor(ColourOf(colour));
    g.DrawText(Quarn::unistring(shown), {Quarn::Coord(x), Quarn::Coord(baseline)}, kXTCaptionSize);
    if (mark >= 0) {
        const double from = x + MeasureXTCaption(std::u16string_view(shown).substr(0, size_t(mark)));
        const double to = from + MeasureXTCaption(std::u16string_view(shown).substr(size_t(mark), 1));
        g.SetStrokeColor(ColourOf(colour));
        g.SetStrokeWidth(1);
        g.StrokeLine({Quarn::Coord(from), Quarn::Coord(baseline + 1.5)}, {Quarn::Coord(to), Quarn::Coord(baseline + 1.5)});
    }
    g.RestoreState();
}

void CXTButtonTheme::DrawItem(IGraphics& g, const XTDrawItem* item, CXTButton& button) {
    if (!item) return;
    const RECT& r = item->rcItem;
    // A checked button gets the pressed face even when it is not held down, and pressed wins over
    // hot. The icon and caption offset look only at ODS_SELECTED.
    const bool pressed = (item->itemState & ODS_SELECTED) || button.IsChecked();
    Fill(g, r, pressed ? kPlainPressed : CanHilite(button) ? kPlainHot : kPlainFace);
    const COLORREF edge = m_crBorderHilite.GetColor();
    Fill(g, RECT{r.left, r.top, r.right, r.top + 1}, edge);
    Fill(g, RECT{r.left, r.bottom - 1, r.right, r.bottom}, edge);
    Fill(g, RECT{r.left, r.top, r.left + 1, r.bottom}, edge);
    Fill(g, RECT{r.right - 1, r.top, r.right, r.bottom}, edge);
    DrawButtonIcon(g, *item, button);
    RECT text = r;
    // DrawButtonText adds 3 more. With a 16 pixel icon drawn from 4 to 20, the caption's area
    // starts at 25.
    if (button.GetIcon()) text.left += button.GetIconSize().cx + 6;
    DrawButtonText(g, *item, text, button);
    if ((button.GetXButtonStyle() & CXTButton::kStyleFocusRect) && (item->itemState & ODS_FOCUS) &&
        !(item->itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(g, r);
}

void CXTButtonTheme::DrawButtonText(IGraphics& g, const XTDrawItem& item, const RECT& rect, CXTButton& button) {
    const std::u16string caption = button.m_hWnd ? WindowText(button.m_hWnd) : std::u16string();
    RECT r = rect;
    if (m_bOffsetHiliteText && (item.itemState & ODS_SELECTED)) ++r.left, ++r.top;
    DrawXTCaption(g, caption, RECT{r.left + 3, r.top, r.right - 3, r.bottom}, GetTextColor(item, button),
                  XTCaptionFormat{!button.GetIcon(), false});
}

void CXTButtonTheme::DrawButtonIcon(IGraphics& g, const XTDrawItem& item, CXTButton& button) {
    CXTPImageManagerIcon* icon = button.GetIcon();
    if (!icon) return;
    // The order sets the priority: disabled beats pressed, and pressed beats hot.
    const CXTPImageManagerIcon::Variant variant = (item.itemState & ODS_DISABLED) ? CXTPImageManagerIcon::kDisabled
                                                  : (item.itemState & ODS_SELECTED) ? CXTPImageManagerIcon::kPressed
                                                  : CanHilite(button)                ? CXTPImageManagerIcon::kHot
                                                                                     : CXTPImageManagerIcon::kNormal;
    const IImage* image = icon->GetVariant(variant);
    if (!image) return;
    const POINT at = CalculateImagePosition(item, button);
    const SIZE size = button.GetIconSize();
    g.DrawImage(image, {Quarn::Coord(at.x), Quarn::Coord(at.y), Quarn::Coord(size.cx), Quarn::Coord(size.cy)});
}

// The face colour and the icon variant both ask here instead of testing ODS_HOTLIGHT, so a change
// affects both.
bool CXTButtonTheme::CanHilite(const CXTButton& button) const {
    return button.IsHot();
}

POINT CXTButtonTheme::CalculateImagePosition(const XTDrawItem& item, const CXTButton& button) const {
    const RECT& r = item.rcItem;
    const SIZE size = button.GetIconSize();
    // An icon of height 16 in an item of height 24 starts 4 below the top.
    return POINT{r.left + 4, r.top + (r.bottom - r.top - size.cy) / 2};
}

COLORREF CXTButtonTheme::GetTextColor(const XTDrawItem& item, const CXTButton& button) const {
    return (item.itemState & ODS_DISABLED) ? kGreyText : button.GetColorText();
}

void CXTButtonTheme::DrawFocusRect(IGraphics& g, const RECT& item) const {
    const RECT r{item.left + 3, item.top + 3, item.right - 3, item.bottom - 3};
    if (r.right <= r.left || r.bottom <= r.top) return;
    g.SaveState();
    g.SetStrokeColor(ColourOf(0));
    g.SetStrokeWidth(1);
    g.SetLineDash(std::vector<double>{1, 1}, 0);
    // The half pixel offset puts the one pixel stroke on whole pixels: for an item from 0 to 20
    // the outline runs from 3.5 to 16.5 and covers pixels 3 to 16.
    g.StrokeRect({Quarn::Coord(r.left + 0.5), Quarn::Coord(r.top + 0.5), Quarn::Coord(r.right - r.left - 1),
                  Quarn::Coord(r.bottom - r.top - 1)});
    g.RestoreState();
}

CXTButton::CXTButton() = default;

// Gives back the icon reference taken in SetIcon and detaches from the window, which would
// otherwise go on sending messages to a destroyed object.
CXTButton::~CXTButton() {
    if (mIcon) mIcon->InternalRelease();
    // The item belongs to its dialog: it stays when the object goes.
    if (m_hWnd) UnsubclassWindow();
}

// Returns false when the dialog has no window yet, has no such control, or the subclassing fails.
bool CXTButton::SubclassDlgItem(int id, CDialog& parent) {
    CWnd* item = parent.m_hWnd ? parent.GetDlgItem(id) : nullptr;
    return item && SubclassWindow(item->m_hWnd);
}

// Takes ownership and destroys the previous theme; null brings back the plain look in Draw.
void CXTButton::SetTheme(std::unique_ptr<CXTButtonTheme> theme) {
    mTheme = std::move(theme);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CXTButton::SetIcon(SIZE size, CXTPImageManagerIcon* icon, bool redraw) {
    // The new reference is taken before the old one is released, so setting the same icon again
    // cannot destroy it in between. Null removes the icon.
    if (icon) icon->InternalAddRef();
    if (mIcon) mIcon->InternalRelease();
    mIcon = icon;
    mIconSize = size;
    if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CXTButton::SetTextAndImagePos(POINT image, POINT text) {
    mImagePos = image;
    mTextPos = text;
}

bool CXTButton::IsChecked() const {
    // The window holds the check state and is asked on each call; an indeterminate state counts as
    // unchecked.
    return m_hWnd && ::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

XTDrawItem CXTButton::MakeDrawItem(const RECT& place) const {
    XTDrawItem item;
    item.rcItem = place;
    if (m_hWnd && !::IsWindowEnabled(m_hWnd)) item.itemState |= ODS_DISABLED;
    if (mPushed) item.itemState |= ODS_SELECTED;
    if (mHot) item.itemState |= ODS_HOTLIGHT;
    if (m_hWnd && ::GetFocus() == m_hWnd) item.itemState |= ODS_FOCUS;
    return item;
}

void CXTButton::Draw(IGraphics& g, const RECT& place) {
    const XTDrawItem item = MakeDrawItem(place);
    if (mTheme) {
        mTheme->DrawItem(g, &item, *this);
        return;
    }
    CXTButtonTheme plain;
    plain.DrawItem(g, &item, *this);
}

LRESULT CXTButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again on the first
        // move after each entry; the flag keeps further moves from repeating it.
        if (!mHot) {
            mHot = true;
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = m_hWnd;
            ::TrackMouseEvent(&track);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        // Only hot ends here; a button still held down stays pushed until it is released or
        // disabled.
        mHot = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_LBUTTONDOWN:
        // Pressed from the press until it is let go; a disabled button never is.
        mPushed = ::IsWindowEnabled(m_hWnd) != FALSE;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_LBUTTONUP:
        mPushed = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_ENABLE:
        // A disabled window gets no mouse input, so the release or leave that would clear these
        // flags may not come.
        if (!wParam) mPushed = mHot = false;
        break;
    default:
        break;
    }
    // The cases above only keep state; every message still goes on to the base class for its
    // normal handling.
    return CWnd::WindowProc(message, wParam, lParam);
}
