#include "app/WindowPictures.h"

#include "app/ToolTipMeasure.h"

#include "basekit/Error.h"
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "platkit/XDialogLayout.h"
#include "platkit/XText.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/WindowPicture.h"
#include "win/AfxDialog.h"
#include "win/AfxRowChecks.h"
#include "win/AfxRowImages.h"
#include "win/WinDisplay.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"
#include "win/WinKeyboard.h"
#include "win/WinMonthCal.h"
#include "win/WinToolTip.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Quarn::DialogItemKind;

constexpr double kControlFontSize = 11;
constexpr igColor kFace{0.92f, 0.92f, 0.93f, 1};
constexpr igColor kBorder{0.62f, 0.62f, 0.65f, 1};
constexpr igColor kText{0, 0, 0, 1};
constexpr igColor kGreyText{0.55f, 0.55f, 0.55f, 1};
constexpr igColor kWhite{1, 1, 1, 1};

std::u16string TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

bool IsDialog(HWND window) {
    WCHAR name[16]{};
    return GetClassNameW(window, name, 16) > 0 && std::u16string(name) == u"#32770";
}

// The window's place in the frame's client area.
RECT PlaceIn(HWND frame, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(frame, &topLeft);
    return {topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

void DrawTextIn(RasterGraphics& g, const std::u16string& text, const RECT& r, const igColor& color,
                bool centred) {
    if (text.empty()) return;
    g.SaveState();
    g.ClipToRect({Quarn::Coord(r.left), Quarn::Coord(r.top), Quarn::Coord(r.right - r.left),
                  Quarn::Coord(r.bottom - r.top)});
    g.SetFillColor(color);
    // The text engine measures nothing here: a centred caption starts at an even share of its width.
    const double advance = double(text.size()) * kControlFontSize * 0.55;
    const double x = centred ? r.left + std::max(2.0, (double(r.right - r.left) - advance) / 2) : r.left + 3;
    const double baseline = (r.top + r.bottom) / 2.0 + kControlFontSize * 0.35;
    g.DrawText(text, {Quarn::Coord(x), Quarn::Coord(baseline)}, kControlFontSize);
    g.RestoreState();
}

// A static's text: one line centred in its place, or, when it holds line
// breaks, its lines from its top, each wrapped at blanks as the dialog's
// layout wraps them.
void DrawStaticText(RasterGraphics& g, const std::u16string& text, const RECT& r, const igColor& color) {
    if (text.find(u'\n') == std::u16string::npos) return DrawTextIn(g, text, r, color, false);
    const double charWidth = kControlFontSize * 0.55;
    const size_t perLine = size_t(std::max(1.0, double(r.right - r.left - 6) / charWidth));
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'\n', start);
        std::u16string rest = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        do {
            size_t cut = rest.size();
            if (cut > perLine) {
                cut = rest.rfind(u' ', perLine);
                if (cut == std::u16string::npos || cut == 0) cut = perLine;
            }
            lines.push_back(rest.substr(0, cut));
            rest = cut < rest.size() ? rest.substr(rest[cut] == u' ' ? cut + 1 : cut) : std::u16string();
        } while (!rest.empty());
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    // The lines share the height the layout gave the text, none taller than the font's line.
    const LONG lineHeight = std::clamp<LONG>((r.bottom - r.top) / LONG(lines.size()), LONG(kControlFontSize),
                                             LONG(std::ceil(kControlFontSize * 1.35)));
    for (size_t i = 0; i < lines.size(); ++i) {
        const LONG top = r.top + LONG(i) * lineHeight;
        if (top >= r.bottom) break;
        DrawTextIn(g, lines[i], RECT{r.left, top, r.right, std::min(r.bottom, top + lineHeight)}, color, false);
    }
}

void Box(RasterGraphics& g, const RECT& r, const igColor& fill) {
    const Quarn::CoordRect rect{Quarn::Coord(r.left), Quarn::Coord(r.top), Quarn::Coord(r.right - r.left),
                                Quarn::Coord(r.bottom - r.top)};
    g.SetFillColor(fill);
    g.FillRect(rect);
    g.SetStrokeColor(kBorder);
    g.SetStrokeWidth(1);
    g.StrokeRect({rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1});
}

// A button's or picture item's picture (a 32-bit DIB section, premultiplied)
// as an image; none when the item has none.
IImage::Ptr ImageOfBitmap(HGDIOBJ bitmap) {
    BITMAP info;
    if (!bitmap || !GetObjectW(bitmap, int(sizeof info), &info) || !info.bmBits) return nullptr;
    IImage::Ptr image = IImage::CreateWithSize(info.bmWidth, info.bmHeight);
    if (!image) return nullptr;
    std::copy_n(static_cast<const uint32_t*>(info.bmBits), size_t(info.bmWidth) * size_t(info.bmHeight),
                image->GetBits());
    return image;
}

IImage::Ptr ButtonImage(HWND item, UINT message = BM_GETIMAGE) {
    return ImageOfBitmap(reinterpret_cast<HGDIOBJ>(SendMessageW(item, message, IMAGE_BITMAP, 0)));
}

// A row's text after its picture, when it has one (LB_SETROWIMAGE), faded with the item.
void DrawRowIn(RasterGraphics& g, HWND item, LRESULT row, const std::u16string& text, const RECT& r,
               const igColor& ink, bool enabled) {
    const IImage::Ptr image = ImageOfBitmap(reinterpret_cast<HGDIOBJ>(SendMessageW(item, LB_GETROWIMAGE, WPARAM(row), 0)));
    if (!image) {
        DrawTextIn(g, text, r, ink, false);
        return;
    }
    const LONG top = (r.top + r.bottom - image->GetHeight()) / 2;
    if (!enabled) g.SetAlpha(0.35);
    g.DrawImage(image.get(), {Quarn::Coord(r.left + 3), Quarn::Coord(top), Quarn::Coord(image->GetWidth()),
                              Quarn::Coord(image->GetHeight())});
    if (!enabled) g.SetAlpha(1);
    DrawTextIn(g, text, RECT{r.left + 5 + image->GetWidth(), r.top, r.right, r.bottom}, ink, false);
}

constexpr LONG kMark = 12;

// A check box's square at the left of `r`, its mark in it when checked.
void DrawCheckBox(RasterGraphics& g, const RECT& r, bool checked, const igColor& ink) {
    const LONG top = (r.top + r.bottom - kMark) / 2;
    Box(g, RECT{r.left + 2, top, r.left + 2 + kMark, top + kMark}, kWhite);
    if (!checked) return;
    const Quarn::CoordRect box{Quarn::Coord(r.left + 2), Quarn::Coord(top), Quarn::Coord(kMark),
                               Quarn::Coord(kMark)};
    g.SetStrokeColor(ink);
    g.SetStrokeWidth(2);
    g.StrokeLine({box.x + 2.5, box.y + 6}, {box.x + 5, box.y + 9});
    g.StrokeLine({box.x + 5, box.y + 9}, {box.x + 9.5, box.y + 3});
}

// One control of a bar or a dialog, as the user sees it, where it lies in the picture.
// A dialog's check box or radio button: its box (round for a radio) before
// the caption, marked when it stands checked.
void DrawCheckMarkItem(RasterGraphics& g, HWND item, const RECT& r, const igColor& ink, bool radio) {
    const LONG top = (r.top + r.bottom - kMark) / 2;
    const Quarn::CoordRect box{Quarn::Coord(r.left + 2), Quarn::Coord(top), Quarn::Coord(kMark), Quarn::Coord(kMark)};
    const bool checked = SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (radio) {
        g.SetFillColor(kWhite);
        g.BeginPath();
        g.AddEllipseInRect(box);
        g.FillPath();
        g.SetStrokeColor(kBorder);
        g.SetStrokeWidth(1);
        g.BeginPath();
        g.AddEllipseInRect({box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1});
        g.StrokePath();
        if (checked) {
            g.SetFillColor(ink);
            g.BeginPath();
            g.AddEllipseInRect({box.x + 3, box.y + 3, box.width - 6, box.height - 6});
            g.FillPath();
        }
    } else {
        DrawCheckBox(g, r, checked, ink);
    }
    DrawTextIn(g, TextOf(item), RECT{r.left + 2 + kMark + 3, r.top, r.right, r.bottom}, ink, false);
}

void DrawControlAt(RasterGraphics& g, HWND item, const RECT& r, bool inDialog = false) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool enabled = IsWindowEnabled(item) != FALSE;
    const igColor& ink = enabled ? kText : kGreyText;
    // A control that draws its own face shows it.
    if (const auto* drawn = dynamic_cast<const IDrawnControl*>(CWnd::FromHandlePermanent(item))) {
        drawn->DrawFace(g, r);
        return;
    }
    const DialogItemKind kind = GetDialogItemKind(item);
    if (inDialog && (kind == DialogItemKind::kCheckBox || kind == DialogItemKind::kRadio))
        return DrawCheckMarkItem(g, item, r, ink, kind == DialogItemKind::kRadio);
    switch (kind) {
    case DialogItemKind::kCombo:
        // A drop-down shows the row chosen.
        if (const auto* popup = dynamic_cast<const COVPopupCtl*>(CWnd::FromHandlePermanent(item))) {
            Box(g, r, kWhite);
            DrawTextIn(g, popup->GetItemText(popup->GetSelectedItem()), r, ink, false);
            break;
        }
        Box(g, r, kWhite);
        // One filled with rows shows the row chosen, as a pop-up does.
        if (const auto chosen = SendMessageW(item, LB_GETCURSEL, 0, 0);
            chosen >= 0 && chosen < SendMessageW(item, LB_GETCOUNT, 0, 0)) {
            std::u16string text;
            SendMessageW(item, LB_GETTEXT, WPARAM(chosen), LPARAM(&text));
            DrawRowIn(g, item, chosen, text, r, ink, enabled);
            break;
        }
        DrawTextIn(g, TextOf(item), r, ink, false);
        break;
    case DialogItemKind::kStatic: {
        // A label on a window's own face takes the colour that window gives it.
        const auto* face = dynamic_cast<const IControlBackground*>(CWnd::FromHandlePermanent(GetParent(item)));
        if (face && enabled) {
            const COLORREF colour = face->GetControlTextColor(item);
            DrawStaticText(g, TextOf(item), r,
                           igColor{float(GetRValue(colour)) / 255, float(GetGValue(colour)) / 255,
                                   float(GetBValue(colour)) / 255, 1});
            break;
        }
        DrawStaticText(g, TextOf(item), r, ink);
        break;
    }
    case DialogItemKind::kList: {
        // A list shows its rows from its top, as many as its box holds, the
        // chosen one marked; one a list model stands in shows the model's
        // columns as its control draws them.
        Box(g, r, kWhite);
        if (const auto* modelled = dynamic_cast<const XDialogListItem*>(CWnd::FromHandlePermanent(item))) {
            if (const IImage::Ptr rows = modelled->GetListCtrl().DrawPicture(int(r.right - r.left - 2))) {
                g.SaveState();
                g.ClipToRect({Quarn::Coord(r.left + 1), Quarn::Coord(r.top + 1),
                              Quarn::Coord(r.right - r.left - 2), Quarn::Coord(r.bottom - r.top - 2)});
                g.DrawImage(rows.get(), {Quarn::Coord(r.left + 1), Quarn::Coord(r.top + 1),
                                         Quarn::Coord(rows->GetWidth()), Quarn::Coord(rows->GetHeight())});
                g.RestoreState();
            }
            break;
        }
        const auto count = SendMessageW(item, LB_GETCOUNT, 0, 0);
        const auto chosen = SendMessageW(item, LB_GETCURSEL, 0, 0);
        const bool checkRows = SendMessageW(item, LB_GETCHECKROWS, 0, 0) != FALSE;
        const LONG rowHeight = LONG(kControlFontSize * 1.5);
        for (LRESULT row = 0; row < count; ++row) {
            const LONG top = r.top + 2 + LONG(row) * rowHeight;
            if (top + rowHeight > r.bottom - 1) break;
            std::u16string text;
            SendMessageW(item, LB_GETTEXT, WPARAM(row), LPARAM(&text));
            const RECT line{r.left + 1, top, r.right - 1, top + rowHeight};
            if (row == chosen) {
                g.SetFillColor(enabled ? igColor{0.80f, 0.85f, 0.95f, 1} : kFace);
                g.FillRect({Quarn::Coord(line.left), Quarn::Coord(line.top), Quarn::Coord(line.right - line.left),
                            Quarn::Coord(rowHeight)});
            }
            if (checkRows) {
                // Each row's check box before its text.
                DrawCheckBox(g, line, SendMessageW(item, LB_GETROWCHECK, WPARAM(row), 0) == BST_CHECKED, ink);
                DrawRowIn(g, item, row, text,
                          RECT{line.left + 2 + kMark + 1, line.top, line.right, line.bottom}, ink, enabled);
                continue;
            }
            DrawRowIn(g, item, row, text, line, ink, enabled);
        }
        break;
    }
    case DialogItemKind::kPicture:
        // Its picture at its own size, from the item's top-left.
        if (const IImage::Ptr image = ButtonImage(item, STM_GETIMAGE))
            g.DrawImage(image.get(), {Quarn::Coord(r.left), Quarn::Coord(r.top), Quarn::Coord(image->GetWidth()),
                                      Quarn::Coord(image->GetHeight())});
        break;
    case DialogItemKind::kEdit:
        Box(g, r, kWhite);
        DrawTextIn(g, TextOf(item), r, ink, false);
        break;
    case DialogItemKind::kSlider: {
        RECT channel{};
        SendMessageW(item, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
        RECT thumb{};
        SendMessageW(item, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
        const auto shift = [&](RECT c) {
            return RECT{c.left + r.left, c.top + r.top, c.right + r.left, c.bottom + r.top};
        };
        Box(g, shift(channel), kWhite);
        Box(g, shift(thumb), enabled ? igColor{0.78f, 0.80f, 0.86f, 1} : kFace);
        break;
    }
    case DialogItemKind::kButton:
    case DialogItemKind::kDefaultButton:
    case DialogItemKind::kCheckBox:
    case DialogItemKind::kRadio:
        // A checked button (the view style shown) stands pressed in.
        Box(g, r, SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED ? igColor{0.80f, 0.82f, 0.87f, 1}
                                                                        : igColor{0.97f, 0.97f, 0.98f, 1});
        if (const IImage::Ptr image = ButtonImage(item)) {
            // The picture stands before the caption; a greyed button shows it faded.
            const LONG top = (r.top + r.bottom - image->GetHeight()) / 2;
            const Quarn::CoordRect place{Quarn::Coord(r.left + 4), Quarn::Coord(top), Quarn::Coord(image->GetWidth()),
                                         Quarn::Coord(image->GetHeight())};
            if (!enabled) g.SetAlpha(0.35);
            g.DrawImage(image.get(), place);
            if (!enabled) g.SetAlpha(1);
            DrawTextIn(g, TextOf(item), RECT{r.left + 5 + image->GetWidth(), r.top, r.right, r.bottom}, ink, false);
            break;
        }
        DrawTextIn(g, TextOf(item), r, ink, true);
        break;
    default:
        Box(g, r, kWhite);
        DrawTextIn(g, TextOf(item), r, ink, false);
        break;
    }
}

// A tip's box with a row for each of its lines.
void DrawToolTipIn(RasterGraphics& g, const std::u16string& text, const RECT& r) {
    Box(g, r, igColor{1.0f, 1.0f, 0.88f, 1});
    const std::vector<std::u16string> lines = Win::ToolTipLines(text);
    const LONG row = (r.bottom - r.top) / LONG(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const LONG top = r.top + LONG(i) * row;
        DrawTextIn(g, lines[i], RECT{r.left, top, r.right, top + row}, kText, false);
    }
}

// The tip, over everything else, where it stands in the frame.
void DrawToolTip(RasterGraphics& g, HWND frame, const Win::ToolTipWindow& tip) {
    POINT topLeft{tip.rect.left, tip.rect.top};
    ScreenToClient(frame, &topLeft);
    DrawToolTipIn(g, tip.text,
                  RECT{topLeft.x, topLeft.y, topLeft.x + (tip.rect.right - tip.rect.left),
                       topLeft.y + (tip.rect.bottom - tip.rect.top)});
}

// The width of a text in a face at a size, by the backend in force.
double MeasureInFace(std::u16string_view text, std::u16string_view face, double size) {
    if (igGetTextBackend() != igTextBackend::kFonts) return igFontModel::Measure(text) * size;
    igTextSpan span;
    span.length = text.size();
    span.family = std::u16string(face);
    span.size = size;
    return igMeasureText(text, span);
}

constexpr igColor kCompositionFace{1.0f, 0.98f, 0.9f, 1};

// The input method's own composition window over everything but the tip:
// its text in the font the window gave it, underlined with dots, the box's
// top left at the point the window placed it (or the client area's top left
// by default), kept inside the placed area's right edge.
void DrawCompositionWindow(RasterGraphics& g, HWND frame, const Win::CompositionWindowState& shown) {
    const std::u16string face = shown.font.lfFaceName[0] ? std::u16string(shown.font.lfFaceName) : u"Sans";
    const double size = shown.font.lfHeight < 0 ? double(-shown.font.lfHeight)
                        : shown.font.lfHeight > 0 ? double(shown.font.lfHeight)
                                                  : kControlFontSize;
    POINT at{0, 0};
    if (shown.form.dwStyle != CFS_DEFAULT) at = shown.form.ptCurrentPos;
    const LONG width = LONG(std::ceil(MeasureInFace(shown.text, face, size))) + 6;
    const LONG height = LONG(std::ceil(size * 1.3)) + 4;
    if (shown.form.dwStyle == CFS_RECT && shown.form.rcArea.right > shown.form.rcArea.left)
        at.x = std::max(shown.form.rcArea.left, std::min(at.x, shown.form.rcArea.right - width));
    ClientToScreen(shown.window, &at);
    ScreenToClient(frame, &at);
    const RECT r{at.x, at.y, at.x + width, at.y + height};
    Box(g, r, kCompositionFace);
    const double baseline = r.top + 2 + size;
    g.DrawStyledText(Quarn::unistring(shown.text), {Quarn::Coord(r.left + 3), Quarn::Coord(baseline)},
                     igFontSpec{face, size}, kText);
    g.SaveState();
    g.SetStrokeColor(kText);
    g.SetStrokeWidth(1);
    g.SetLineDash({1, 1}, 0);
    const double underline = std::min(double(r.bottom) - 1.5, baseline + 2.5);
    g.StrokeLine({Quarn::Coord(r.left + 3), Quarn::Coord(underline)}, {Quarn::Coord(r.right - 3), Quarn::Coord(underline)});
    g.RestoreState();
}

// A drop-down's drawn surface and its place in the frame.
struct Overlay {
    RECT place;
    RECT surfacePlace;
    Win::WindowSurface surface;
};

// A window over the picture, with its one-pixel border, where it stands.
void DrawOverlay(RasterGraphics& g, IImage& image, const Overlay& overlay) {
    const RECT& r = overlay.place;
    uint32_t* bits = image.GetBits();
    const int width = image.GetWidth(), height = image.GetHeight();
    const int left = overlay.surfacePlace.left, surfaceTop = overlay.surfacePlace.top;
    for (int y = 0; y < overlay.surface.height; ++y) {
        const int row = surfaceTop + y;
        if (row < 0 || row >= height) continue;
        for (int x = 0; x < overlay.surface.width; ++x) {
            const int column = left + x;
            if (column >= 0 && column < width) bits[ptrdiff_t(row) * width + column] = overlay.surface.At(x, y);
        }
    }
    g.SetStrokeColor(kBorder);
    g.SetStrokeWidth(1);
    g.StrokeRect({Quarn::Coord(r.left + 0.5), Quarn::Coord(r.top + 0.5), Quarn::Coord(r.right - r.left - 1),
                  Quarn::Coord(r.bottom - r.top - 1)});
}

/// The window kind of document windows (XMLWindow's).
constexpr int kDocumentWindowKind = 10;

void FindMonthCalendars(HWND window, std::vector<HWND>& found) {
    if (!IsWindowVisible(window)) return;
    Win::MonthCalView view;
    if (Win::GetMonthCalView(window, view)) found.push_back(window);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        FindMonthCalendars(child, found);
}

// The drop-downs that lie over the document windows: the other visible
// children of their MDI client, nearest first.
std::vector<HWND> DropDownsOver(HWND frame) {
    std::vector<HWND> found;
    const HWND client = GetParent(frame);
    if (!client) return found;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && Win::IsDropDownWindow(child)) found.push_back(child);
    return found;
}

RECT Offset(const RECT& r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

std::u16string Numeral(int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// A month calendar where it lies in the picture (`at`: its client's top-left).
void DrawMonthCalendar(RasterGraphics& g, HWND calendar, POINT at) {
    Win::MonthCalView view;
    RECT client{};
    if (!Win::GetMonthCalView(calendar, view) || !GetClientRect(calendar, &client)) return;
    static constexpr const char16_t* kMonths[] = {u"January", u"February", u"March",     u"April",
                                                  u"May",     u"June",     u"July",      u"August",
                                                  u"September", u"October", u"November", u"December"};
    static constexpr const char16_t* kDayNames[] = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    using Layout = Win::MonthCalLayout;
    Box(g, Offset(client, at.x, at.y), kWhite);
    const std::u16string title = std::u16string(kMonths[view.month - 1]) + u" " + Numeral(view.year);
    DrawTextIn(g, title, Offset(Layout::Title(), at.x, at.y), kText, true);
    DrawTextIn(g, u"<", Offset(Layout::PreviousArrow(), at.x, at.y), kText, true);
    DrawTextIn(g, u">", Offset(Layout::NextArrow(), at.x, at.y), kText, true);
    for (int column = 0; column < 7; ++column) {
        RECT name = Layout::Cell(0, column);
        name = Offset(name, at.x, at.y - Layout::kCellHeight);
        DrawTextIn(g, kDayNames[column], name, kGreyText, true);
    }
    const int32_t selected = Win::SystemTimeToDays(view.selection);
    const int32_t today = Win::SystemTimeToDays(view.today);
    for (int week = 0; week < Layout::kWeeks; ++week)
        for (int column = 0; column < 7; ++column) {
            const int32_t days = view.firstCellDays + week * 7 + column;
            const SYSTEMTIME day = Win::DaysToSystemTime(days);
            const RECT cell = Offset(Layout::Cell(week, column), at.x, at.y);
            const Quarn::CoordRect area{Quarn::Coord(cell.left + 2), Quarn::Coord(cell.top + 1),
                                        Quarn::Coord(cell.right - cell.left - 4), Quarn::Coord(cell.bottom - cell.top - 2)};
            if (days == selected) {
                g.SetFillColor(igColor{0.20f, 0.42f, 0.80f, 1});
                g.FillRect(area);
            } else if (days == today) {
                g.SetStrokeColor(igColor{0.80f, 0.20f, 0.20f, 1});
                g.SetStrokeWidth(1);
                g.StrokeRect({area.x + 0.5, area.y + 0.5, area.width - 1, area.height - 1});
            }
            const igColor& ink = days == selected ? kWhite : day.wMonth == view.month ? kText : kGreyText;
            DrawTextIn(g, Numeral(day.wDay), cell, ink, true);
        }
    const std::u16string todayText = u"Today: " + Numeral(view.today.wMonth) + u"/" + Numeral(view.today.wDay) +
                                     u"/" + Numeral(view.today.wYear);
    DrawTextIn(g, todayText, Offset(Layout::Today(), at.x, at.y), kText, false);
}

// A bar over a document window's views: a dialog inside the document window.
bool IsBarOverDocument(HWND window) {
    return window && IsDialog(window) && Win::GetWindowKind(GetParent(window)) == kDocumentWindowKind;
}

// The part of a window that has a face of its own, in its client
// coordinates: the whole of a bar over a document, of a control on such a bar
// or of a drop-down's calendar, and the band of a document window above its
// views, which its bars stand on. Empty for any other window.
RECT FacePart(HWND window, LONG width, LONG height) {
    Win::MonthCalView view;
    if (Win::GetMonthCalView(window, view) || IsBarOverDocument(window) ||
        IsBarOverDocument(GetParent(window)))
        return RECT{0, 0, width, height};
    if (Win::GetWindowKind(window) == kDocumentWindowKind)
        if (const HWND host = Win::FindLargestDrawnWindow(window); host && host != window)
            return RECT{0, 0, width, std::clamp<LONG>(PlaceIn(window, host).top, 0, height)};
    return RECT{};
}

// The face of a window that keeps no surface, where it lies in the picture
// (`r`: the window's place); false for a window without one.
bool DrawWindowFace(RasterGraphics& g, HWND window, const RECT& r) {
    const RECT part = FacePart(window, r.right - r.left, r.bottom - r.top);
    if (part.right <= part.left || part.bottom <= part.top) return false;
    if (Win::MonthCalView view; Win::GetMonthCalView(window, view)) {
        DrawMonthCalendar(g, window, POINT{r.left, r.top});
    } else if (IsBarOverDocument(GetParent(window))) {
        DrawControlAt(g, window, r);
    } else {
        // A bar shows its own face, when it paints one, on the bars' face.
        g.SetFillColor(kFace);
        g.FillRect({Quarn::Coord(r.left + part.left), Quarn::Coord(r.top + part.top),
                    Quarn::Coord(part.right - part.left), Quarn::Coord(part.bottom - part.top)});
        if (const auto* face = dynamic_cast<const IDrawnControl*>(CWnd::FromHandlePermanent(window)))
            face->DrawFace(g, r);
    }
    return true;
}

// The modal dialogs up over the program's windows, farthest first: a run that
// leaves one up pictures it over the window.
bool IsPalette(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

std::vector<HWND> ModalDialogsUp(bool palettes = false) {
    std::vector<HWND> found;
    for (HWND window : Win::GetTopLevelWindows())
        if (IsWindowVisible(window) && IsDialog(window) && IsPalette(window) == palettes) found.push_back(window);
    std::reverse(found.begin(), found.end());
    return found;
}

// The palettes up beside the program's windows (the inspector): a picture
// shows them where they stand, at its right edge, under any modal dialog.
std::vector<HWND> PalettesUp() {
    return ModalDialogsUp(true);
}

// A dialog's own items (not its pages) as a template: headless, items carry
// no places, so the picture lays them out as the desktop front does.
Quarn::DialogTemplate ItemsOf(HWND dialog, std::vector<HWND>& items) {
    Quarn::DialogTemplate t;
    RECT size{};
    GetWindowRect(dialog, &size);
    t.width = uint32_t(std::max<LONG>(size.right - size.left, 0));
    t.height = uint32_t(std::max<LONG>(size.bottom - size.top, 0));
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        if (IsDialog(item)) continue;
        Quarn::DialogItemTemplate entry;
        entry.id = uint32_t(GetWindowLongPtrW(item, GWLP_ID));
        entry.kind = GetDialogItemKind(item);
        entry.visible = IsWindowVisible(item) != FALSE;
        entry.enabled = IsWindowEnabled(item) != FALSE;
        entry.text = Quarn::unistring(TextOf(item)).ToUTF8();
        t.items.push_back(entry);
        items.push_back(item);
    }
    return t;
}

// Draws the laid-out items at `origin`; the size they take. A dialog the
// user may resize has placed its items itself, as its size asks: they are
// drawn where they stand.
SIZE DrawLaidOutItems(RasterGraphics& g, HWND dialog, POINT origin, bool draw) {
    std::vector<HWND> items;
    if (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_THICKFRAME) {
        RECT frame{};
        GetWindowRect(dialog, &frame);
        if (draw)
            for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
                if (IsDialog(item) || !IsWindowVisible(item)) continue;
                RECT r{};
                GetWindowRect(item, &r);
                DrawControlAt(g, item,
                              RECT{origin.x + r.left - frame.left, origin.y + r.top - frame.top,
                                   origin.x + r.right - frame.left, origin.y + r.bottom - frame.top},
                              true);
            }
        return SIZE{frame.right - frame.left, frame.bottom - frame.top};
    }
    const XDialogLayout layout = LayOutDialog(ItemsOf(dialog, items), XDefaultTextMetrics());
    if (draw)
        for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
            const XDialogItemPlace& place = layout.items[i];
            if (!place.visible) continue;
            DrawControlAt(g, items[i],
                          RECT{origin.x + place.rect.left, origin.y + place.rect.top, origin.x + place.rect.right(),
                               origin.y + place.rect.bottom()},
                          true);
        }
    return SIZE{layout.width, layout.height};
}

// A page's tab shows its template's caption.
// A page's caption from its template; a page not made yet has no window to
// read a title from.
std::u16string PageCaption(const CDialog* page, HWND window) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data =
        page && module ? module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, page->GetTemplateId()) : nullptr;
    Quarn::DialogTemplate t;
    if (!data || !Quarn::DialogTemplate::Decode(*data, t)) return window ? TextOf(window) : std::u16string();
    return Quarn::unistring::FromUTF8(t.caption);
}

// A dialog over the picture, centred near its top (a palette at its right
// edge): its face, its title strip, a sheet's page tabs and the page in
// front, and its own items.
void DrawDialog(RasterGraphics& g, const IImage& image, HWND dialog) {
    constexpr LONG kTitleHeight = 24, kTabHeight = 26;
    struct Tab {
        std::u16string caption;
        bool front{false};
    };
    std::vector<Tab> pages;
    HWND front = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsDialog(child) && IsWindowVisible(child)) front = child;
    // A sheet is known by its pages: the one made knows the sheet, which knows them all.
    const CPropertySheet* owner = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && !owner; child = GetWindow(child, GW_HWNDNEXT))
        if (const auto* page = dynamic_cast<const CPropertyPage*>(CWnd::FromHandlePermanent(child)))
            owner = page->GetSheet();
    if (owner) {
        // Every page has its tab, also those the user has not opened yet.
        for (int i = 0; i < owner->GetPageCount(); ++i) {
            const CPropertyPage* page = owner->GetPage(i);
            const HWND window = page->GetSafeHwnd();
            pages.push_back(Tab{PageCaption(page, window), window && window == front});
        }
    } else {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsDialog(child))
                pages.push_back(Tab{PageCaption(dynamic_cast<const CDialog*>(CWnd::FromHandlePermanent(child)), child),
                                    child == front});
    }
    const SIZE page = front ? DrawLaidOutItems(g, front, {}, false) : SIZE{};
    const SIZE own = DrawLaidOutItems(g, dialog, {}, false);
    const LONG width = std::max(page.cx, own.cx);
    const LONG tabs = pages.empty() ? 0 : kTabHeight;
    const LONG height = kTitleHeight + tabs + page.cy + own.cy;
    const LONG left = std::max<LONG>(IsPalette(dialog) ? image.GetWidth() - width - 8 : (image.GetWidth() - width) / 2, 0);
    const LONG top = 40;
    Box(g, RECT{left, top, left + width, top + height}, kFace);
    Box(g, RECT{left, top, left + width, top + kTitleHeight}, igColor{0.84f, 0.86f, 0.90f, 1});
    DrawTextIn(g, TextOf(dialog), RECT{left + 4, top, left + width, top + kTitleHeight}, kText, false);
    LONG tabLeft = left + 8;
    for (const Tab& tab : pages) {
        const LONG tabWidth = LONG(tab.caption.size()) * 8 + 20;
        Box(g, RECT{tabLeft, top + kTitleHeight + 2, tabLeft + tabWidth, top + kTitleHeight + tabs},
            tab.front ? kFace : igColor{0.86f, 0.86f, 0.88f, 1});
        DrawTextIn(g, tab.caption,
                   RECT{tabLeft, top + kTitleHeight + 2, tabLeft + tabWidth, top + kTitleHeight + tabs}, kText, true);
        tabLeft += tabWidth + 2;
    }
    if (front) DrawLaidOutItems(g, front, POINT{left, top + kTitleHeight + tabs}, true);
    // The dialog's own items (a sheet's OK and Cancel) below its page, to the right.
    DrawLaidOutItems(g, dialog, POINT{left + width - own.cx, top + kTitleHeight + tabs + page.cy}, true);
}

} // namespace

int MeasureToolTipLine(std::u16string_view line) {
    // As DrawTextIn draws it: the control font, by the backend in force.
    double width = 0;
    if (igGetTextBackend() == igTextBackend::kFonts) {
        igTextSpan span;
        span.length = line.size();
        span.size = kControlFontSize;
        width = igMeasureText(line, span);
    } else {
        width = igFontModel::Measure(line) * kControlFontSize;
    }
    return int(std::ceil(width));
}

bool WriteFrontWindowPicture(void* window, const std::string& path, std::string& error) {
    const HWND frame = static_cast<HWND>(window);
    HWND drawn = Win::FindLargestDrawnWindow(frame);
    if (!drawn) {
        error = "the window has not been drawn yet";
        return false;
    }
    const auto written = [&](const Quarn::Error& result) {
        if (!result.IsError()) return true;
        error = "error " + std::to_string(result.GetError());
        return false;
    };
    // The bars above the view host make the top of the picture; without any,
    // the picture is the host's.
    const RECT host = drawn == frame ? RECT{} : PlaceIn(frame, drawn);
    Win::ToolTipWindow tip = Win::GetToolTipWindow();
    // Another window's tip is not in this picture.
    HWND inside = tip.tool;
    while (inside && inside != frame)
        inside = GetParent(inside);
    if (!inside) tip.shown = false;
    Win::CompositionWindowState composition;
    bool composing = Win::GetCompositionWindowState(composition);
    for (inside = composing ? composition.window : nullptr; inside && inside != frame;)
        inside = GetParent(inside);
    if (!inside) composing = false;
    const std::vector<HWND> dropDowns = DropDownsOver(frame);
    std::vector<HWND> dialogs = PalettesUp();
    for (HWND modal : ModalDialogsUp()) dialogs.push_back(modal);
    if (host.top <= 0 && !tip.shown && !composing && dropDowns.empty() && dialogs.empty())
        return written(WriteWindowPicturePNG(drawn, Quarn::UniversalPath::FromPlatform(path)));
    Win::WindowSurface surface;
    if (!Win::ReadWindowSurface(drawn, surface) || surface.pixels.empty())
        return written(RasterGraphics::kNoViewError);
    const int width = std::max<int>(surface.width + std::max<LONG>(host.left, 0), 1);
    const int top = std::max<int>(host.top, 0);
    const int height = top + surface.height;
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    if (!image) return written(RasterGraphics::kNoViewError);
    RasterGraphics g(image.get());
    DrawWindowFace(g, frame, RECT{0, 0, width, height});
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == drawn || !IsWindowVisible(child) || !IsBarOverDocument(child)) continue;
        // A bar shows its face under its items.
        DrawWindowFace(g, child, PlaceIn(frame, child));
        for (HWND item = GetWindow(child, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
            if (IsWindowVisible(item)) DrawWindowFace(g, item, PlaceIn(frame, item));
    }
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < surface.height; ++y)
        std::copy_n(surface.pixels.begin() + ptrdiff_t(y) * surface.width, surface.width,
                    bits + ptrdiff_t(y + top) * width + std::max<LONG>(host.left, 0));
    // The farthest first, so that the nearest lies on top. A calendar is
    // drawn from what it shows; any other drop-down from its drawn surface.
    for (auto dropDown = dropDowns.rbegin(); dropDown != dropDowns.rend(); ++dropDown) {
        std::vector<HWND> calendars;
        FindMonthCalendars(*dropDown, calendars);
        for (HWND calendar : calendars) {
            POINT at{0, 0};
            ClientToScreen(calendar, &at);
            ScreenToClient(drawn, &at);
            RECT client{};
            GetClientRect(calendar, &client);
            DrawWindowFace(g, calendar, Offset(client, at.x + std::max<LONG>(host.left, 0), at.y + top));
        }
        if (!calendars.empty()) continue;
        Overlay overlay;
        const HWND surfaceWindow = Win::FindLargestDrawnWindow(*dropDown);
        if (!surfaceWindow || !Win::ReadWindowSurface(surfaceWindow, overlay.surface) ||
            overlay.surface.pixels.empty())
            continue;
        overlay.place = PlaceIn(frame, *dropDown);
        overlay.surfacePlace = PlaceIn(frame, surfaceWindow);
        DrawOverlay(g, *image, overlay);
    }
    for (HWND dialog : dialogs)
        DrawDialog(g, *image, dialog);
    if (composing) DrawCompositionWindow(g, frame, composition);
    if (tip.shown) DrawToolTip(g, frame, tip);
    return written(RasterGraphics(image.get()).WritePNG(Quarn::UniversalPath::FromPlatform(path)));
}

bool PaintWindowFace(HWND window, int width, int height, RECT& part, std::vector<uint32_t>& pixels) {
    part = FacePart(window, width, height);
    IImage::Ptr image = IImage::CreateWithSize(part.right - part.left, part.bottom - part.top);
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return false;
    RasterGraphics g(image.get());
    if (!DrawWindowFace(g, window, RECT{-part.left, -part.top, width - part.left, height - part.top}))
        return false;
    const uint32_t* bits = image->GetBits();
    pixels.assign(bits, bits + size_t(image->GetWidth()) * size_t(image->GetHeight()));
    return true;
}

bool PaintToolTipFace(const std::u16string& text, int width, int height, std::vector<uint32_t>& pixels) {
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    if (!image) return false;
    RasterGraphics g(image.get());
    DrawToolTipIn(g, text, RECT{0, 0, width, height});
    const uint32_t* bits = image->GetBits();
    pixels.assign(bits, bits + size_t(width) * size_t(height));
    return true;
}
