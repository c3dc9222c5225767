#include "viewkit/RasterGraphics.h"

#include "basekit/Error.h"
#include "basekit/File.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "viewkit/IView.h"
#include "viewkit/TextRendering.h"
#include "viewkit/TextShaping.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr double kAscent = igFontModel::kAscent;
constexpr double kDescent = igFontModel::kDescent;

struct Grapheme {
    std::string utf8;
    double advance{0}; // in font sizes
};

std::vector<Grapheme> SplitGraphemes(const Quarn::unistring& text) {
    std::vector<Grapheme> graphemes;
    // Making a break iterator costs more than splitting a field's text with it.
    static thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    if (!it) return graphemes;
    const icu::UnicodeString ustr(false, text.data(), static_cast<int32_t>(text.size()));
    it->setText(ustr);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next()) {
        Grapheme& g = graphemes.emplace_back();
        for (int32_t i = start; i < end; i = ustr.moveIndex32(i, 1))
            g.advance += igFontModel::AdvanceOf(char32_t(ustr.char32At(i)));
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

// A layout in the font the text engine names; drawing and measuring both go
// through it so that they agree.
LayoutPtr MakeStyledLayout(cairo_t* cr, const igFontSpec& style) {
    LayoutPtr layout = MakeLayout(cr, style.size);
    const std::string family = Quarn::ToUTF8(style.family);
    PangoFontDescription* font = pango_font_description_from_string(family.empty() ? "Sans" : family.c_str());
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    return layout;
}

// What a grapheme's layout measures in a font.
struct GraphemeMeasure {
    double ascent{0};
    double descent{0};
    double width{0};
    double left{0};
};

// The graphemes drawn lately: windows show the same letters in the same few
// fonts over and over, and shaping them again for every frame cost more than
// drawing them. A layout depends on the font, the text and the linear part of
// the transformation it is laid out under (pango leaves translation out), so
// those make the keys. Every target is an image surface of this class, whose
// font options never differ, so a kept layout is drawn as it was laid out:
// asking pango to bring it up to date with the target would lay it out again
// every time (it renews the matrix even when it is the same). Each table is
// dropped whole when full, which is cheaper than keeping an order of use.
class ShapedGraphemes {
public:
    // The grapheme measured by a layout of the font laid out under the matrix.
    GraphemeMeasure Measure(cairo_t* cr, const igFontSpec& font, const std::string& utf8,
                            const cairo_matrix_t& matrix) {
        Key key = MakeKey(font, utf8, matrix);
        if (const auto found = mMeasures.find(key); found != mMeasures.end()) return found->second;
        if (mMeasures.size() >= kMostMeasures) mMeasures.clear();
        // One layout a font and matrix measures every grapheme, as one layout
        // carried from grapheme to grapheme did.
        Key measurerKey = MakeKey(font, {}, matrix);
        auto measurer = mMeasurers.find(measurerKey);
        if (measurer == mMeasurers.end()) {
            if (mMeasurers.size() >= kMostLayouts) mMeasurers.clear();
            measurer = mMeasurers.emplace(std::move(measurerKey), MakeLayoutUnder(cr, font, matrix)).first;
        }
        PangoLayout* layout = measurer->second.get();
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        GraphemeMeasure measure;
        measure.ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        measure.descent = static_cast<double>(logical.height) / PANGO_SCALE - measure.ascent;
        measure.width = static_cast<double>(logical.width) / PANGO_SCALE;
        measure.left = static_cast<double>(logical.x) / PANGO_SCALE;
        mMeasures.emplace(std::move(key), measure);
        return measure;
    }

    // A grapheme's layout is one line: drawn as pango draws a layout, the
    // line's origin lies at its offset and baseline from the layout's corner.
    struct LaidOut {
        LayoutPtr layout;
        PangoLayoutLine* line{nullptr};
        double x{0};
        double baseline{0};
        // The line's glyphs, for a line that needs nothing but its glyphs
        // shown: each run's font and its glyphs' places in pango units, as
        // pango's renderer works them out. Handing them to cairo at once
        // spares the renderer's walk for every grapheme drawn.
        struct Run {
            cairo_scaled_font_t* font{nullptr};
            int x{0};
            std::vector<std::pair<unsigned long, int>> glyphs;
        };
        std::vector<Run> runs;
        bool plain{false};
    };

    // The grapheme laid out in the font under the matrix.
    const LaidOut& Layout(cairo_t* cr, const igFontSpec& font, const std::string& utf8,
                          const cairo_matrix_t& matrix) {
        Key key = MakeKey(font, utf8, matrix);
        if (const auto found = mLayouts.find(key); found != mLayouts.end()) return found->second;
        if (mLayouts.size() >= kMostLayouts) {
            mLayouts.clear();
            // The plans point at the layouts.
            mPlans.clear();
            ++mLayoutsCleared;
        }
        LaidOut laid;
        laid.layout = MakeLayoutUnder(cr, font, matrix);
        PangoLayout* layout = laid.layout.get();
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        laid.line = pango_layout_iter_get_line_readonly(iter);
        laid.x = static_cast<double>(logical.x) / PANGO_SCALE;
        laid.baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        pango_layout_iter_free(iter);
        laid.plain = laid.line && ReadGlyphs(*laid.line, laid.runs);
        return mLayouts.emplace(std::move(key), std::move(laid)).first->second;
    }

    // A text drawn in a font, grapheme by grapheme: each one's cell, measure
    // and layout (none where it draws nothing). The steps follow from the
    // text, the font and the linear part of the transformation the text is
    // drawn under, so a text drawn again finds them without splitting it and
    // looking every grapheme up twice.
    struct Step {
        double cell{0};
        GraphemeMeasure measured;
        const LaidOut* laid{nullptr};
    };
    struct Plan {
        std::vector<Step> steps;
        double width{0};
    };

    const Plan* FindPlan(const igFontSpec& font, const Quarn::unistring& text, const cairo_matrix_t& matrix) {
        mPlanKey = MakePlanKey(font, text, matrix);
        const auto found = mPlans.find(mPlanKey);
        return found == mPlans.end() ? nullptr : &found->second;
    }

    // Counts the times the layouts were dropped: a plan made while they were
    // points at layouts that are gone.
    uint64_t GetLayoutsCleared() const { return mLayoutsCleared; }

    // Keeps the plan for the text that FindPlan last missed.
    void KeepPlan(Plan plan) {
        if (mPlans.size() >= kMostPlans) mPlans.clear();
        mPlans.emplace(std::move(mPlanKey), std::move(plan));
    }

private:
    // False where the line asks for more than its glyphs: attributes (colour,
    // lines, rise), shifted runs, glyphs the font lacks, or a font that is
    // not cairo's.
    static bool ReadGlyphs(PangoLayoutLine& line, std::vector<LaidOut::Run>& runs) {
        int x = 0;
        for (GSList* item = line.runs; item; item = item->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(item->data);
            if (run->item->analysis.extra_attrs || run->y_offset != 0 || run->start_x_offset != 0 ||
                run->end_x_offset != 0 || !PANGO_IS_CAIRO_FONT(run->item->analysis.font))
                return false;
            cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
            LaidOut::Run& out = runs.emplace_back();
            out.font = font;
            out.x = x;
            int position = 0;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
                if (glyph.glyph != PANGO_GLYPH_EMPTY) {
                    if ((glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || glyph.geometry.y_offset != 0) return false;
                    out.glyphs.emplace_back(glyph.glyph, position + glyph.geometry.x_offset);
                }
                position += glyph.geometry.width;
            }
            x += position;
        }
        return true;
    }

    static constexpr size_t kMostLayouts = 2048;
    static constexpr size_t kMostMeasures = 16384;
    using Key = std::tuple<std::u16string, double, bool, bool, std::string, double, double, double, double>;
    struct KeyHash {
        size_t operator()(const Key& key) const {
            size_t h = std::hash<std::u16string>()(std::get<0>(key));
            const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
            mix(std::hash<double>()(std::get<1>(key)));
            mix(size_t(std::get<2>(key)) << 1 | size_t(std::get<3>(key)));
            mix(std::hash<std::string>()(std::get<4>(key)));
            for (const double v : {std::get<5>(key), std::get<6>(key), std::get<7>(key), std::get<8>(key)})
                mix(std::hash<double>()(v));
            return h;
        }
    };

    using PlanKey = std::tuple<std::u16string, double, bool, bool, std::u16string, double, double, double, double>;
    struct PlanKeyHash {
        size_t operator()(const PlanKey& key) const {
            size_t h = std::hash<std::u16string>()(std::get<0>(key));
            const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
            mix(std::hash<double>()(std::get<1>(key)));
            mix(size_t(std::get<2>(key)) << 1 | size_t(std::get<3>(key)));
            mix(std::hash<std::u16string>()(std::get<4>(key)));
            for (const double v : {std::get<5>(key), std::get<6>(key), std::get<7>(key), std::get<8>(key)})
                mix(std::hash<double>()(v));
            return h;
        }
    };
    static constexpr size_t kMostPlans = 4096;

    static PlanKey MakePlanKey(const igFontSpec& font, const Quarn::unistring& text, const cairo_matrix_t& matrix) {
        return {std::u16string(font.family), font.size, font.bold, font.italic, std::u16string(text),
                matrix.xx,                   matrix.yx, matrix.xy, matrix.yy};
    }

    static Key MakeKey(const igFontSpec& font, const std::string& utf8, const cairo_matrix_t& matrix) {
        return {std::u16string(font.family), font.size, font.bold, font.italic, utf8,
                matrix.xx,                   matrix.yx, matrix.xy, matrix.yy};
    }

    static LayoutPtr MakeLayoutUnder(cairo_t* cr, const igFontSpec& font, const cairo_matrix_t& matrix) {
        cairo_save(cr);
        cairo_set_matrix(cr, &matrix);
        LayoutPtr layout = MakeStyledLayout(cr, font);
        cairo_restore(cr);
        return layout;
    }

    std::unordered_map<Key, GraphemeMeasure, KeyHash> mMeasures;
    std::unordered_map<Key, LayoutPtr, KeyHash> mMeasurers;
    std::unordered_map<Key, LaidOut, KeyHash> mLayouts;
    std::unordered_map<PlanKey, Plan, PlanKeyHash> mPlans;
    PlanKey mPlanKey;
    uint64_t mLayoutsCleared{0};
};

// The run's glyphs placed from the line's origin, shown in the run's font.
void ShowRun(cairo_t* cr, const ShapedGraphemes::LaidOut::Run& run, double originX, double originY) {
    static thread_local std::vector<cairo_glyph_t> glyphs;
    const double baseX = originX + static_cast<double>(run.x) / PANGO_SCALE;
    glyphs.clear();
    for (const auto& [index, x] : run.glyphs)
        glyphs.push_back({index, baseX + static_cast<double>(x) / PANGO_SCALE, originY});
    cairo_set_scaled_font(cr, run.font);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

// What pango's renderer does for a line of glyphs alone: the current point
// read back (cairo keeps it in its own precision), each run's glyphs placed
// from there, shown in the run's font.
void ShowGlyphs(cairo_t* cr, const ShapedGraphemes::LaidOut& laid) {
    double originX = 0, originY = 0;
    cairo_get_current_point(cr, &originX, &originY);
    for (const ShapedGraphemes::LaidOut::Run& run : laid.runs)
        if (!run.glyphs.empty()) ShowRun(cr, run, originX, originY);
}

// Where a grapheme is shown from a kept layout: the transformation
// cairo_translate and cairo_scale would make of the text's, and the point
// cairo_move_to would leave there read back as cairo_get_current_point reads
// it (kept in 24.8 fixed point, rounded to even, through the inverse those
// calls keep), worked out with cairo's own matrix arithmetic so that the
// glyphs land on the very same places.
struct GraphemePlace {
    cairo_matrix_t matrix;
    double x{0};
    double y{0};
};

GraphemePlace PlaceGrapheme(const cairo_matrix_t& text, const cairo_matrix_t& textInverse, double tx, double ty,
                            double sx, double sy, double x, double y) {
    GraphemePlace place;
    cairo_matrix_t step;
    cairo_matrix_init_translate(&step, tx, ty);
    cairo_matrix_multiply(&place.matrix, &step, &text);
    cairo_matrix_init_scale(&step, sx, sy);
    cairo_matrix_multiply(&place.matrix, &step, &place.matrix);
    cairo_matrix_t inverse = textInverse;
    cairo_matrix_init_translate(&step, -tx, -ty);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_init_scale(&step, 1 / sx, 1 / sy);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_transform_point(&place.matrix, &x, &y);
    x = std::nearbyint(x * 256) / 256;
    y = std::nearbyint(y * 256) / 256;
    cairo_matrix_transform_point(&inverse, &x, &y);
    place.x = x;
    place.y = y;
    return place;
}

// Pango's objects belong to the thread that made them.
ShapedGraphemes& ShapedGraphemesOfThread() {
    static thread_local ShapedGraphemes shaped;
    return shaped;
}

} // namespace

RasterGraphics::RasterGraphics(int pixelWidth, int pixelHeight, double scale)
    : mTarget(IImage::CreateWithSize(std::max(0, pixelWidth), std::max(0, pixelHeight))) {
    // A size beyond the image limits paints into nothing rather than failing later.
    if (!mTarget) mTarget = IImage::CreateWithSize(0, 0);
    mPixelWidth = mTarget->GetWidth();
    mPixelHeight = mTarget->GetHeight();
    // The image's rows are unpadded, which is cairo's own stride for 32-bit pixels.
    Attach(mTarget->GetStorage(), mPixelWidth * 4, scale);
}

RasterGraphics::RasterGraphics(IImage* target, double scale) : mTarget(target) {
    if (!mTarget) mTarget = IImage::CreateWithSize(0, 0);
    mPixelWidth = mTarget->GetWidth();
    mPixelHeight = mTarget->GetHeight();
    // The image clears itself at the first step that paints, if that step
    // needs it cleared; a drawing that paints nothing leaves it untouched.
    Attach(mTarget->GetStorage(), mPixelWidth * 4, scale);
}

RasterGraphics::RasterGraphics(uint32_t* bits, int pixelWidth, int pixelHeight, int strideBytes,
                               double scale) {
    const bool usable = bits && pixelWidth > 0 && pixelHeight > 0 && strideBytes >= pixelWidth * 4;
    mPixelWidth = usable ? pixelWidth : 0;
    mPixelHeight = usable ? pixelHeight : 0;
    Attach(usable ? bits : nullptr, usable ? strideBytes : 0, scale);
}

void RasterGraphics::Attach(uint32_t* bits, int strideBytes, double scale) {
    mSurface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bits), CAIRO_FORMAT_ARGB32, mPixelWidth, mPixelHeight, strideBytes);
    mCairo = cairo_create(mSurface);
    if (scale > 0) cairo_scale(mCairo, scale, scale);
    cairo_set_line_width(mCairo, 1);
}

RasterGraphics::RasterGraphics(_cairo* cairo, bool pdf) : mPDF(pdf), mBorrowed(cairo != nullptr) {
    if (!cairo) {
        Attach(nullptr, 0, 1);
        return;
    }
    mCairo = cairo_reference(cairo);
    mSurface = cairo_surface_reference(cairo_get_target(cairo));
    // The owner's drawing state stays as this graphics found it.
    cairo_save(mCairo);
    cairo_set_line_width(mCairo, 1);
}

RasterGraphics::~RasterGraphics() {
    if (mPixels) pixman_image_unref(mPixels);
    if (mBorrowed) {
        cairo_restore(mCairo);
        cairo_destroy(mCairo);
        cairo_surface_destroy(mSurface);
        return;
    }
    cairo_destroy(mCairo);
    cairo_surface_finish(mSurface);
    cairo_surface_destroy(mSurface);
}

IImage* RasterGraphics::GetImage() const {
    cairo_surface_flush(mSurface);
    return mTarget.get();
}

template <typename Step> void RasterGraphics::WithOwnPath(Step step) {
    // Without a current point a path built through this graphics is empty (none
    // of its steps opens a subpath without one), so there is nothing to copy out
    // and put back: every view's clip and every text passes here. A borrowed
    // drawing's owner may have left any path.
    if (!mBorrowed && !cairo_has_current_point(mCairo)) {
        step();
        cairo_new_path(mCairo);
        return;
    }
    cairo_path_t* callers = cairo_copy_path(mCairo);
    cairo_new_path(mCairo);
    step();
    cairo_new_path(mCairo);
    cairo_append_path(mCairo, callers);
    cairo_path_destroy(callers);
}

void RasterGraphics::Prepare() {
    if (mTarget && !mTarget->IsWritten()) mTarget->PrepareForDrawing();
}

namespace {

// A block of pixels, from its first column and row to before its last.
struct Pixels {
    int left{0}, top{0}, right{0}, bottom{0};
};

// The target's pixels that filling the current path sets whole, reading
// nothing below; empty when it cannot tell.
Pixels PixelsFillSets(cairo_t* cairo, bool clipped, int pixelWidth, int pixelHeight, double sourceAlpha) {
    constexpr Pixels none{};
    // An opaque source painted over, or copied, leaves nothing of what lay below
    // where it covers a pixel whole.
    const cairo_operator_t op = cairo_get_operator(cairo);
    if (sourceAlpha < 1 || (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE)) return none;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0) return none;
    const auto toDevice = [cairo](double& x, double& y) { cairo_user_to_device(cairo, &x, &y); };
    if (clipped) {
        cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cairo);
        bool whole = false;
        for (int i = 0; clips->status == CAIRO_STATUS_SUCCESS && i < clips->num_rectangles && !whole; ++i) {
            const cairo_rectangle_t& r = clips->rectangles[i];
            double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            toDevice(left, top);
            toDevice(right, bottom);
            whole = std::min(left, right) <= 0 && std::min(top, bottom) <= 0 &&
                    std::max(left, right) >= pixelWidth && std::max(top, bottom) >= pixelHeight;
        }
        cairo_rectangle_list_destroy(clips);
        if (!whole) return none;
    }
    // The path's pieces (lines, and curves by the box of their control
    // points) in device pixels. Closing a subpath, or leaving it open, adds
    // the line back to its start.
    struct Piece {
        double top, bottom, x;
        bool vertical;
    };
    std::vector<Piece> pieces;
    std::vector<double> heights;
    cairo_path_t* path = cairo_copy_path(cairo);
    if (path->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(path);
        return none;
    }
    double startX = 0, startY = 0, lastX = 0, lastY = 0;
    bool open = false;
    const auto line = [&](double x, double y) {
        pieces.push_back({std::min(lastY, y), std::max(lastY, y), x, x == lastX});
        lastX = x;
        lastY = y;
    };
    const auto close = [&] {
        if (open && (lastX != startX || lastY != startY)) line(startX, startY);
        lastX = startX;
        lastY = startY;
        open = false;
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& step = path->data[i];
        const int points = step.header.type == CAIRO_PATH_CURVE_TO ? 3 : step.header.type == CAIRO_PATH_CLOSE_PATH ? 0 : 1;
        double xs[3], ys[3];
        for (int k = 0; k < points; ++k) {
            xs[k] = path->data[i + 1 + k].point.x;
            ys[k] = path->data[i + 1 + k].point.y;
            toDevice(xs[k], ys[k]);
            heights.push_back(ys[k]);
        }
        switch (step.header.type) {
        case CAIRO_PATH_MOVE_TO:
            close();
            startX = lastX = xs[0];
            startY = lastY = ys[0];
            open = true;
            break;
        case CAIRO_PATH_LINE_TO:
            line(xs[0], ys[0]);
            break;
        case CAIRO_PATH_CURVE_TO: {
            const double top = std::min({lastY, ys[0], ys[1], ys[2]});
            const double bottom = std::max({lastY, ys[0], ys[1], ys[2]});
            pieces.push_back({top, bottom, 0, false});
            lastX = xs[2];
            lastY = ys[2];
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            close();
            open = true;
            break;
        }
    }
    close();
    cairo_path_destroy(path);
    if (heights.size() < 2) return none;
    // The widest band between two heights the path reaches: no piece starts
    // or ends inside it, so a piece that reaches into it crosses it whole.
    std::sort(heights.begin(), heights.end());
    double bandTop = 0, bandBottom = 0;
    for (size_t i = 1; i < heights.size(); ++i)
        if (heights[i] - heights[i - 1] > bandBottom - bandTop) {
            bandTop = heights[i - 1];
            bandBottom = heights[i];
        }
    // Only two sides crossing the band, straight down: both fill rules set
    // every pixel between them in the rows wholly inside the band.
    int crossings = 0;
    double left = 0, right = 0;
    for (const Piece& piece : pieces) {
        if (piece.bottom <= bandTop || piece.top >= bandBottom) continue;
        if (!piece.vertical || ++crossings > 2) return none;
        (crossings == 1 ? left : right) = piece.x;
    }
    if (crossings != 2) return none;
    const auto within = [](double value, int limit) { return int(std::clamp(value, 0.0, double(limit))); };
    Pixels set{within(std::ceil(std::min(left, right)), pixelWidth), within(std::ceil(bandTop), pixelHeight),
                       within(std::floor(std::max(left, right)), pixelWidth),
                       within(std::floor(bandBottom), pixelHeight)};
    return set.left < set.right && set.top < set.bottom ? set : none;
}

} // namespace

void RasterGraphics::PrepareForFill(double sourceAlpha) {
    if (!mTarget || mTarget->IsWritten()) return;
    const Pixels set = PixelsFillSets(mCairo, mState.clipped, mPixelWidth, mPixelHeight, sourceAlpha);
    if (set.left == set.right) {
        mTarget->PrepareForDrawing();
        return;
    }
    // Only what lies around the pixels the fill sets is cleared: a rounded
    // box's corners and the margin beside it.
    uint32_t* pixels = mTarget->GetStorage();
    const size_t width = size_t(mPixelWidth);
    std::fill_n(pixels, size_t(set.top) * width, 0u);
    for (int y = set.top; y < set.bottom; ++y) {
        std::fill_n(pixels + y * width, size_t(set.left), 0u);
        std::fill_n(pixels + y * width + set.right, size_t(mPixelWidth - set.right), 0u);
    }
    std::fill_n(pixels + size_t(set.bottom) * width, size_t(mPixelHeight - set.bottom) * width, 0u);
    mTarget->PrepareForDrawing(true);
}

void RasterGraphics::SaveState() {
    cairo_save(mCairo);
    mSavedStates.push_back(mState);
}

void RasterGraphics::RestoreState() {
    // An unbalanced restore would put cairo into an error state for good.
    if (mSavedStates.empty()) return;
    cairo_restore(mCairo);
    mState = std::move(mSavedStates.back());
    mSavedStates.pop_back();
}

void RasterGraphics::Translate(Quarn::Coord dx, Quarn::Coord dy) {
    cairo_translate(mCairo, dx, dy);
}

void RasterGraphics::Scale(double sx, double sy) {
    // A zero scale cannot be inverted and would break the context for good.
    if (sx == 0 || sy == 0) return;
    cairo_scale(mCairo, sx, sy);
}

void RasterGraphics::ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& m) {
    // Like a zero scale, a flat matrix would break the context for good.
    if (!m.IsInvertible()) return;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_transform(mCairo, &matrix);
}

void RasterGraphics::ClipToRect(const CoordRect& rect) {
    mState.clipped = true;
    WithOwnPath([&] {
        cairo_rectangle(mCairo, rect.x, rect.y, std::max(0.0, rect.width.Value()),
                        std::max(0.0, rect.height.Value()));
        cairo_clip(mCairo);
    });
}

void RasterGraphics::SetFillColor(const igColor& color) {
    mState.fill = color;
}

void RasterGraphics::SetStrokeColor(const igColor& color) {
    mState.stroke = color;
}

void RasterGraphics::SetStrokeWidth(double width) {
    cairo_set_line_width(mCairo, std::max(0.0, width));
}

void RasterGraphics::SetLineDash(const igDashArray& dashes) {
    // Cairo refuses negative lengths and an all-zero pattern; both mean solid here.
    double total = 0;
    for (double length : dashes.lengths) {
        if (!(length >= 0)) {
            total = 0;
            break;
        }
        total += length;
    }
    if (total <= 0) {
        cairo_set_dash(mCairo, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(mCairo, dashes.lengths.data(), int(dashes.lengths.size()), dashes.phase);
}

void RasterGraphics::SetAlpha(double alpha) {
    mState.alpha = std::clamp(alpha, 0.0, 1.0);
}

void RasterGraphics::BeginLayer(double opacity) {
    // The target is readied first: the layer's fills land on a surface of
    // their own, so none of them can stand for clearing the target's memory.
    Prepare();
    SaveState();
    cairo_push_group(mCairo);
    // The layer is composed at the opacity and the alpha in force now; what
    // is drawn inside it is drawn whole.
    mLayers.push_back(std::clamp(opacity, 0.0, 1.0) * mState.alpha);
    mState.alpha = 1;
}

void RasterGraphics::EndLayer() {
    if (mLayers.empty()) return;
    cairo_pop_group_to_source(mCairo);
    cairo_paint_with_alpha(mCairo, mLayers.back());
    mLayers.pop_back();
    RestoreState();
}

void RasterGraphics::SetSource(const igColor& color) {
    cairo_set_source_rgba(mCairo, color.red, color.green, color.blue, color.alpha * mState.alpha);
}

void RasterGraphics::FillRect(const CoordRect& rect) {
    if (rect.IsEmpty()) return;
    WithOwnPath([&] {
        SetSource(mState.fill);
        cairo_rectangle(mCairo, rect.x, rect.y, rect.width, rect.height);
        PrepareForFill(mState.fill.alpha * mState.alpha);
        cairo_fill(mCairo);
    });
}

void RasterGraphics::StrokeRect(const CoordRect& rect) {
    Prepare();
    WithOwnPath([&] {
        SetSource(mState.stroke);
        cairo_rectangle(mCairo, rect.x, rect.y, rect.width, rect.height);
        cairo_stroke(mCairo);
    });
}

void RasterGraphics::StrokeLine(CoordPoint from, CoordPoint to) {
    Prepare();
    WithOwnPath([&] {
        SetSource(mState.stroke);
        cairo_move_to(mCairo, from.x, from.y);
        cairo_line_to(mCairo, to.x, to.y);
        cairo_stroke(mCairo);
    });
}

namespace {

// Whether every pixel of the picture within [left, right) x [top, bottom)
// is opaque; the walk stops at the first block with a pixel less than opaque,
// most often in the first row.
bool IsOpaque(const IImage& image, int left, int top, int right, int bottom) {
    if (!image.IsWritten()) return false;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.GetWidth());
    bottom = std::min(bottom, image.GetHeight());
    constexpr int kBlock = 64;
    const uint32_t* bits = image.GetBits();
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = bits + size_t(y) * size_t(image.GetWidth());
        int x = left;
        for (; x + kBlock <= right; x += kBlock) {
            uint32_t all = ~0u;
            for (int i = 0; i < kBlock; ++i)
                all &= row[x + i];
            if (all >> 24 != 0xFF) return false;
        }
        uint32_t all = ~0u;
        for (; x < right; ++x)
            all &= row[x];
        if (all >> 24 != 0xFF) return false;
    }
    return true;
}

bool IsWhole(double v) {
    return v == std::floor(v);
}

// The first run of rows of the picture within [left, right) x [top, bottom)
// whose pixels are all opaque, as [first, end); first == end when there is
// none. A box's picture is opaque between its rounded or antialiased top and
// bottom edges, and a row that is not fails mostly at its first pixel.
std::pair<int, int> OpaqueRows(const IImage& image, int left, int top, int right, int bottom) {
    int first = top;
    while (first < bottom && !IsOpaque(image, left, first, right, first + 1))
        ++first;
    int end = first;
    while (end < bottom && IsOpaque(image, left, end, right, end + 1))
        ++end;
    return {first, end};
}

// Whether the current transformation puts the unit square of user space on
// one whole device pixel, and every clip rectangle on whole pixels: an image
// drawn there covers each pixel it touches whole, and no pixel only in part.
bool MapsWholePixels(cairo_t* cr) {
    double x0 = 0, y0 = 0, dx1 = 1, dy1 = 0, dx2 = 0, dy2 = 1;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device_distance(cr, &dx1, &dy1);
    cairo_user_to_device_distance(cr, &dx2, &dy2);
    if (dx1 != 1 || dy1 != 0 || dx2 != 0 || dy2 != 1 || !IsWhole(x0) || !IsWhole(y0)) return false;
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool whole = clips->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        whole = IsWhole(r.x) && IsWhole(r.y) && IsWhole(r.width) && IsWhole(r.height);
    }
    cairo_rectangle_list_destroy(clips);
    return whole;
}

// Whether the picture is opaque where the clip lets it through, in user
// space that maps its pixels onto whole device pixels.
bool IsOpaqueWhereDrawn(cairo_t* cr, const IImage& image) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return IsOpaque(image, int(std::floor(x1)), int(std::floor(y1)), int(std::ceil(x2)), int(std::ceil(y2)));
}

// Whether one rectangle of the clip holds the whole target, in a user space
// that maps whole pixels (see MapsWholePixels).
bool ClipHoldsTarget(cairo_t* cr, int width, int height) {
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool holds = false;
    for (int i = 0; clips->status == CAIRO_STATUS_SUCCESS && i < clips->num_rectangles && !holds; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
        cairo_user_to_device(cr, &left, &top);
        cairo_user_to_device(cr, &right, &bottom);
        holds = left <= 0 && top <= 0 && right >= width && bottom >= height;
    }
    cairo_rectangle_list_destroy(clips);
    return holds;
}

// Whether the clip lets anything of the rectangle (in user space) through.
bool ClipReaches(cairo_t* cr, const CoordRect& rect) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return x1 < x2 && y1 < y2 && x1 < double(rect.Right()) && double(rect.x) < x2 && y1 < double(rect.Bottom()) &&
           double(rect.y) < y2;
}

} // namespace

bool RasterGraphics::CopyOpaquePixelsUnder(const CoordRect& rect, IImage& into) const {
    if (mPDF || !mSurface || cairo_surface_get_type(mSurface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    // A target that nothing painted yet holds no pixels worth copying.
    if ((mTarget && !mTarget->IsWritten()) || into.GetWidth() <= 0 || into.GetHeight() <= 0) return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(mCairo, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0) return false;
    double left = rect.x, top = rect.y, right = rect.Right(), bottom = rect.Bottom();
    cairo_user_to_device(mCairo, &left, &top);
    cairo_user_to_device(mCairo, &right, &bottom);
    if (!IsWhole(left) || !IsWhole(top) || right - left != into.GetWidth() || bottom - top != into.GetHeight())
        return false;
    if (left < 0 || top < 0 || right > mPixelWidth || bottom > mPixelHeight) return false;
    cairo_surface_flush(mSurface);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    if (!data) return false;
    const int x = int(left), y = int(top), width = into.GetWidth(), height = into.GetHeight();
    const auto row = [&](int r) { return reinterpret_cast<const uint32_t*>(data + size_t(y + r) * stride) + x; };
    for (int r = 0; r < height; ++r) {
        const uint32_t* pixels = row(r);
        uint32_t all = 0xFF000000;
        for (int c = 0; c < width; ++c)
            all &= pixels[c];
        if ((all & 0xFF000000) != 0xFF000000) return false;
    }
    into.PrepareForDrawing(true);
    uint32_t* target = into.GetStorage();
    for (int r = 0; r < height; ++r)
        std::memcpy(target + size_t(r) * width, row(r), size_t(width) * 4);
    return true;
}

namespace {

// A name for a picture's pixels: its size and two independent hashes of its
// bytes, so that two different pictures never share one.
std::string PictureId(const IImage& image) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.GetBits());
    const size_t length = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4;
    const std::string_view view(reinterpret_cast<const char*>(bytes), length);
    uint64_t fnv = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i)
        fnv = (fnv ^ bytes[i]) * 1099511628211ull;
    char id[96];
    const int written = std::snprintf(id, sizeof id, "orvel-picture-%dx%d-%016llx-%016zx", image.GetWidth(),
                                      image.GetHeight(), static_cast<unsigned long long>(fnv),
                                      std::hash<std::string_view>{}(view));
    return std::string(id, size_t(std::max(written, 0)));
}

} // namespace

namespace {

// The named drawings of one document, kept with its surface and let go with it.
using NamedDrawings = std::unordered_map<std::u16string, cairo_surface_t*>;
const cairo_user_data_key_t kNamedDrawingsKey{};

NamedDrawings& NamedDrawingsOf(cairo_surface_t* document) {
    if (auto* kept = static_cast<NamedDrawings*>(cairo_surface_get_user_data(document, &kNamedDrawingsKey)))
        return *kept;
    auto* made = new NamedDrawings;
    const auto release = [](void* data) {
        auto* drawings = static_cast<NamedDrawings*>(data);
        for (auto& [name, recorded] : *drawings)
            cairo_surface_destroy(recorded);
        delete drawings;
    };
    if (cairo_surface_set_user_data(document, &kNamedDrawingsKey, made, release) != CAIRO_STATUS_SUCCESS) {
        delete made;
        static NamedDrawings none;
        none.clear();
        return none;
    }
    return *made;
}

} // namespace

bool RasterGraphics::DrawNamed(std::u16string_view name, const std::function<void(IGraphics&)>& draw) {
    // A document shows a drawing it holds as often as it likes; pixels are
    // simply drawn again.
    if (!mPDF || !mSurface || name.empty() || cairo_status(mCairo) != CAIRO_STATUS_SUCCESS) return false;
    NamedDrawings& drawings = NamedDrawingsOf(mSurface);
    auto found = drawings.find(std::u16string(name));
    if (found == drawings.end()) {
        // Recorded in the caller's own units, unbounded: the drawing keeps
        // whatever it reaches, and the caller's clip still cuts it.
        cairo_surface_t* recorded = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* recorder = cairo_create(recorded);
        {
            RasterGraphics graphics(recorder, true);
            draw(graphics);
        }
        cairo_destroy(recorder);
        if (cairo_surface_status(recorded) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(recorded);
            return false;
        }
        found = drawings.emplace(std::u16string(name), recorded).first;
    }
    WithOwnPath([&] {
        cairo_save(mCairo);
        cairo_set_source_surface(mCairo, found->second, 0, 0);
        cairo_paint_with_alpha(mCairo, mState.alpha);
        cairo_restore(mCairo);
    });
    return true;
}

void RasterGraphics::DrawImage(const IImage* image, const CoordRect& rect) {
    DrawImage(image, rect, nullptr);
}

void RasterGraphics::DrawImageAroundHole(const IImage* image, const CoordRect& rect, const CoordRect& hole) {
    // A target nothing wrote yet is cleared, or not, by what the whole picture
    // covers: the hole would be left as the memory happened to be.
    DrawImage(image, rect, hole.IsEmpty() || (mTarget && !mTarget->IsWritten()) ? nullptr : &hole);
}

void RasterGraphics::DrawImage(const IImage* image, const CoordRect& rect, const CoordRect* hole) {
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0 || rect.IsEmpty()) return;
    // A picture wholly outside the clip composes nothing: the drawing
    // library would still set up its source, pattern and clip for it.
    if (!mPDF && !ClipReaches(mCairo, rect)) {
        if (mTarget && !mTarget->IsWritten()) mTarget->PrepareForDrawing(false);
        return;
    }
    // Only there can whole pixels be left out with the rest unchanged: a
    // picture scaled or placed between pixels is sampled otherwise under a
    // clip, and is drawn whole.
    if (ComposeOneOnOne(*image, rect, hole)) return;
    // Cairo only reads a source surface.
    auto* bits = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->GetBits()));
    WithOwnPath([&] {
        cairo_save(mCairo);
        cairo_translate(mCairo, rect.x, rect.y);
        cairo_scale(mCairo, rect.width / image->GetWidth(), rect.height / image->GetHeight());
        cairo_rectangle(mCairo, 0, 0, image->GetWidth(), image->GetHeight());
        cairo_clip(mCairo);
        // An opaque picture painted over whole pixels of a picture target
        // leaves exactly its own pixels there: told that it has no alpha, the
        // drawing library copies it instead of blending every pixel.
        const bool copies = !mPDF && mState.alpha >= 1 && cairo_get_operator(mCairo) == CAIRO_OPERATOR_OVER &&
                            cairo_surface_get_type(mSurface) == CAIRO_SURFACE_TYPE_IMAGE &&
                            MapsWholePixels(mCairo) && IsOpaqueWhereDrawn(mCairo, *image);
        // A copy that covers the whole target sets every pixel of it: a field's
        // picture begins with the part's picture under all of it.
        if (mTarget && !mTarget->IsWritten())
            mTarget->PrepareForDrawing(copies && ClipHoldsTarget(mCairo, mPixelWidth, mPixelHeight));
        cairo_surface_t* source =
            cairo_image_surface_create_for_data(bits, copies ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                image->GetWidth(), image->GetHeight(), image->GetWidth() * 4);
        // A document keeps one copy of each picture however often its pages
        // show it (a field's shadow on every row): the picture is named by
        // what it holds, so that the same pixels are embedded once.
        if (mPDF) {
            const std::string id = PictureId(*image);
            auto* owned = static_cast<unsigned char*>(std::malloc(id.size()));
            if (owned) {
                std::memcpy(owned, id.data(), id.size());
                if (cairo_surface_set_mime_data(source, CAIRO_MIME_TYPE_UNIQUE_ID, owned, id.size(), std::free, owned) !=
                    CAIRO_STATUS_SUCCESS)
                    std::free(owned);
            }
        }
        cairo_set_source_surface(mCairo, source, 0, 0);
        // Padding keeps a scaled image's edges as solid as its inside. A
        // document's reader samples the picture itself, and a padded one
        // would be written again, a copy each time it is shown.
        if (!mPDF) cairo_pattern_set_extend(cairo_get_source(mCairo), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(mCairo, mState.alpha);
        cairo_restore(mCairo);
        cairo_surface_finish(source);
        cairo_surface_destroy(source);
    });
}

// Most pictures (a shadow, a field's or a part's cached picture) are drawn
// with their pixels one on one on the target's, where cairo would hand pixman
// one composite of the picture onto the target for each rectangle of the
// clip. Calling pixman so directly gives the same bytes without the source,
// pattern, path and clip that cairo sets up for every picture, which cost as
// much as composing a small picture. The road is taken only where cairo's own
// state says the picture lands on whole pixels, unscaled, in both directions
// of its transformation, and its clip is whole pixels too.
bool RasterGraphics::ComposeOneOnOne(const IImage& image, const CoordRect& rect, const CoordRect* hole) {
    if (mPDF || mState.alpha < 1 || cairo_status(mCairo) != CAIRO_STATUS_SUCCESS ||
        cairo_get_operator(mCairo) != CAIRO_OPERATOR_OVER || cairo_get_group_target(mCairo) != mSurface ||
        cairo_surface_get_type(mSurface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(mSurface) != CAIRO_FORMAT_ARGB32 || !cairo_image_surface_get_data(mSurface))
        return false;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(mSurface, &offsetX, &offsetY);
    cairo_surface_get_device_scale(mSurface, &scaleX, &scaleY);
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1) return false;
    const int width = image.GetWidth(), height = image.GetHeight();

    constexpr double kFar = 1 << 30;
    // The whole device pixels under the hole, empty when there is none.
    pixman_box32_t holeBox{0, 0, 0, 0};
    if (hole) {
        double x1 = hole->x, y1 = hole->y, x2 = hole->Right(), y2 = hole->Bottom();
        cairo_user_to_device(mCairo, &x1, &y1);
        cairo_user_to_device(mCairo, &x2, &y2);
        const double left = std::ceil(std::min(x1, x2)), top = std::ceil(std::min(y1, y2));
        const double right = std::floor(std::max(x1, x2)), bottom = std::floor(std::max(y1, y2));
        if (left < right && top < bottom && std::abs(left) < kFar && std::abs(top) < kFar &&
            std::abs(right) < kFar && std::abs(bottom) < kFar)
            holeBox = {int(left), int(top), int(right), int(bottom)};
    }

    // The picture's user space set up as the cairo road sets it up: cairo
    // samples the picture through the inverse it keeps, so that must be a
    // whole translation too.
    cairo_save(mCairo);
    cairo_translate(mCairo, rect.x, rect.y);
    cairo_scale(mCairo, rect.width / width, rect.height / height);
    cairo_matrix_t m;
    cairo_get_matrix(mCairo, &m);
    double backX = 0, backY = 0, acrossX = 1, acrossY = 0, downX = 0, downY = 1;
    cairo_device_to_user(mCairo, &backX, &backY);
    cairo_device_to_user_distance(mCairo, &acrossX, &acrossY);
    cairo_device_to_user_distance(mCairo, &downX, &downY);
    const bool oneOnOne = m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && IsWhole(m.x0) && IsWhole(m.y0) &&
                          std::abs(m.x0) < kFar && std::abs(m.y0) < kFar && backX == -m.x0 && backY == -m.y0 &&
                          acrossX == 1 && acrossY == 0 && downX == 0 && downY == 1;
    cairo_rectangle_list_t* clips = nullptr;
    if (oneOnOne) {
        // The clip in device pixels; a clip that is not whole pixels is no list.
        cairo_identity_matrix(mCairo);
        clips = cairo_copy_clip_rectangle_list(mCairo);
    }
    cairo_restore(mCairo);
    if (!clips) return false;

    // The device rectangles drawn: each of the clip's within the picture and the target.
    const int left = int(m.x0), top = int(m.y0);
    const int targetWidth = cairo_image_surface_get_width(mSurface);
    const int targetHeight = cairo_image_surface_get_height(mSurface);
    struct Box {
        int x1, y1, x2, y2;
    };
    const auto boxAt = [&](int i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        return Box{std::max({int(r.x), left, 0}), std::max({int(r.y), top, 0}),
                   std::min({int(r.x + r.width), left + width, targetWidth}),
                   std::min({int(r.y + r.height), top + height, targetHeight})};
    };
    bool whole = clips->status == CAIRO_STATUS_SUCCESS;
    Box bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool holdsTarget = false;
    for (int i = 0; whole && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        whole = IsWhole(r.x) && IsWhole(r.y) && IsWhole(r.width) && IsWhole(r.height) && std::abs(r.x) < kFar &&
                std::abs(r.y) < kFar && r.width < kFar && r.height < kFar;
        const Box box = boxAt(i);
        if (!whole || box.x1 >= box.x2 || box.y1 >= box.y2) continue;
        bounds = {std::min(bounds.x1, box.x1), std::min(bounds.y1, box.y1), std::max(bounds.x2, box.x2),
                  std::max(bounds.y2, box.y2)};
        holdsTarget = holdsTarget || (box.x1 == 0 && box.y1 == 0 && box.x2 == targetWidth && box.y2 == targetHeight);
    }
    if (!whole) {
        cairo_rectangle_list_destroy(clips);
        return false;
    }
    const bool drawn = bounds.x1 < bounds.x2;
    uint32_t* bits = const_cast<uint32_t*>(image.GetBits());
    // An opaque picture is copied, as the cairo road copies it.
    const bool copies =
        !drawn || IsOpaque(image, bounds.x1 - left, bounds.y1 - top, bounds.x2 - left, bounds.y2 - top);
    pixman_image_t* source = nullptr;
    if (drawn) {
        if (!mPixels)
            mPixels = pixman_image_create_bits_no_clear(
                PIXMAN_a8r8g8b8, targetWidth, targetHeight,
                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mSurface)),
                cairo_image_surface_get_stride(mSurface));
        source = mPixels ? pixman_image_create_bits_no_clear(copies ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, width,
                                                              height, bits, width * 4)
                         : nullptr;
        if (!source) {
            cairo_rectangle_list_destroy(clips);
            return false;
        }
    }
    if (mTarget && !mTarget->IsWritten()) mTarget->PrepareForDrawing(copies && holdsTarget);
    if (drawn) {
        cairo_surface_flush(mSurface);
        // Rows where the picture is opaque across everything drawn of it are
        // copied, as a wholly opaque picture is: blending an opaque pixel
        // over anything gives that pixel. Shadows, drawn around a hole, are
        // nowhere opaque.
        std::pair<int, int> opaque{0, 0};
        pixman_image_t* opaqueSource = nullptr;
        if (!copies && holeBox.x1 >= holeBox.x2) {
            opaque = OpaqueRows(image, bounds.x1 - left, bounds.y1 - top, bounds.x2 - left, bounds.y2 - top);
            opaque = {opaque.first + top, opaque.second + top};
            if (opaque.first < opaque.second)
                opaqueSource = pixman_image_create_bits_no_clear(PIXMAN_x8r8g8b8, width, height, bits, width * 4);
            if (!opaqueSource) opaque = {0, 0};
        }
        const auto composeWith = [&](pixman_op_t op, pixman_image_t* from, int x1, int y1, int x2, int y2) {
            if (x1 < x2 && y1 < y2)
                pixman_image_composite32(op, from, nullptr, mPixels, x1 - left, y1 - top, 0, 0, x1, y1, x2 - x1,
                                         y2 - y1);
        };
        const auto compose = [&](const auto& box) {
            if (!opaqueSource) {
                composeWith(copies ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, source, box.x1, box.y1, box.x2, box.y2);
                return;
            }
            const int bandTop = std::clamp(opaque.first, int(box.y1), int(box.y2));
            const int bandBottom = std::clamp(opaque.second, bandTop, int(box.y2));
            composeWith(PIXMAN_OP_OVER, source, box.x1, box.y1, box.x2, bandTop);
            composeWith(PIXMAN_OP_SRC, opaqueSource, box.x1, bandTop, box.x2, bandBottom);
            composeWith(PIXMAN_OP_OVER, source, box.x1, bandBottom, box.x2, box.y2);
        };
        for (int i = 0; i < clips->num_rectangles; ++i) {
            const Box box = boxAt(i);
            if (box.x1 >= box.x2 || box.y1 >= box.y2) continue;
            if (holeBox.x1 >= holeBox.x2) {
                compose(box);
                continue;
            }
            // The clip's rectangle less the hole: up to four bands around it.
            pixman_region32_t around, cut;
            pixman_region32_init_rect(&around, box.x1, box.y1, unsigned(box.x2 - box.x1), unsigned(box.y2 - box.y1));
            pixman_region32_init_rect(&cut, holeBox.x1, holeBox.y1, unsigned(holeBox.x2 - holeBox.x1),
                                      unsigned(holeBox.y2 - holeBox.y1));
            pixman_region32_subtract(&around, &around, &cut);
            int count = 0;
            const pixman_box32_t* bands = pixman_region32_rectangles(&around, &count);
            for (int b = 0; b < count; ++b)
                compose(bands[b]);
            pixman_region32_fini(&cut);
            pixman_region32_fini(&around);
        }
        pixman_image_unref(source);
        if (opaqueSource) pixman_image_unref(opaqueSource);
        cairo_surface_mark_dirty_rectangle(mSurface, bounds.x1, bounds.y1, bounds.x2 - bounds.x1,
                                           bounds.y2 - bounds.y1);
    }
    cairo_rectangle_list_destroy(clips);
    return true;
}

void RasterGraphics::BeginPath() {
    cairo_new_path(mCairo);
}

void RasterGraphics::MoveToPoint(CoordPoint point) {
    cairo_move_to(mCairo, point.x, point.y);
}

void RasterGraphics::AddLineToPoint(CoordPoint point) {
    cairo_line_to(mCairo, point.x, point.y);
}

void RasterGraphics::AddCurveToPoint(CoordPoint control1, CoordPoint control2, CoordPoint end) {
    cairo_curve_to(mCairo, control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}

void RasterGraphics::ClosePath() {
    cairo_close_path(mCairo);
}

void RasterGraphics::FillPath() {
    SetSource(mState.fill);
    PrepareForFill(mState.fill.alpha * mState.alpha);
    cairo_fill(mCairo);
}

void RasterGraphics::StrokePath() {
    Prepare();
    SetSource(mState.stroke);
    cairo_stroke(mCairo);
}

void RasterGraphics::IntersectClipWithCurrentPath() {
    // The fill rule belongs to the drawing state; it is even-odd for clipping alone.
    mState.clipped = true;
    const cairo_fill_rule_t rule = cairo_get_fill_rule(mCairo);
    cairo_set_fill_rule(mCairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(mCairo);
    cairo_set_fill_rule(mCairo, rule);
}

void RasterGraphics::SetLinearGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    mState.hasGradient = true;
    mState.radialGradient = false;
    mState.gradient = gradient;
    mState.gradientStart = start;
    mState.gradientEnd = end;
}

void RasterGraphics::SetRadialGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    SetLinearGradient(gradient, start, end);
    mState.radialGradient = true;
}

void RasterGraphics::FillLinearGradientRect(const CoordRect& rect) {
    FillGradientRect(rect, false);
}

void RasterGraphics::FillRadialGradientRect(const CoordRect& rect) {
    FillGradientRect(rect, true);
}

void RasterGraphics::FillGradientRect(const CoordRect& rect, bool radial) {
    // A gradient set for the other kind of fill paints nothing.
    if (!mState.hasGradient || mState.radialGradient != radial || rect.IsEmpty()) return;
    const CoordPoint a = mState.gradientStart, b = mState.gradientEnd;
    // A linear gradient pads its end colours on either side, so with every
    // stop opaque it paints every pixel of the rectangle opaque (a window's
    // backdrop filling its new picture whole).
    bool opaque = !radial && !(a == b) && !mState.gradient.stops.empty();
    for (const igGradient::Stop& stop : mState.gradient.stops)
        opaque = opaque && stop.color.alpha * mState.alpha >= 1;
    cairo_pattern_t* pattern =
        radial ? cairo_pattern_create_radial(a.x, a.y, 0, a.x, a.y, std::hypot(b.x - a.x, b.y - a.y))
               : cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    for (const igGradient::Stop& stop : mState.gradient.stops)
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.offset, 0.0, 1.0), stop.color.red,
                                          stop.color.green, stop.color.blue, stop.color.alpha * mState.alpha);
    WithOwnPath([&] {
        cairo_set_source(mCairo, pattern);
        cairo_rectangle(mCairo, rect.x, rect.y, rect.width, rect.height);
        PrepareForFill(opaque ? 1 : 0);
        cairo_fill(mCairo);
    });
    cairo_pattern_destroy(pattern);
}

void RasterGraphics::FillPathEvenOdd() {
    const cairo_fill_rule_t rule = cairo_get_fill_rule(mCairo);
    cairo_set_fill_rule(mCairo, CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(mState.fill);
    PrepareForFill(mState.fill.alpha * mState.alpha);
    cairo_fill(mCairo);
    cairo_set_fill_rule(mCairo, rule);
}

void RasterGraphics::DrawTiledImageFromRect(const CoordRect& area, const IImage* image,
                                            const CoordRect& source, const CoordRect& firstTile) {
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
    if (area.IsEmpty() || source.IsEmpty() || firstTile.IsEmpty()) return;
    Prepare();
    auto* bits = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->GetBits()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        bits, CAIRO_FORMAT_ARGB32, image->GetWidth(), image->GetHeight(), image->GetWidth() * 4);
    // The first column and row of tiles at or before the area's start.
    const double startX = firstTile.x - std::ceil((firstTile.x - area.x) / firstTile.width) * firstTile.width;
    const double startY =
        firstTile.y - std::ceil((firstTile.y - area.y) / firstTile.height) * firstTile.height;
    WithOwnPath([&] {
        cairo_save(mCairo);
        cairo_rectangle(mCairo, area.x, area.y, area.width, area.height);
        cairo_clip(mCairo);
        for (double y = startY; y < area.Bottom(); y += firstTile.height) {
            for (double x = startX; x < area.Right(); x += firstTile.width) {
                cairo_save(mCairo);
                cairo_rectangle(mCairo, x, y, firstTile.width, firstTile.height);
                cairo_clip(mCairo);
                cairo_translate(mCairo, x, y);
                cairo_scale(mCairo, firstTile.width / source.width, firstTile.height / source.height);
                // Beyond the picture a tile stays clear (spaced tiles).
                cairo_set_source_surface(mCairo, surface, -source.x, -source.y);
                cairo_paint_with_alpha(mCairo, mState.alpha);
                cairo_restore(mCairo);
            }
        }
        cairo_restore(mCairo);
    });
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

void RasterGraphics::SetAntiAlias(bool on) {
    cairo_set_antialias(mCairo, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

Quarn::CoordSize RasterGraphics::GetEffectiveScaling() const {
    double x = 1, y = 0;
    cairo_user_to_device_distance(mCairo, &x, &y);
    const double sx = std::hypot(x, y);
    x = 0;
    y = 1;
    cairo_user_to_device_distance(mCairo, &x, &y);
    return {sx, std::hypot(x, y)};
}

void RasterGraphics::DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) {
    igFontSpec font;
    font.size = fontSize;
    if (igGetTextBackend() == igTextBackend::kFonts) {
        DrawStyledText(text, origin, font, mState.fill);
        return;
    }
    DrawModelText(text, origin, font, nullptr);
}

void RasterGraphics::DrawStyledText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                                    const igColor& color) {
    if (igGetTextBackend() == igTextBackend::kFontModel) {
        DrawModelText(text, origin, font, &color);
        return;
    }
    if (text.empty() || font.size <= 0) return;
    igTextSpan span;
    span.length = text.size();
    span.family = std::u16string(font.family);
    span.size = font.size;
    span.bold = font.bold;
    span.italic = font.italic;
    span.color = color;
    const igTextParagraph paragraph(text, {span}, 0, igTextParagraph::kLeft);
    DrawTextLine(paragraph, 0, origin);
}

namespace {

// A line's runs drawn in the fonts of the user's text drawing while it lives:
// the same glyphs at the same places, turned into pixels as the user chose.
// The layout is the paragraph's own: its fonts are put back as they were.
class DrawingFonts {
public:
    explicit DrawingFonts(PangoLayoutLine* line) {
        for (GSList* item = line->runs; item; item = item->next) {
            auto* run = static_cast<PangoLayoutRun*>(item->data);
            PangoFont* shaped = run->item->analysis.font;
            PangoFont* drawing = igDrawingFont(shaped);
            if (drawing == shaped) continue;
            mShaped.emplace_back(run, shaped);
            run->item->analysis.font = drawing;
        }
    }
    ~DrawingFonts() {
        for (const auto& [run, font] : mShaped)
            run->item->analysis.font = font;
    }
    DrawingFonts(const DrawingFonts&) = delete;
    DrawingFonts& operator=(const DrawingFonts&) = delete;

private:
    std::vector<std::pair<PangoLayoutRun*, PangoFont*>> mShaped;
};

} // namespace

void RasterGraphics::DrawTextLine(const igTextParagraph& paragraph, size_t line, CoordPoint origin) {
    PangoLayoutLine* native = pango_layout_get_line_readonly(paragraph.GetNativeLayout(), static_cast<int>(line));
    if (!native) return;
    Prepare();
    const DrawingFonts fonts(native);
    WithOwnPath([&] {
        cairo_save(mCairo);
        // The spans carry their colours; the graphics' alpha fades them all.
        const bool faded = mState.alpha < 1;
        if (faded) cairo_push_group(mCairo);
        cairo_set_source_rgba(mCairo, 0, 0, 0, 1);
        cairo_translate(mCairo, origin.x, origin.y);
        if (paragraph.IsVertical()) {
            DrawColumn(paragraph, line);
        } else {
            cairo_move_to(mCairo, 0, 0);
            pango_cairo_show_layout_line(mCairo, native);
        }
        if (faded) {
            cairo_pop_group_to_source(mCairo);
            cairo_paint_with_alpha(mCairo, mState.alpha);
        }
        cairo_restore(mCairo);
    });
}

// A column runs down from its origin: the line turned a quarter clockwise,
// its upright glyphs left out and then drawn turned back, each centred in its
// own advance across the column.
void RasterGraphics::DrawColumn(const igTextParagraph& paragraph, size_t line) {
    PangoLayoutLine* native = pango_layout_get_line_readonly(paragraph.GetNativeLayout(), static_cast<int>(line));
    const igTextParagraph::LineInfo& info = paragraph.GetLines()[line];
    const double middle = (info.height - 2 * info.ascent) / 2;
    struct Upright {
        PangoFont* font;
        PangoGlyph glyph;
        double x;
        double width;
        igColor color;
    };
    std::vector<Upright> uprights;
    std::vector<std::pair<PangoGlyphInfo*, PangoGlyph>> hidden;
    double x = 0;
    for (GSList* item = native->runs; item; item = item->next) {
        auto* run = static_cast<PangoLayoutRun*>(item->data);
        igColor color = igColor::kBlack;
        for (GSList* a = run->item->analysis.extra_attrs; a; a = a->next) {
            const auto* attribute = static_cast<const PangoAttribute*>(a->data);
            if (attribute->klass->type != PANGO_ATTR_FOREGROUND) continue;
            const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
            color = {c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
        }
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
            const double width = static_cast<double>(glyph.geometry.width) / PANGO_SCALE;
            const int index = run->item->offset + run->glyphs->log_clusters[i];
            if (paragraph.IsUprightAt(paragraph.OffsetOfIndex(index)) && glyph.glyph != PANGO_GLYPH_EMPTY) {
                uprights.push_back({run->item->analysis.font, glyph.glyph, x, width, color});
                hidden.emplace_back(&glyph, glyph.glyph);
                glyph.glyph = PANGO_GLYPH_EMPTY;
            }
            x += width;
        }
    }
    cairo_save(mCairo);
    cairo_rotate(mCairo, M_PI / 2);
    cairo_move_to(mCairo, 0, 0);
    pango_cairo_show_layout_line(mCairo, native);
    for (const Upright& upright : uprights) {
        cairo_save(mCairo);
        cairo_translate(mCairo, upright.x + upright.width / 2, middle);
        cairo_rotate(mCairo, -M_PI / 2);
        cairo_set_source_rgba(mCairo, upright.color.red, upright.color.green, upright.color.blue, 1);
        PangoGlyphString* one = pango_glyph_string_new();
        pango_glyph_string_set_size(one, 1);
        one->glyphs[0].glyph = upright.glyph;
        one->glyphs[0].geometry = {static_cast<PangoGlyphUnit>(upright.width * PANGO_SCALE), 0, 0};
        one->glyphs[0].attr.is_cluster_start = 1;
        one->log_clusters[0] = 0;
        cairo_move_to(mCairo, -upright.width / 2, -middle);
        pango_cairo_show_glyph_string(mCairo, upright.font, one);
        pango_glyph_string_free(one);
        cairo_restore(mCairo);
    }
    cairo_restore(mCairo);
    // The layout is the paragraph's own: its glyphs are put back as they were.
    for (const auto& [glyph, id] : hidden)
        glyph->glyph = id;
}

// Each grapheme is painted in the font, fitted into the cell the font model
// gives it, so that the picture matches the measured layout.
void RasterGraphics::DrawModelText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                                   const igColor* color) {
    const double fontSize = font.size;
    if (text.empty() || fontSize <= 0) return;
    Prepare();
    ShapedGraphemes& shaped = ShapedGraphemesOfThread();
    cairo_matrix_t drawnAt;
    cairo_get_matrix(mCairo, &drawnAt);
    const ShapedGraphemes::Plan* kept = shaped.FindPlan(font, text, drawnAt);
    ShapedGraphemes::Plan made;
    const uint64_t layoutsCleared = shaped.GetLayoutsCleared();
    std::vector<Grapheme> graphemes;
    if (!kept) {
        // Split only for a text not drawn lately in this font at this scale:
        // the plan kept for it stands for its split too.
        graphemes = SplitGraphemes(text);
        for (const Grapheme& g : graphemes)
            made.width += g.advance * fontSize;
    }
    const double width = kept ? kept->width : made.width;
    if (width <= 0) return;

    WithOwnPath([&] {
        cairo_save(mCairo);
        // The font's own ink may reach beyond the model's line box; the box is what
        // was measured, so nothing is painted outside it.
        cairo_rectangle(mCairo, origin.x, origin.y - kAscent * fontSize, width, fontSize);
        cairo_clip(mCairo);
        if (color)
            cairo_set_source_rgba(mCairo, color->red, color->green, color->blue, color->alpha * mState.alpha);
        else
            SetSource(mState.fill);

        double x = origin.x;
        // One grapheme in its cell: shrink the font's line to the model's
        // ascent and descent, and a glyph wider than its cell to the cell;
        // narrower glyphs sit in the middle.
        struct Fit {
            double left, sx, sy;
        };
        const auto fit = [&](const ShapedGraphemes::Step& step) {
            const GraphemeMeasure& measured = step.measured;
            const double sy =
                std::min(kAscent * fontSize / measured.ascent, kDescent * fontSize / measured.descent);
            const double sx = std::min(sy, step.cell / measured.width);
            return Fit{x + (step.cell - measured.width * sx) / 2, sx, sy};
        };
        const auto draw = [&](const ShapedGraphemes::Step& step, const std::string* utf8) {
            const GraphemeMeasure& measured = step.measured;
            const Fit cell = fit(step);
            cairo_save(mCairo);
            cairo_translate(mCairo, cell.left, origin.y);
            cairo_scale(mCairo, cell.sx, cell.sy);
            const ShapedGraphemes::LaidOut* laid = step.laid;
            if (utf8) {
                cairo_get_matrix(mCairo, &drawnAt);
                laid = &shaped.Layout(mCairo, font, *utf8, drawnAt);
            }
            if (laid->line) {
                // The line alone: walking the layout to find it again cost more than drawing it.
                cairo_move_to(mCairo, -measured.left + laid->x, -measured.ascent + laid->baseline);
                if (laid->plain)
                    ShowGlyphs(mCairo, *laid);
                else
                    pango_cairo_show_layout_line(mCairo, laid->line);
            }
            cairo_restore(mCairo);
            return laid;
        };
        if (kept) {
            // The graphemes shown from their glyphs alone follow each other in
            // one saved state, each under its transformation set whole: moving
            // the state there and back for each of them cost more than its
            // glyphs. Any other grapheme is drawn in a state of its own, as above.
            // A grapheme's font is found as it was in a state of its own: the
            // text's state holds no font (fonts are set only in states saved
            // for them), so cairo looked each one up for the grapheme's
            // transformation, and a font kept from the grapheme before is that
            // very font only where the two transformations share their scale.
            const cairo_matrix_t textMatrix = drawnAt;
            cairo_matrix_t textInverse;
            double x0 = 0, y0 = 0, xx = 1, yx = 0, xy = 0, yy = 1;
            cairo_device_to_user(mCairo, &x0, &y0);
            cairo_device_to_user_distance(mCairo, &xx, &yx);
            cairo_device_to_user_distance(mCairo, &xy, &yy);
            cairo_matrix_init(&textInverse, xx, yx, xy, yy, x0, y0);
            bool saved = false;
            cairo_matrix_t shownAt = textMatrix;
            const auto close = [&] {
                if (saved) cairo_restore(mCairo);
                saved = false;
                shownAt = textMatrix;
            };
            for (const ShapedGraphemes::Step& step : kept->steps) {
                const ShapedGraphemes::LaidOut* laid = step.laid;
                const bool glyphsAlone = laid && laid->line && laid->plain && !mBorrowed;
                GraphemePlace place;
                if (glyphsAlone) {
                    const Fit cell = fit(step);
                    place = PlaceGrapheme(textMatrix, textInverse, cell.left, origin.y, cell.sx, cell.sy,
                                          -step.measured.left + laid->x, -step.measured.ascent + laid->baseline);
                }
                // Setting the transformation the state already has would keep
                // the state's font, which moving away from it drops.
                if (!glyphsAlone || std::memcmp(&place.matrix, &shownAt, sizeof shownAt) == 0) {
                    close();
                    if (laid) draw(step, nullptr);
                    x += step.cell;
                    continue;
                }
                if (!saved) cairo_save(mCairo);
                saved = true;
                cairo_set_matrix(mCairo, &place.matrix);
                shownAt = place.matrix;
                for (const ShapedGraphemes::LaidOut::Run& run : laid->runs)
                    if (!run.glyphs.empty()) ShowRun(mCairo, run, place.x, place.y);
                x += step.cell;
            }
            close();
        } else {
            // Each grapheme is measured as laid out under the transformation the
            // one before it was drawn at (the first under the graphics' own), the
            // way a single layout carried from grapheme to grapheme measures them.
            for (const Grapheme& g : graphemes) {
                ShapedGraphemes::Step step;
                step.cell = g.advance * fontSize;
                if (step.cell <= 0) continue;
                step.measured = shaped.Measure(mCairo, font, g.utf8, drawnAt);
                if (step.measured.ascent > 0 && step.measured.descent > 0 && step.measured.width > 0)
                    step.laid = draw(step, &g.utf8);
                made.steps.push_back(step);
                x += step.cell;
            }
        }
        cairo_restore(mCairo);
    });
    if (!kept && shaped.GetLayoutsCleared() == layoutsCleared) shaped.KeepPlan(std::move(made));
}

Quarn::Error RasterGraphics::WritePNG(const Quarn::UniversalPath& path) const {
    if (!path.IsLocal()) return Quarn::File::kFileIOError;
    const std::filesystem::path target(path.GetPlatformFormat());
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, ec)) return Quarn::File::kFileNotFound;

    const IImage* image = GetImage();
    if (!image) return Quarn::File::kFileIOError;
    const std::vector<uint8_t> png = image->EncodePNG();
    if (png.empty()) return Quarn::File::kFileIOError;
    const std::string temporary = target.string() + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Quarn::File::kFileIOError;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (std::fclose(file) != 0 || !written) {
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

IImage::Ptr CreateImageFromViews(IView* view, const CoordRect& rect, double scale, double opacity) {
    if (!view || rect.IsEmpty() || scale <= 0) return nullptr;
    const double width = std::ceil(double(rect.width) * scale), height = std::ceil(double(rect.height) * scale);
    if (width > IImage::kMaxSide || height > IImage::kMaxSide || int64_t(width) * int64_t(height) > IImage::kMaxPixels)
        return nullptr;
    IImage::Ptr picture = IImage::CreateWithSize(int(width), int(height));
    if (!picture) return nullptr;
    {
        RasterGraphics graphics(picture.get(), scale);
        graphics.Translate(-rect.x, -rect.y);
        graphics.ClipToRect(rect);
        view->Draw(graphics, rect);
    }
    if (opacity >= 1) return picture;
    IImage::Ptr faded = IImage::CreateWithSize(picture->GetWidth(), picture->GetHeight());
    RasterGraphics graphics(faded.get());
    graphics.SetAlpha(std::max(0.0, opacity));
    graphics.DrawImage(picture.get(), {0, 0, double(picture->GetWidth()), double(picture->GetHeight())});
    return faded;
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
