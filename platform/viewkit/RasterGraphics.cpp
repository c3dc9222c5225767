#include "viewkit/RasterGraphics.h"

#include "basekit/Error.h"
#include "basekit/File.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "viewkit/IView.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// The font model, as fractions of the font size.
constexpr double kAscent = 0.8;
constexpr double kDescent = 0.2;
constexpr double kNarrowAdvance = 0.5;
constexpr double kWideAdvance = 1.0;

constexpr UCharCategory kZeroWidthCategories[] = {
    U_NON_SPACING_MARK, U_ENCLOSING_MARK, U_COMBINING_SPACING_MARK, U_FORMAT_CHAR, U_CONTROL_CHAR,
};

double AdvanceOf(UChar32 c) {
    const auto category = static_cast<UCharCategory>(u_charType(c));
    for (UCharCategory zero : kZeroWidthCategories)
        if (category == zero) return 0;
    const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? kWideAdvance : kNarrowAdvance;
}

struct Grapheme {
    std::string utf8;
    double advance{0}; // in font sizes
};

std::vector<Grapheme> SplitGraphemes(const Quarn::unistring& text) {
    std::vector<Grapheme> graphemes;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return graphemes;
    const icu::UnicodeString ustr(false, text.data(), static_cast<int32_t>(text.size()));
    it->setText(ustr);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next()) {
        Grapheme& g = graphemes.emplace_back();
        for (int32_t i = start; i < end; i = ustr.moveIndex32(i, 1))
            g.advance += AdvanceOf(ustr.char32At(i));
        g.utf8 = Quarn::ToUTF8(std::u16string_view(text).substr(start, end - start));
    }
    return graphemes;
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Unhinted outlines at fractional positions, so that glyphs land where the model
// puts them at any scale and the picture does not depend on the machine's settings.
LayoutPtr MakeLayout(cairo_t* cr, double fontSize) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout.get());

    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    return layout;
}

} // namespace

RasterGraphics::RasterGraphics(int pixelWidth, int pixelHeight, double scale)
    : mPixelWidth(pixelWidth), mPixelHeight(pixelHeight),
      mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight)),
      mCairo(cairo_create(mSurface)) {
    cairo_scale(mCairo, scale, scale);
    cairo_set_line_width(mCairo, 1);
}

RasterGraphics::~RasterGraphics() {
    cairo_destroy(mCairo);
    cairo_surface_destroy(mSurface);
}

void RasterGraphics::SaveState() {
    cairo_save(mCairo);
    mSavedColors.push_back(mColors);
}

void RasterGraphics::RestoreState() {
    // An unbalanced restore would put cairo into an error state for good.
    if (mSavedColors.empty()) return;
    cairo_restore(mCairo);
    mColors = mSavedColors.back();
    mSavedColors.pop_back();
}

void RasterGraphics::Translate(Quarn::Coord dx, Quarn::Coord dy) {
    cairo_translate(mCairo, dx, dy);
}

void RasterGraphics::Scale(double sx, double sy) {
    // A zero scale cannot be inverted and would break the context for good.
    if (sx == 0 || sy == 0) return;
    cairo_scale(mCairo, sx, sy);
}

void RasterGraphics::ClipToRect(const CoordRect& rect) {
    cairo_rectangle(mCairo, rect.x, rect.y, std::max(0.0, rect.width.Value()),
                    std::max(0.0, rect.height.Value()));
    cairo_clip(mCairo);
}

void RasterGraphics::SetFillColor(const igColor& color) {
    mColors.fill = color;
}

void RasterGraphics::SetStrokeColor(const igColor& color) {
    mColors.stroke = color;
}

void RasterGraphics::SetStrokeWidth(double width) {
    cairo_set_line_width(mCairo, std::max(0.0, width));
}

void RasterGraphics::SetSource(const igColor& color) {
    cairo_set_source_rgba(mCairo, color.red, color.green, color.blue, color.alpha);
}

void RasterGraphics::FillRect(const CoordRect& rect) {
    if (rect.IsEmpty()) return;
    SetSource(mColors.fill);
    cairo_rectangle(mCairo, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(mCairo);
}

void RasterGraphics::StrokeRect(const CoordRect& rect) {
    SetSource(mColors.stroke);
    cairo_rectangle(mCairo, rect.x, rect.y, rect.width, rect.height);
    cairo_stroke(mCairo);
}

void RasterGraphics::StrokeLine(CoordPoint from, CoordPoint to) {
    SetSource(mColors.stroke);
    cairo_move_to(mCairo, from.x, from.y);
    cairo_line_to(mCairo, to.x, to.y);
    cairo_stroke(mCairo);
}

void RasterGraphics::DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) {
    if (text.empty() || fontSize <= 0) return;
    const std::vector<Grapheme> graphemes = SplitGraphemes(text);
    double width = 0;
    for (const Grapheme& g : graphemes)
        width += g.advance * fontSize;
    if (width <= 0) return;

    cairo_save(mCairo);
    // The font's own ink may reach beyond the model's line box; the box is what
    // was measured, so nothing is painted outside it.
    cairo_rectangle(mCairo, origin.x, origin.y - kAscent * fontSize, width, fontSize);
    cairo_clip(mCairo);
    SetSource(mColors.fill);

    LayoutPtr layout = MakeLayout(mCairo, fontSize);
    double x = origin.x;
    for (const Grapheme& g : graphemes) {
        const double cell = g.advance * fontSize;
        if (cell <= 0) continue;
        pango_layout_set_text(layout.get(), g.utf8.c_str(), static_cast<int>(g.utf8.size()));
        PangoRectangle logical{};
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        const double ascent = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
        const double descent = static_cast<double>(logical.height) / PANGO_SCALE - ascent;
        const double glyphWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        if (ascent > 0 && descent > 0 && glyphWidth > 0) {
            // Shrink the font's line to the model's ascent and descent, and a glyph
            // wider than its cell to the cell; narrower glyphs sit in the middle.
            const double sy = std::min(kAscent * fontSize / ascent, kDescent * fontSize / descent);
            const double sx = std::min(sy, cell / glyphWidth);
            cairo_save(mCairo);
            cairo_translate(mCairo, x + (cell - glyphWidth * sx) / 2, origin.y);
            cairo_scale(mCairo, sx, sy);
            cairo_move_to(mCairo, -logical.x / static_cast<double>(PANGO_SCALE), -ascent);
            pango_cairo_update_layout(mCairo, layout.get());
            pango_cairo_show_layout(mCairo, layout.get());
            cairo_restore(mCairo);
        }
        x += cell;
    }
    cairo_restore(mCairo);
}

void RasterGraphics::DrawImage(const IImage*, const CoordRect&) {}

Quarn::Error RasterGraphics::WritePNG(const Quarn::UniversalPath& path) const {
    if (!path.IsLocal()) return Quarn::File::kFileIOError;
    const std::filesystem::path target(path.GetPlatformFormat());
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, ec)) return Quarn::File::kFileNotFound;

    cairo_surface_flush(mSurface);
    const std::string temporary = target.string() + ".tmp";
    if (cairo_surface_write_to_png(mSurface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(temporary, ec);
        return Quarn::File::kFileIOError;
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return Quarn::File::kFileIOError;
    }
    return Quarn::Error();
}

Quarn::Error DrawViewTreeToPNG(IView* root, const Quarn::UniversalPath& path, double scale) {
    if (!root || scale <= 0) return RasterGraphics::kNoViewError;
    const CoordRect bounds = root->GetBounds();
    RasterGraphics graphics(static_cast<int>(std::ceil(bounds.width * scale)),
                            static_cast<int>(std::ceil(bounds.height * scale)), scale);
    graphics.Translate(-bounds.x, -bounds.y);
    graphics.ClipToRect(bounds);
    root->Draw(graphics, bounds);
    return graphics.WritePNG(path);
}
