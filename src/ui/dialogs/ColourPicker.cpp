/*
 * Lets the user pick a colour from palette, theme and recent swatches, in a modal dialog or
 * through a button that opens the modeless palette. ColourPickerItems gives the swatches one run
 * of row numbers, shared by the list, the pictures and the colour lookup, so a click on a picture
 * becomes a list selection and then a colour in ColorPickerModel. The model passes it to its
 * delegate, if it has one; FWXColorPalette is such a delegate and posts the news to its owner.
 * Colours travel as ARGB numbers in which alpha 0 means transparent or no swatch, and theme
 * swatches live as text in the layout's metadata.
 */
#include "ui/dialogs/ColourPicker.h"

#include "ui/dialogs/ColourPalettePopup.h"

#include "constants/ColourPalette.h"
#include "dbcore/DBResource.h"
#include "ovengine/OVLayout.h"
#include "platkit/XColorDialog.h"
#include "platkit/XWndView.h"
#include "viewkit/IGraphics.h"
#include "ui/dialogs/DialogConversions.h"
#include "win/WinGdi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using Quarn::OVStyle;

namespace {

constexpr float kShade = 0.16f;
constexpr int32_t kSwatches = 12;
constexpr int32_t kTexts = 329;
/// The section titles' ids, by section.
constexpr int32_t kSectionTitles[10] = {293, 295, 294, 296, 297, 298, 299, 300, 301, 302};

uint8_t Channel(float value) {
    // Clamps first, so that an out-of-range float cannot wrap in the byte, then drops the
    // fraction: 0.5 gives 127.5 and so 127.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

/// "#rrggbb" (or "#rgb") as a colour; none for any other text.
std::optional<OVStyle::Color> ColorFromCSS(const Quarn::unistring& text) {
    const std::string css = text.ToUTF8();
    // The lengths count the "#": seven characters for the long form, four for the short.
    if (css.empty() || css[0] != '#' || (css.size() != 7 && css.size() != 4)) return std::nullopt;
    uint32_t digits[6] = {};
    const size_t count = css.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(css[i + 1])));
        if (c >= '0' && c <= '9')
            digits[i] = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digits[i] = uint32_t(c - 'a' + 10);
        else
            return std::nullopt;
    }
    // The short form doubles its digit, and multiplying by 17 does that: "a" is 10, giving 170 or
    // 0xAA, the same as "aa".
    const auto channel = [&](int n) {
        return count == 6 ? uint8_t(digits[2 * n] * 16 + digits[2 * n + 1]) : uint8_t(digits[n] * 17);
    };
    return ColorFromRGBBytes(channel(0), channel(1), channel(2));
}

Quarn::unistring SwatchKey(int32_t swatch) {
    // Keys count from 1, so callers holding an index from 0 add 1 first.
    return u"swatch" + Quarn::unistring::FromNumber(static_cast<long long>(swatch));
}

std::optional<OVStyle::Color> StoredSwatch(int32_t swatch, const Quarn::OVLayout& layout) {
    // Text that is not a hex colour counts as no swatch, and this is how the "-" written by CSSOf
    // reads back as an empty place.
    return ColorFromCSS(layout.GetMetadata().Get(SwatchKey(swatch)));
}

// Row 0 moves each channel 16 percent towards black, row 2 moves it 16 percent towards white, and
// row 1 leaves it alone. A channel of 0.5 becomes 0.42, 0.58 or stays 0.5. The result is opaque
// whatever came in.
OVStyle::Color Shaded(OVStyle::Color color, int32_t row) {
    for (float* channel : {&color.red, &color.green, &color.blue}) {
        if (row == 0) *channel *= 1.0f - kShade;
        if (row == 2) *channel += (1.0f - *channel) * kShade;
    }
    color.alpha = 1;
    return color;
}

bool SameInHundredths(const OVStyle::Color& a, const OVStyle::Color& b) {
    // Cuts to whole hundredths without rounding, which absorbs small losses from the trip through
    // bytes. 0.421 and 0.429 both give 42 and match, while 0.429 and 0.431 give 42 and 43 and do
    // not.
    const auto h = [](float v) { return int(v * 100); };
    return h(a.red) == h(b.red) && h(a.green) == h(b.green) && h(a.blue) == h(b.blue) && h(a.alpha) == h(b.alpha);
}

Quarn::unistring CSSOf(uint32_t argb) {
    // The whole number must be 0 to clear a swatch; otherwise the alpha is dropped and the three
    // colour bytes are written.
    if (argb == 0) return u"-";
    // Exactly enough for "#", six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(argb >> 16 & 0xFF), unsigned(argb >> 8 & 0xFF),
                  unsigned(argb & 0xFF));
    return Quarn::unistring::FromUTF8(text);
}

/// "#RRGGBB" as the drop-down names a colour.
Quarn::unistring NameOf(uint32_t argb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(argb >> 16 & 0xFF), unsigned(argb >> 8 & 0xFF),
                  unsigned(argb & 0xFF));
    return Quarn::unistring::FromUTF8(text);
}

std::vector<uint32_t>& RecentColors() {
    // One list for the whole program, shared by the dialog and the palette; it is not stored
    // anywhere here, so it starts empty with the program.
    static std::vector<uint32_t> recent;
    return recent;
}

} // namespace

uint32_t StyleColorToARGB(const OVStyle::Color& color) {
    // No colour has its own answer, 0, because clamping its channels would not tell it apart
    // reliably.
    if (color.IsNoColor()) return 0;
    // Alpha is the top byte, then red, green and blue: opaque red is 0xFFFF0000. The bytes are
    // widened to unsigned before the shift, so alpha does not run into a sign bit.
    return uint32_t(Channel(color.alpha)) << 24 | uint32_t(Channel(color.red)) << 16 |
           uint32_t(Channel(color.green)) << 8 | uint32_t(Channel(color.blue));
}

OVStyle::Color ARGBToStyleColor(uint32_t argb) {
    // An ARGB of 0 comes back with every channel at zero, so callers that care about transparency
    // test the alpha.
    return {float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24 & 0xFF) / 255.0f};
}

OVStyle::Color GetThemeSwatchColor(int32_t cell, const Quarn::OVLayout& layout) {
    if (cell < 0 || cell >= kThemeSwatchCells) return OVStyle::kNoColor;
    // Cells run through the twelve swatches once per shade. Cell 27 is swatch 27 % 12 + 1 = 4 in
    // row 27 / 12 = 2, the lighter shade of "swatch4".
    const std::optional<OVStyle::Color> stored = StoredSwatch(cell % kSwatches + 1, layout);
    return stored ? Shaded(*stored, cell / kSwatches) : OVStyle::kNoColor;
}

// The reverse of GetThemeSwatchColor: it returns a cell number, or -1 when no shade of a stored
// swatch matches. When two swatches hold the same colour, the lower number wins.
int32_t FindThemeSwatchIndex(const OVStyle::Color& color, const Quarn::OVLayout& layout) {
    for (int32_t n = 1; n <= kSwatches; ++n) {
        const std::optional<OVStyle::Color> stored = StoredSwatch(n, layout);
        if (!stored) continue;
        // The plain shade is tried first because black darkened is still black and white lightened
        // is still white; such a colour should name the middle row. For swatch 4 the three answers
        // are 15, 3 and 27.
        if (SameInHundredths(color, Shaded(*stored, 1))) return 11 + n;
        if (SameInHundredths(color, Shaded(*stored, 0))) return n - 1;
        if (SameInHundredths(color, Shaded(*stored, 2))) return 23 + n;
    }
    return -1;
}

void SetThemeSwatch(Quarn::OVLayout& layout, int32_t index, uint32_t argb) {
    // Takes a swatch index from 0 to 11, not a cell number: the darker and lighter shades are
    // worked out on reading and cannot be set.
    if (index < 0 || index >= kSwatches) return;
    // Works on a copy and hands it back whole, so the layout sees a single change through
    // SetMetadata.
    Quarn::ThemeMetadata metadata = layout.GetMetadata();
    metadata.Set(SwatchKey(index + 1), CSSOf(argb));
    layout.SetMetadata(metadata);
}

ColorPickerModel::ColorPickerModel(Quarn::OVLayout* layout, const OVStyle::Color& color,
                                   std::function<void()> beforeThemeChange)
    : mLayout(layout), mColor(StyleColorToARGB(color)), mBeforeThemeChange(std::move(beforeThemeChange)) {
    // No colour, or one nothing of which shows, is the palette's transparent
    // swatch, which the picker then marks as chosen.
    if (color.IsNoColor() || color.alpha <= 0) mColor = StyleColorToARGB(SwatchColor(0));
}

uint32_t ColorPickerModel::GetPaletteColor(int32_t row, int32_t column) const {
    // Outside the grid the answer is 0, the same value that stands for no colour, so callers need
    // no range check of their own.
    if (row < 0 || row >= kPaletteRows || column < 0 || column >= kColumns) return 0;
    return StyleColorToARGB(SwatchColor(row * kColumns + column));
}

uint32_t ColorPickerModel::GetThemeColor(int32_t row, int32_t column) const {
    // The layout is asked for on each call and may be null, in which case the theme has no colours
    // to show.
    const Quarn::OVLayout* layout = Layout();
    if (!layout || row < 0 || row >= kThemeSwatchRows || column < 0 || column >= kColumns) return 0;
    // This cell number agrees with GetThemeSwatchColor, which divides by kSwatches, as long as
    // kColumns equals kSwatches.
    return StyleColorToARGB(GetThemeSwatchColor(row * kColumns + column, *layout));
}

void ColorPickerModel::SetThemeColor(int32_t index, uint32_t argb) {
    Quarn::OVLayout* layout = Layout();
    if (!layout || index < 0 || index >= kSwatches) return;
    // Runs after the checks, so a refused index leaves no undo step, and before the write, so the
    // step can still capture the old swatch.
    if (mBeforeThemeChange) mBeforeThemeChange();
    SetThemeSwatch(*layout, index, argb);
}

// Takes one swatch out and puts it in at another place, shifting those between by one. Moving 1 to
// 3 gives "swatch2" the old "swatch3", "swatch3" the old "swatch4", and "swatch4" the old
// "swatch2".
bool ColorPickerModel::MoveThemeColor(int32_t from, int32_t to) {
    Quarn::OVLayout* layout = Layout();
    if (!layout || from < 0 || from >= kSwatches || to < 0 || to >= kSwatches) return false;
    // Counts as done, but without calling the undo callback, because nothing changes.
    if (from == to) return true;
    if (mBeforeThemeChange) mBeforeThemeChange();
    const Quarn::unistring moved = layout->GetMetadata().Get(SwatchKey(from + 1));
    const int32_t step = to > from ? 1 : -1;
    Quarn::ThemeMetadata metadata = layout->GetMetadata();
    // Reads come from the layout, which stays unchanged until SetMetadata, while writes go to the
    // copy; so no value is overwritten before it has been read.
    for (int32_t d = from; d != to; d += step)
        metadata.Set(SwatchKey(d + 1), layout->GetMetadata().Get(SwatchKey(d + step + 1)));
    metadata.Set(SwatchKey(to + 1), moved);
    layout->SetMetadata(metadata);
    return true;
}

void ColorPickerModel::SetColor(uint32_t argb) {
    // Stored before the delegate is told, so that a delegate asking the model back finds the new
    // colour. RunColourPicker sets no delegate, and there the colour is simply kept.
    mColor = argb;
    if (mDelegate) mDelegate->OnColorChanged(ARGBToStyleColor(argb));
}

void ColorPickerModel::FocusOwner() const {
    // The model does not own this window, which may have been destroyed since SetOwner, hence the
    // check on the handle.
    if (mOwner && ::IsWindow(mOwner)) ::SetFocus(mOwner);
}

void ColorPickerModel::SetButtonFlag(bool flag) {
    if (!mDelegate) return;
    // The flag is set before the notification, so that the owner finds it in place when it handles
    // the message.
    mDelegate->SetButtonFlag(flag);
    mDelegate->NotifyColorChanged();
}

void ColorPickerModel::SetTracking(bool tracking) {
    if (!mDelegate) return;
    mDelegate->SetTrackingFlag(tracking);
    mDelegate->NotifyState(mDelegate->GetStateFlag(), false);
}

void ColorPickerModel::ClosePalette() {
    CloseColorPalettePopup();
}

bool ColorPickerModel::ShowSystemColorDialog(CWnd* owner) {
    // The system dialog knows no transparency, so a transparent colour starts it at black. The
    // variable carries the starting colour in and the chosen one out.
    uint32_t colorRef = mColor >> 24 == 0 ? 0 : StyleColorToColorRef(ARGBToStyleColor(mColor));
    if (!XDoColorDialog(colorRef, owner)) return false;
    // Forces full alpha, so a colour chosen here is opaque even when the earlier one was
    // transparent.
    SetColor(0xFF000000u | StyleColorToARGB(ColorRefToStyleColor(colorRef)));
    return true;
}

Quarn::unistring ColorPickerModel::GetSectionTitle(int32_t index) {
    // An index without a title gives an empty text. The ids are not in numeric order, so they are
    // looked up in the table and not computed: index 1 is 295 and index 2 is 294.
    if (index < 0 || index >= int32_t(std::size(kSectionTitles))) return {};
    return Quarn::DBResource::GetResourceString(kTexts, kSectionTitles[index]);
}

const std::vector<uint32_t>& ColorPickerModel::GetRecentColors() {
    return RecentColors();
}

void ColorPickerModel::RememberColor(uint32_t argb) {
    std::vector<uint32_t>& recent = RecentColors();
    // Removing the colour before putting it in front keeps it in the list once: remembering C in
    // A, B, C gives C, A, B. What falls beyond kRecentCount is dropped from the old end.
    std::erase(recent, argb);
    recent.insert(recent.begin(), argb);
    if (recent.size() > kRecentCount) recent.resize(kRecentCount);
}

// The dialog -------------------------------------------------------------------------------

namespace {

constexpr int kCell = 16;  // a swatch and the gap after it
// The remaining two pixels of a cell are the gap, which RowAt treats as no swatch; drawing and hit
// testing both depend on these sizes.
constexpr int kSwatch = 14;
// Each section's picture has room for three rows even when fewer are filled, and RowAt numbers the
// rows by it.
constexpr int kSectionRows = 3;
constexpr UINT kSelectionChanged = 1;

/// A picture of up to three rows of swatches; the chosen one framed.
HBITMAP SwatchPicture(const std::vector<std::vector<uint32_t>>& rows, uint32_t chosen, bool markTransparent) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = ColorPickerModel::kColumns * kCell;
    // A negative height puts row 0 at the top, so the pixel index in put is simply y * width + x.
    // The caller gets the bitmap and must delete it.
    info.bmiHeader.biHeight = -kSectionRows * kCell;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    const int width = info.bmiHeader.biWidth;
    auto* pixels = static_cast<uint32_t*>(bits);
    std::fill_n(pixels, size_t(width) * size_t(-info.bmiHeader.biHeight), 0u);
    const auto put = [&](int x, int y, uint32_t pixel) { pixels[size_t(y) * size_t(width) + size_t(x)] = pixel; };
    for (size_t r = 0; r < rows.size() && r < size_t(kSectionRows); ++r)
        for (size_t c = 0; c < rows[r].size() && c < size_t(ColorPickerModel::kColumns); ++c) {
            const uint32_t argb = rows[r][c];
            const int left = int(c) * kCell, top = int(r) * kCell;
            const bool transparent = argb >> 24 == 0;
            if (transparent && !markTransparent) continue; // no colour there: the cell stays empty
            for (int y = 0; y < kSwatch; ++y)
                for (int x = 0; x < kSwatch; ++x) {
                    uint32_t pixel = transparent ? 0xFFFFFFFFu : (0xFF000000u | (argb & 0xFFFFFF));
                    // The transparent swatch: white, crossed by a red line, in a black frame.
                    if (transparent && x == kSwatch - 1 - y) pixel = 0xFFD90B00u;
                    const bool edge = x == 0 || y == 0 || x == kSwatch - 1 || y == kSwatch - 1;
                    // Drawn after the red line, so the frame covers the line's two ends. The
                    // chosen and the transparent swatch get black, the others grey.
                    if (edge) pixel = argb == chosen ? 0xFF000000u : transparent ? 0xFF000000u : 0xFF9E9EA6u;
                    put(left + x, top + y, pixel);
                }
            // The comparison is by colour and not by place, so a colour that stands in several
            // sections is framed in each of them.
            if (argb == chosen) // the chosen swatch: a second frame inside the first
                for (int i = 1; i < kSwatch - 1; ++i) {
                    put(left + i, top + 1, 0xFFFFFFFFu);
                    put(left + i, top + kSwatch - 2, 0xFFFFFFFFu);
                    put(left + 1, top + i, 0xFFFFFFFFu);
                    put(left + kSwatch - 2, top + i, 0xFFFFFFFFu);
                }
        }
    return bitmap;
}

// A section's picture: a click on one of its swatches picks that swatch's
// row of the drop-down, and the dialog hears of it as of a pick there.
class SectionPicture : public CWnd {
public:
    SectionPicture(const ColourPickerItems& items, int section) : mItems(items), mSection(section) {}
    ~SectionPicture() override {
        // Gives the control its own window procedure back before this object goes; otherwise its
        // messages would reach a destroyed object.
        if (m_hWnd) UnsubclassWindow();
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The control finishes its own handling of the release first; the pick comes on top of it
        // and leaves the returned result as it was.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message != WM_LBUTTONUP || !::IsWindowEnabled(m_hWnd)) return result;
        // The coordinates are signed 16-bit values: a release left of or above the picture is
        // negative, and RowAt refuses it. Without the cast it would look like a large positive
        // number.
        const int32_t row =
            mItems.RowAt(mSection, int(int16_t(LOWORD(lParam))), int(int16_t(HIWORD(lParam))));
        HWND dialog = ::GetParent(m_hWnd);
        HWND list = ::GetDlgItem(dialog, ColourPickerItems::kSwatchItem);
        // Setting the selection by message does not notify the dialog, so the notification is sent
        // by hand below. A list that does not take the row answers with another value, and the
        // click is dropped.
        if (row < 0 || !list || ::SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0) != row) return result;
        ::SendMessageW(dialog, WM_COMMAND,
                       MAKEWPARAM(UINT(ColourPickerItems::kSwatchItem), kSelectionChanged),
                       reinterpret_cast<LPARAM>(list));
        return result;
    }

private:
    // The items own the section pictures through mSections, so this reference stays valid as long
    // as the picture exists.
    const ColourPickerItems& mItems;
    int mSection;
};

} // namespace

ColourPickerItems::~ColourPickerItems() {
    // A static control does not delete a bitmap given to it with STM_SETIMAGE, so the pictures are
    // deleted here.
    for (HBITMAP picture : mPictures)
        if (picture) DeleteObject(picture);
}

int32_t ColourPickerItems::RowAt(int section, int x, int y) const {
    // Points in the gap between swatches hit nothing: x 14 and 15 are refused, 16 begins the next
    // column.
    if (x < 0 || y < 0 || x % kCell >= kSwatch || y % kCell >= kSwatch) return -1;
    const int32_t column = x / kCell, row = y / kCell;
    if (column >= ColorPickerModel::kColumns || row >= kSectionRows) return -1;
    switch (section) {
    case 0:
    case 1:
    case 2:
        // In section 1 the point (40, 20) is column 2, row 1, so its list row is (1 * 3 + 1) *
        // kColumns + 2.
        return (section * kSectionRows + row) * ColorPickerModel::kColumns + column;
    case 3:
        // The palette's last row, a blank row, then the recent colours.
        if (row == 0) return (ColorPickerModel::kPaletteRows - 1) * ColorPickerModel::kColumns + column;
        // Places after the last recent colour are empty and have no row in the list.
        return row == 2 && size_t(column) < mRecent.size() ? kFirstRecentRow + column : -1;
    case 4:
        return kFirstThemeRow + row * ColorPickerModel::kColumns + column;
    default:
        return -1;
    }
}

// Splits the list's rows into palette, theme and recent, in the order Fill adds them. A row
// outside them, such as the -1 of an empty selection, gives 0.
uint32_t ColourPickerItems::RowColor(const ColorPickerModel& model, int32_t row) const {
    if (row >= 0 && row < kFirstThemeRow)
        return model.GetPaletteColor(row / ColorPickerModel::kColumns, row % ColorPickerModel::kColumns);
    if (row >= kFirstThemeRow && row < kFirstRecentRow) {
        const int32_t cell = row - kFirstThemeRow;
        return model.GetThemeColor(cell / ColorPickerModel::kColumns, cell % ColorPickerModel::kColumns);
    }
    // A negative row wraps to a huge number here, which does no harm because the return tests the
    // row itself first.
    const size_t recent = size_t(row - kFirstRecentRow);
    return row >= kFirstRecentRow && recent < mRecent.size() ? mRecent[recent] : 0;
}

void ColourPickerItems::Fill(CDialog& dialog, const ColorPickerModel& model) {
    // A copy, so that colours remembered while the dialog is up do not shift the rows already in
    // the list; the next Fill takes them in.
    mRecent = ColorPickerModel::GetRecentColors();
    if (CWnd* list = dialog.GetDlgItem(kSwatchItem)) list->SendMessage(LB_RESETCONTENT, 0, 0);
    for (int32_t row = 0; row < kFirstThemeRow; ++row)
        dialog.AddItemRow(kSwatchItem,
                          row == 0 ? std::u16string(u"Transparent") : std::u16string(NameOf(RowColor(model, row))));
    for (int32_t row = kFirstThemeRow; row < kFirstRecentRow; ++row) {
        const uint32_t argb = RowColor(model, row);
        // An empty theme cell still gets a row, since leaving it out would move the later rows
        // away from the numbers RowAt and RowColor use.
        dialog.AddItemRow(kSwatchItem, u"Theme " + std::u16string(argb ? NameOf(argb) : Quarn::unistring(u"(none)")));
    }
    for (uint32_t argb : mRecent)
        dialog.AddItemRow(kSwatchItem, u"Recent " + std::u16string(NameOf(argb)));
    // The sections' pictures take clicks once (a palette fills the same window again).
    if (mSections.empty())
        for (int section = 0; section <= kThemeItem - kPaletteTopItem; ++section) {
            // The section's number is also its distance from kPaletteTopItem, so these items must
            // be numbered in a run. A control that already has a window object is left alone, and
            // the picture made for it is discarded.
            auto picture = std::make_unique<SectionPicture>(*this, section);
            if (CWnd* item = dialog.GetDlgItem(kPaletteTopItem + section);
                item && !CWnd::FromHandlePermanent(item->m_hWnd) && picture->SubclassWindow(item->m_hWnd))
                mSections.push_back(std::move(picture));
        }
    dialog.SetDlgItemText(kPaletteTitleItem, ColorPickerModel::GetSectionTitle(0));
    dialog.SetDlgItemText(kThemeTitleItem, ColorPickerModel::GetSectionTitle(1));
    ShowChosen(dialog, model);
}

void ColourPickerItems::DrawSections(CDialog& dialog, const ColorPickerModel& model) {
    // The frame of the chosen swatch is part of the pixels, so a change of colour makes the five
    // pictures anew.
    for (HBITMAP picture : mPictures)
        if (picture) DeleteObject(picture);
    mPictures.clear();
    const uint32_t chosen = model.GetColor();
    const auto paletteRows = [&](int32_t first, int32_t count) {
        std::vector<std::vector<uint32_t>> rows;
        for (int32_t r = first; r < first + count; ++r) {
            rows.emplace_back();
            for (int32_t c = 0; c < ColorPickerModel::kColumns; ++c) rows.back().push_back(model.GetPaletteColor(r, c));
        }
        return rows;
    };
    // The palette's ten rows are cut into three sections of three and one with the last row. This
    // split and the blank row that follows must match RowAt, or a click would pick another colour
    // than the one under the mouse.
    std::vector<std::vector<std::vector<uint32_t>>> sections = {paletteRows(0, 3), paletteRows(3, 3),
                                                                paletteRows(6, 3), paletteRows(9, 1)};
    sections.back().push_back({}); // a blank row between the palette and the recent colours
    sections.back().push_back(std::vector<uint32_t>(mRecent.begin(), mRecent.end()));
    std::vector<std::vector<uint32_t>> theme;
    for (int32_t r = 0; r < kThemeSwatchRows; ++r) {
        theme.emplace_back();
        for (int32_t c = 0; c < ColorPickerModel::kColumns; ++c) theme.back().push_back(model.GetThemeColor(r, c));
    }
    sections.push_back(theme);
    for (size_t i = 0; i < sections.size(); ++i) {
        // Only the palette's first cell is the transparent swatch; elsewhere ARGB 0 is no swatch.
        HBITMAP picture = SwatchPicture(sections[i], chosen, i == 0);
        // Kept even when null, which the cleanup skips. The handle stays ours after the control
        // has it.
        mPictures.push_back(picture);
        if (CWnd* item = dialog.GetDlgItem(kPaletteTopItem + int(i)))
            SendMessageW(item->m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(picture));
    }
}

void ColourPickerItems::ShowChosen(CDialog& dialog, const ColorPickerModel& model) {
    const uint32_t argb = model.GetColor();
    // The name leaves out the alpha, so a half-transparent colour reads like its opaque form.
    dialog.SetDlgItemText(kChosenItem, argb >> 24 == 0 ? std::u16string(u"Transparent") : std::u16string(NameOf(argb)));
    DrawSections(dialog, model);
}

CColourPickerDlog::CColourPickerDlog(ColorPickerModel& model, CWnd* parent)
    : COVDialog(kTemplate, nullptr, parent), mModel(model) {}

BOOL CColourPickerDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // After the base class, so that the items exist when they are filled.
    mItems.Fill(*this, mModel);
    return result;
}

BOOL CColourPickerDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kSwatchItem && code == kSelectionChanged) {
        const int32_t row = GetItemSelection(kSwatchItem);
        // A theme cell without a swatch names no colour: the choice stays.
        if (mItems.NamesColor(mModel, row)) {
            // Changes the model alone. The caller's colour and the recent list wait for OK in
            // RunColourPicker, so Cancel drops the pick.
            mModel.SetColor(RowColor(row));
            mItems.ShowChosen(*this, mModel);
        }
        return TRUE;
    }
    if (id == kOtherItem && code == BN_CLICKED) {
        if (mModel.ShowSystemColorDialog(this)) {
            // The system dialog's colour belongs to no row. Without clearing the selection, OnOK
            // would put the row selected earlier back over it.
            SetItemSelection(kSwatchItem, -1);
            mItems.ShowChosen(*this, mModel);
        }
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CColourPickerDlog::OnOK() {
    // A pick made without the drop-down hearing of it (a row set directly) still counts.
    const int32_t row = GetItemSelection(kSwatchItem);
    // A selection of -1 means the colour came from elsewhere or was not touched, and the model
    // keeps what it has.
    if (row >= 0 && mItems.NamesColor(mModel, row)) mModel.SetColor(RowColor(row));
    COVDialog::OnOK();
}

// ---- FWXColorPalette ------------------------------------------------------------

FWXColorPalette::~FWXColorPalette() {
    // The palette it opened reports to it: it closes first.
    CloseColorPaletteOf(this);
    if (m_hWnd) UnsubclassWindow();
}

void FWXColorPalette::OpenPaletteOnClick(std::function<Quarn::OVLayout*()> layoutSource,
                                         std::function<void()> beforeThemeChange) {
    // Until this is called a click merely shows the button pressed and opens nothing. The two
    // callbacks are kept and copied into the request at each opening.
    mOpensPalette = true;
    mLayoutSource = std::move(layoutSource);
    mBeforeThemeChange = std::move(beforeThemeChange);
}

void FWXColorPalette::OpenPalette() {
    if (!m_hWnd) return;
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    ColorPaletteRequest request;
    request.delegate = this;
    request.options = mPickerOptions;
    request.color = mColor;
    request.owner = m_hWnd;
    ::GetWindowRect(m_hWnd, &request.anchor);
    request.layoutSource = mLayoutSource;
    request.beforeThemeChange = mBeforeThemeChange;
    // If another button's palette is already open, that one comes back unchanged and still reports
    // to the other button; the request is then not used.
    ColorPickerUI* palette = OpenColorPalettePopup(request);
    if (!palette) return;
    // Opening only prepares the window; this call brings it up, also when it was open already.
    palette->SetVisible(true);
    // Nobody sees it headless: the scripted user answers it each time it comes forward.
    if (!palette->IsOnDesktop())
        if (ColorPickerInteropWindow* window = palette->GetPickerWindow()) window->TakeScriptedAnswerWhileUp();
}

void FWXColorPalette::OnColorChanged(const OVStyle::Color& color) {
    // The button takes the colour first, so an owner that reads it back when handling the message
    // gets the new one.
    SetButtonColor(color);
    NotifyColorChanged();
}

void FWXColorPalette::NotifyColorChanged() {
    if (!m_hWnd) return;
    // A child control has no owner window, so its parent is used instead.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner) owner = ::GetParent(m_hWnd);
    if (!owner) return;
    // The change is posted, so the owner handles it after the current message is finished, in the
    // form of an ordinary control notification with the button's id and handle.
    const auto id = UINT(GetDlgCtrlID());
    ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, kColorChangedCode), LPARAM(m_hWnd));
}

void FWXColorPalette::OnPaletteOpening() {
    // Sent and not posted, unlike the other two notices to this target, so its handler has
    // finished before OpenPalette shows the window.
    if (mNotifyTarget && m_hWnd)
        ::SendMessageW(mNotifyTarget, kPaletteOpeningMessage, WPARAM(GetDlgCtrlID()), LPARAM(m_hWnd));
}

void FWXColorPalette::NotifyState(bool flag, bool extra) {
    // The flag is bit 0 and the extra one bit 16, so both together arrive as 0x10001.
    if (mNotifyTarget)
        ::PostMessageW(mNotifyTarget, kPaletteStateMessage, WPARAM((flag ? 1 : 0) | (extra ? 0x10000 : 0)),
                       LPARAM(m_hWnd));
}

void FWXColorPalette::OnPaletteClosed() {
    if (mNotifyTarget && m_hWnd)
        ::PostMessageW(mNotifyTarget, kPaletteClosedMessage, WPARAM(GetDlgCtrlID()), LPARAM(m_hWnd));
}

void FWXColorPalette::SetButtonColor(const OVStyle::Color& color) {
    // An equal colour costs no repaint. A real change throws away the cached pictures, so that
    // BM_GETIMAGE builds new ones. The owner is not notified here, which lets DDX_ColorPalette
    // load a value without reporting a change.
    if (color == mColor) return;
    mColor = color;
    mBitmaps.Clear();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void FWXColorPalette::DrawFace(IGraphics& g, const RECT& r) const {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // A face drawn without a window counts as enabled.
    const bool enabled = !m_hWnd || ::IsWindowEnabled(m_hWnd);
    DrawPushButtonFace(g, r, mPressed);
    const auto fill = [&g](LONG left, LONG top, LONG right, LONG bottom, const igColor& colour) {
        // Drops empty or reversed rectangles, so small faces need no special case below.
        if (right <= left || bottom <= top) return;
        g.SetFillColor(colour);
        g.FillRect({Quarn::Coord(left), Quarn::Coord(top), Quarn::Coord(right - left), Quarn::Coord(bottom - top)});
    };
    // The colour's area leaves room for the drop arrow at the right.
    const RECT area{r.left + 3, r.top + 3, r.right - 15, r.bottom - 3};
    if (area.right > area.left && area.bottom > area.top) {
        if (mColor.alpha >= 1) {
            fill(area.left, area.top, area.right, area.bottom, {mColor.red, mColor.green, mColor.blue, 1});
        } else {
            // No colour, or one that lets through what lies behind: white, the
            // largest square of it crossed by a red line and framed in black.
            constexpr igColor kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kRed{217 / 255.f, 11 / 255.f, 0, 1};
            fill(area.left, area.top, area.right, area.bottom, kWhite);
            // A face of 40 by 20 at the origin has an area from 3 to 25 and 3 to 17. The square's
            // side is 14, it starts at x = 3 + (22 - 14) / 2 = 7, and the line runs from x 20 at
            // the top to x 7 at the bottom.
            const LONG side = std::min(area.right - area.left, area.bottom - area.top);
            const LONG left = area.left + (area.right - area.left - side) / 2;
            const LONG top = area.top + (area.bottom - area.top - side) / 2;
            for (LONG i = 0; i < side; ++i)
                fill(left + side - 1 - i, top + i, left + side - i, top + i + 1, kRed);
            // The frame comes after the line and covers its ends.
            fill(left, top, left + side, top + 1, kBlack);
            fill(left, top + side - 1, left + side, top + side, kBlack);
            fill(left, top, left + 1, top + side, kBlack);
            fill(left + side - 1, top, left + side, top + side, kBlack);
        }
    }
    DrawDropArrow(g, r, enabled, mPressed);
}

// The same picture as DrawFace's colour area, as plain pixels row by row: one solid colour when
// opaque, otherwise white with the crossed square in the middle. The red is the same 217, 11, 0 in
// both.
std::vector<uint32_t> FWXColorPalette::SwatchPixels(const OVStyle::Color& color) {
    constexpr int w = kSwatchWidth, h = kSwatchHeight;
    if (color.alpha >= 1) return std::vector<uint32_t>(size_t(w * h), 0xFF000000u | (StyleColorToARGB(color) & 0xFFFFFF));
    std::vector<uint32_t> pixels(size_t(w * h), 0xFFFFFFFFu);
    const int side = std::min(w, h), left = (w - side) / 2, top = (h - side) / 2;
    for (int i = 0; i < side; ++i) pixels[size_t((top + i) * w + left + side - 1 - i)] = 0xFFD90B00u;
    for (int i = 0; i < side; ++i) {
        for (const auto& [x, y] : {std::pair{left + i, top}, std::pair{left + i, top + side - 1},
                                   std::pair{left, top + i}, std::pair{left + side - 1, top + i}})
            pixels[size_t(y * w + x)] = 0xFF000000u;
    }
    return pixels;
}

LRESULT FWXColorPalette::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The colour as its picture, for a face drawn elsewhere (the desktop's).
    if (message == BM_GETIMAGE)
        return wParam == IMAGE_BITMAP
                   ? LRESULT(mBitmaps.Get(false, SwatchPixels(mColor), kSwatchWidth, kSwatchHeight))
                   : 0;
    // Worked out before mPressed changes below: a release counts as a click only after a press on
    // this button.
    const bool click = message == WM_LBUTTONUP && mPressed && ::IsWindowEnabled(m_hWnd);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        mPressed = message == WM_LBUTTONDOWN;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // Opening moves the focus and may make a window, so it waits until the base class has finished
    // with the release.
    if (click && mOpensPalette) OpenPalette();
    return result;
}

FWXColorPalette* AttachColorPalette(XWndView& view, int item) {
    CDialog& dialog = view.GetDialog();
    CWnd* window = dialog.m_hWnd ? dialog.GetDlgItem(item) : nullptr;
    if (!window) return nullptr;
    // An item that already has its colour button returns it, so calling this again does not attach
    // a second one. A new button is handed to the view, and the caller gets a plain pointer.
    if (auto* existing = dynamic_cast<FWXColorPalette*>(CWnd::FromHandlePermanent(window->m_hWnd))) return existing;
    return static_cast<FWXColorPalette*>(view.AddCtlDynamic(item, std::make_unique<FWXColorPalette>()));
}

void DDX_ColorPalette(CDataExchange* pDX, int item, OVStyle::Color& color) {
    CWnd* window = pDX && pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(item) : nullptr;
    auto* button = window ? dynamic_cast<FWXColorPalette*>(CWnd::FromHandlePermanent(window->m_hWnd)) : nullptr;
    // Without a colour button on the item the exchange does nothing, and the caller's colour stays
    // as it was.
    if (!button) return;
    pDX->PrepareCtrl(item);
    // When saving, the button's colour goes to the variable; when loading, it goes the other way.
    if (pDX->m_bSaveAndValidate)
        color = button->GetButtonColor();
    else
        button->SetButtonColor(color);
}

bool RunColourPicker(OVStyle::Color& color, Quarn::OVLayout* layout, std::function<void()> beforeThemeChange,
                     CWnd* parent) {
    ColorPickerModel model(layout, color, std::move(beforeThemeChange));
    CColourPickerDlog dialog(model, parent);
    // Cancel leaves the caller's colour untouched, since the picks went to the model.
    if (dialog.DoModal() != IDOK) return false;
    color = ARGBToStyleColor(model.GetColor());
    // Transparent is a valid answer but does not enter the recent colours.
    if (model.GetColor() >> 24 != 0) ColorPickerModel::RememberColor(model.GetColor());
    return true;
}
