/*
 * Lays out styled UTF-16 text with Pango and answers questions about the result: lines, caret
 * positions, hit tests, selection ranges, glyph boxes, font metrics and widths. A paragraph
 * converts its text to UTF-8 once and keeps a table of byte offsets, through which callers' UTF-16
 * offsets and Pango's byte indices are translated. Shaping uses shared, unhinted contexts; the
 * user's drawing choice lives apart, in one process-wide record behind a mutex, and only swaps the
 * font that shaped glyphs are painted with. The font configuration has to be picked before
 * fontconfig loads its own, so igUseProjectFonts runs ahead of the shared font map and of the
 * language lookup.
 */
#include "viewkit/TextShaping.h"
#include "viewkit/TextRendering.h"

#include "basekit/unistring.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

// The program chooses the installed fonts at start; a test that asks for them
// does the same, the others keep the model's exact numbers.
igTextBackend gBackend = igTextBackend::kFontModel;

std::filesystem::path ProgramFolder() {
    // The error code overload keeps a failed lookup from throwing; the caller then gets an empty
    // path.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

// One font map for measuring and drawing alike: 72 units an inch so that a
// size is in user-space units.
PangoFontMap* SharedFontMap() {
    static PangoFontMap* map = [] {
        // Must come before the map is made: fontconfig reads FONTCONFIG_FILE when it loads its
        // configuration, and a later change of the variable would not reach this map.
        igUseProjectFonts();
        PangoFontMap* made = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(made), 72);
        return made;
    }();
    return map;
}

// Text is shaped with unhinted outlines at fractional positions, so that
// widths depend neither on the scale a picture is drawn at nor on how the user
// has text drawn. A context per paragraph direction: a layout follows later
// changes of its context, so none is ever changed once made.
PangoContext* SharedContext(bool rtl) {
    const auto make = [](PangoDirection direction) {
        PangoContext* made = pango_font_map_create_context(SharedFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        // Pango rounds glyph positions to whole units by default, which would undo the fractional
        // advances asked for above.
        pango_context_set_round_glyph_positions(made, FALSE);
        pango_context_set_base_dir(made, direction);
        return made;
    };
    // Both contexts are made on the first call, whichever direction is asked for, and live as long
    // as the process.
    static PangoContext* leftToRight = make(PANGO_DIRECTION_LTR);
    static PangoContext* rightToLeft = make(PANGO_DIRECTION_RTL);
    return rtl ? rightToLeft : leftToRight;
}

// The caller owns the result and frees it. The size is absolute, in user-space units rather than
// points, and is raised to at least 1, so a size of 0 still gives a usable font. An empty family
// falls back to Sans.
PangoFontDescription* DescriptionOf(const igTextSpan& style) {
    PangoFontDescription* font = pango_font_description_new();
    std::string family = Quarn::ToUTF8(style.family);
    pango_font_description_set_family(font, family.empty() ? "Sans" : family.c_str());
    pango_font_description_set_absolute_size(font, std::max(1.0, style.size) * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return font;
}

// Appends one code point as one to four UTF-8 bytes. U+20AC takes the third branch: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C give E2 82 AC. Surrogates are not checked for here; the paragraph's
// constructor replaces unpaired ones first.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Pango counts in 1/1024 of a unit, so 1536 becomes 1.5.
double FromPango(int units) {
    return static_cast<double>(units) / PANGO_SCALE;
}

int ToPango(double value) {
    const double units = value * PANGO_SCALE;
    // Converting a double that does not fit an int is undefined, hence the clamp; half the int
    // range leaves room to add two such values. The fraction is cut off, not rounded: 0.7 is 716.8
    // units and becomes 716.
    return static_cast<int>(std::clamp(units, double(INT_MIN / 2), double(INT_MAX / 2)));
}

/// Whether a code point may begin or mark a sequence shown as an emoji picture.
bool MayBeEmoji(UChar32 c) {
    return c == 0xFE0F || c == 0x20E3 || u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) ||
           u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR);
}

/// The clusters of the text shown as emoji pictures: those that start with a
/// character of emoji presentation or a regional indicator, or that ask for
/// the picture (U+FE0F) or a keycap, and do not ask for text (U+FE0E).
std::vector<std::pair<size_t, size_t>> EmojiClusters(std::u16string_view text) {
    std::vector<std::pair<size_t, size_t>> clusters;
    bool any = false;
    // A quick scan that stops at the first candidate, so text without any never pays for the
    // cluster walk below.
    for (size_t i = 0; i < text.size() && !any;) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        any = MayBeEmoji(c);
    }
    if (!any) return clusters;
    UErrorCode status = U_ZERO_ERROR;
    // A break iterator carries its text and position, so each thread has its own. It is created
    // once per thread and given new text on each call before it is walked.
    static thread_local std::unique_ptr<icu::BreakIterator> breaker(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // The UText wraps the caller's characters without copying them, so the text has to outlive the
    // walk. Each way out from here closes it.
    UText utext = UTEXT_INITIALIZER;
    utext_openUChars(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    if (breaker && U_SUCCESS(status)) breaker->setText(&utext, status);
    if (!breaker || U_FAILURE(status)) {
        utext_close(&utext);
        return clusters;
    }
    // Each round handles one user-visible character, [start, end) in UTF-16 units, which may hold
    // several code points joined together.
    for (int32_t start = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaker->next()) {
        bool picture = false;
        bool asText = false;
        for (int32_t i = start; i < end;) {
            UChar32 c = 0;
            U16_NEXT(text.data(), i, end, c);
            // U16_NEXT has already moved i past c, so this holds only for the cluster's first code
            // point. With start 4, a two-unit emoji leaves i at 6, which is 4 + 2; a U+FE0F after
            // it leaves i at 7, which is not 4 + 1.
            const bool first = i == start + U16_LENGTH(c);
            picture = picture || c == 0xFE0F || c == 0x20E3 ||
                      (first && (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) ||
                                 u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR)));
            asText = asText || c == 0xFE0E;
        }
        // A request for text wins over any sign of a picture. U+2764 alone is left to the run's
        // face, while U+2764 U+FE0F is listed as a picture.
        if (picture && !asText) clusters.emplace_back(size_t(start), size_t(end));
    }
    utext_close(&utext);
    return clusters;
}

// What separates words for the words-only underline. Other blanks, such as a no-break space, count
// as part of a word and are underlined.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

guint16 Channel(float value) {
    // Adding a half rounds to the nearest step: 0.5 becomes 32768 and 1.0 becomes 65535. Values
    // outside 0 to 1 are clamped first, so the 16 bits cannot wrap.
    return static_cast<guint16>(std::clamp(value, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

// How text is drawn now, and the fonts it is drawn in: each font text was
// shaped in, loaded again under the choice's options. Drawing may happen on
// more than one thread; the choice changes on the UI thread.
struct TextRendering {
    // Guards all the fields below; the functions that reach them through Rendering() take it
    // first.
    std::mutex mutex;
    bool smoothing{true};
    igTextQuality quality{igTextQuality::kStandard};
    void (*observer)(){nullptr};
    // Made when a font is first needed and carries the options of the choice at that time, so it
    // must go when the choice changes.
    PangoContext* context{nullptr};
    // Both fonts held: a shaped font freed and another made at its address
    // must not find this one's entry.
    std::map<PangoFont*, PangoFont*> fonts;

    // The only state in which text is painted with the very font it was shaped in. With smoothing
    // off, even kStandard needs other fonts.
    bool IsStandard() const { return smoothing && quality == igTextQuality::kStandard; }
    // Call with the mutex held. An entry whose drawing font is the shaped font itself holds two
    // references to it, so releasing both sides is balanced. Pointers handed out by igDrawingFont
    // are borrowed from these entries, so they should not be kept past this point without a
    // reference of their own.
    void Forget() {
        for (const auto& [shaped, drawing] : fonts) {
            g_object_unref(drawing);
            g_object_unref(shaped);
        }
        fonts.clear();
        if (context) g_object_unref(context);
        context = nullptr;
    }
};
TextRendering& Rendering() {
    static TextRendering rendering;
    return rendering;
}

// Turns the choice into cairo's settings. The subpixel order is written only for kSmoothed;
// otherwise the options keep the one they came with.
void SetRenderingOptions(bool smoothing, igTextQuality quality, cairo_font_options_t* options) {
    // The widths stay those text was shaped with.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_GRAY;
    cairo_hint_style_t hinting = CAIRO_HINT_STYLE_NONE;
    switch (quality) {
    case igTextQuality::kStandard:
        break;
    case igTextQuality::kSmoothed:
        antialias = CAIRO_ANTIALIAS_SUBPIXEL;
        hinting = CAIRO_HINT_STYLE_SLIGHT;
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        break;
    case igTextQuality::kSharp:
        hinting = CAIRO_HINT_STYLE_FULL;
        break;
    }
    // Edges of whole pixels read only when the outlines fit the pixels.
    if (!smoothing) {
        // Overrides whatever the switch chose: kSmoothed without smoothing ends with no
        // antialiasing and full hinting, and the subpixel order set above then has no effect.
        antialias = CAIRO_ANTIALIAS_NONE;
        hinting = CAIRO_HINT_STYLE_FULL;
    }
    cairo_font_options_set_antialias(options, antialias);
    cairo_font_options_set_hint_style(options, hinting);
}

// The file and face a font comes from; empty when it is not fontconfig's.
std::pair<std::string, int> FaceOf(PangoFont* font) {
    if (!PANGO_IS_FC_FONT(font)) return {};
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    int index = 0;
    // The string belongs to the pattern, so it is copied into the result rather than handed on as
    // a pointer.
    if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return {};
    // One file may hold several faces, told apart by this index; it stays 0 when the pattern names
    // none.
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    return {reinterpret_cast<const char*>(file), index};
}

} // namespace

void igSetTextRendering(bool smoothing, igTextQuality quality) {
    // Copied under the lock but called after it is released: an observer that asks for the new
    // choice takes the same mutex, which is not recursive, and would otherwise deadlock.
    void (*observer)() = nullptr;
    {
        TextRendering& rendering = Rendering();
        std::lock_guard guard(rendering.mutex);
        // Setting the current choice again keeps the loaded fonts and tells nobody.
        if (rendering.smoothing == smoothing && rendering.quality == quality) return;
        // The loaded fonts and their context carry the old options, so they go together with the
        // old choice.
        rendering.Forget();
        rendering.smoothing = smoothing;
        rendering.quality = quality;
        observer = rendering.observer;
    }
    if (observer) observer();
}

bool igGetTextSmoothing() {
    std::lock_guard guard(Rendering().mutex);
    return Rendering().smoothing;
}

igTextQuality igGetTextQuality() {
    std::lock_guard guard(Rendering().mutex);
    return Rendering().quality;
}

void igApplyTextRendering(cairo_font_options_t* options) {
    // Both settings are read under one lock, so the options cannot mix the old smoothing with the
    // new quality.
    std::lock_guard guard(Rendering().mutex);
    SetRenderingOptions(Rendering().smoothing, Rendering().quality, options);
}

void igSetTextRenderingObserver(void (*observer)()) {
    std::lock_guard guard(Rendering().mutex);
    Rendering().observer = observer;
}

// Looks the shaped font up among those already loaded, and otherwise loads its face again through
// a context that carries the choice's options. The result is borrowed. Null comes back as null.
PangoFont* igDrawingFont(PangoFont* shaped) {
    TextRendering& rendering = Rendering();
    std::lock_guard guard(rendering.mutex);
    if (!shaped || rendering.IsStandard()) return shaped;
    if (const auto found = rendering.fonts.find(shaped); found != rendering.fonts.end()) return found->second;
    // Far more fonts than a window shows: begin again rather than keep every one.
    constexpr size_t kMostFonts = 512;
    if (rendering.fonts.size() >= kMostFonts) {
        // The context is taken out so that Forget leaves it alone: its options are still those of
        // the current choice, and only the fonts are to go.
        PangoContext* context = std::exchange(rendering.context, nullptr);
        rendering.Forget();
        rendering.context = context;
    }
    if (!rendering.context) {
        rendering.context = pango_font_map_create_context(SharedFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        SetRenderingOptions(rendering.smoothing, rendering.quality, options);
        pango_cairo_context_set_font_options(rendering.context, options);
        cairo_font_options_destroy(options);
        // The same setting as in the shaping contexts, so that drawing keeps the fractional
        // positions.
        pango_context_set_round_glyph_positions(rendering.context, FALSE);
    }
    // The absolute size matches how DescriptionOf states sizes, so the reloaded font is not scaled
    // by the map's resolution.
    PangoFontDescription* description = pango_font_describe_with_absolute_size(shaped);
    PangoFont* drawing = pango_font_map_load_font(SharedFontMap(), rendering.context, description);
    pango_font_description_free(description);
    // The glyphs were chosen in the shaped font's face: another face would
    // draw other letters, so the shaped font stays unless the faces agree.
    if (!drawing || FaceOf(drawing) != FaceOf(shaped) || FaceOf(shaped).first.empty()) {
        if (drawing) g_object_unref(drawing);
        // The shaped font is stored as its own drawing font, with a second reference. The next
        // lookup then finds it at once instead of loading and comparing again.
        drawing = PANGO_FONT(g_object_ref(shaped));
    }
    // The entry takes a new reference to the key and keeps the one already held on the drawing
    // font; Forget drops both.
    rendering.fonts.emplace(PANGO_FONT(g_object_ref(shaped)), drawing);
    return drawing;
}

igTextBackend igGetTextBackend() {
    return gBackend;
}

void igSetTextBackend(igTextBackend backend) {
    gBackend = backend;
}

void igUseProjectFonts() {
    static bool done = false;
    if (done) return;
    // Set before the work, so the choice is made once even when no list is found.
    done = true;
    // A configuration named in the environment wins over the program's own.
    if (std::getenv("FONTCONFIG_FILE")) return;
    std::error_code ec;
    std::filesystem::path list = ProgramFolder() / "fonts.conf";
#ifdef OV_FONTS_CONF
    // The list beside the program comes first; the path fixed at build time serves when there is
    // none.
    if (!std::filesystem::is_regular_file(list, ec)) list = OV_FONTS_CONF;
#endif
    if (std::filesystem::is_regular_file(list, ec)) setenv("FONTCONFIG_FILE", list.c_str(), 1);
}

// Asks about the face fontconfig would actually use for the family. If the family is not
// installed, the answer is that of its substitute.
bool igFaceSupportsLanguage(std::u16string_view family, const char* language) {
    igUseProjectFonts();
    const std::string name = Quarn::unistring(family).ToUTF8();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions have to be applied before matching: the first adds the configuration's
    // aliases and rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcLangSet* languages = nullptr;
    // Only an exact match counts. A face that lists zh-tw but not zh-cn differs in territory, so
    // asking for zh-cn gives false.
    const bool supports = FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
                          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
    // The language set belongs to the match, so it is released only after the answer has been
    // worked out.
    FcPatternDestroy(match);
    return supports;
}

igTextParagraph::igTextParagraph(std::u16string_view text, const std::vector<igTextSpan>& spans,
                                 double wrapWidth, Alignment alignment, bool vertical,
                                 const igParagraphFormat& format)
    : mIndent(format.indent), mText(text), mUtf16Length(text.size()), mVertical(vertical) {
    // Unpaired surrogates and NULs are shown as U+FFFD; each keeps its own
    // UTF-16 unit so that offsets still match the stored text.
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 2);
    // One entry for each UTF-16 unit plus one for the end, never decreasing. For "a", "é" and an
    // emoji outside the BMP the entries are 0, 1, 3, 3, 7: both halves of the surrogate pair point
    // at the character's first byte.
    mByteOf.resize(text.size() + 1);
    for (size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        mByteOf[i] = static_cast<int>(utf8.size());
        char32_t c = unit;
        size_t units = 1;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
            mByteOf[i + 1] = static_cast<int>(utf8.size());
        } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0) {
            c = 0xFFFD;
        }
        AppendUtf8(utf8, c);
        // Notes whether anything in the text can upset plain left-to-right order: right-to-left
        // letters, Arabic digits, or a control that may open a right-to-left stretch.
        switch (u_charDirection(UChar32(c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
            mLeftToRightOnly = false;
            break;
        default:
            break;
        }
        i += units;
    }
    mByteOf[text.size()] = static_cast<int>(utf8.size());

    // The paragraph's direction is its first strong character's.
    mRightToLeft = format.rightToLeft ? *format.rightToLeft
                                      : ubidi_getBaseDirection(reinterpret_cast<const UChar*>(text.data()),
                                                               static_cast<int32_t>(text.size())) == UBIDI_RTL;
    // A paragraph set right to left does not count as left to right only, even when all its
    // letters are Latin.
    mLeftToRightOnly = mLeftToRightOnly && !mRightToLeft;
    mLayout = pango_layout_new(SharedContext(mRightToLeft));
    // Otherwise Pango would work out the direction from the text again and could override the one
    // the format asks for.
    pango_layout_set_auto_dir(mLayout, FALSE);
    // Line separators inside the text do not start a new paragraph; line breaks come from wrapping
    // alone.
    pango_layout_set_single_paragraph_mode(mLayout, TRUE);
    pango_layout_set_alignment(mLayout, PANGO_ALIGN_LEFT);
    // Justification is the only alignment passed on to Pango; for the others the lines stay at the
    // left of the layout.
    pango_layout_set_justify(mLayout, alignment == kJustified);
    // A width of 0 or less means no wrapping. Otherwise lines break between words, and inside a
    // word only when it is too wide for a line.
    if (wrapWidth > 0) {
        pango_layout_set_width(mLayout, ToPango(wrapWidth));
        pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
    }
    if (mIndent != 0) pango_layout_set_indent(mLayout, ToPango(mIndent));
    if (!format.tabs.empty()) {
        PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(format.tabs.size()), FALSE);
        for (size_t i = 0; i < format.tabs.size(); ++i) {
            const igTabStop& tab = format.tabs[i];
            // Indexed by the tab's kind, so the order here must follow igTabStop's values: left,
            // centre, right, decimal.
            constexpr PangoTabAlign kAlign[] = {PANGO_TAB_LEFT, PANGO_TAB_CENTER, PANGO_TAB_RIGHT,
                                                PANGO_TAB_DECIMAL};
            pango_tab_array_set_tab(tabs, static_cast<gint>(i), kAlign[tab.kind], ToPango(tab.position));
            if (tab.kind == igTabStop::kDecimal)
                pango_tab_array_set_decimal_point(tabs, static_cast<gint>(i), gunichar(tab.decimal));
        }
        pango_layout_set_tabs(mLayout, tabs);
        // The layout has taken its own copy of the tabs.
        pango_tab_array_free(tabs);
    }
    // The first span's font is the layout's default. It sets the height of an empty paragraph and
    // the look of text that no span covers.
    mBase = spans.empty() ? igTextSpan{} : spans.front();
    PangoFontDescription* font = DescriptionOf(mBase);
    pango_layout_set_font_description(mLayout, font);
    pango_font_description_free(font);

    PangoAttrList* attributes = pango_attr_list_new();
    for (const igTextSpan& span : spans) {
        // Spans may reach past the text: both ends are cut to its length, and a span left with
        // nothing is skipped.
        const size_t from = std::min(span.start, text.size());
        const size_t to = std::min(span.start + span.length, text.size());
        if (from >= to) continue;
        // Pango wants byte ranges, so the ends go through the table. The list takes over the
        // attribute, which must not be freed here.
        const auto place = [&](PangoAttribute* attribute) {
            attribute->start_index = static_cast<guint>(mByteOf[from]);
            attribute->end_index = static_cast<guint>(mByteOf[to]);
            pango_attr_list_insert(attributes, attribute);
        };
        PangoFontDescription* spanFont = DescriptionOf(span);
        place(pango_attr_font_desc_new(spanFont));
        pango_font_description_free(spanFont);
        place(pango_attr_foreground_new(Channel(span.color.red), Channel(span.color.green),
                                        Channel(span.color.blue)));
        if (span.color.alpha < 1) place(pango_attr_foreground_alpha_new(Channel(span.color.alpha)));
        if (span.strikethrough) place(pango_attr_strikethrough_new(TRUE));
        if (span.letterSpacing != 0) place(pango_attr_letter_spacing_new(ToPango(span.letterSpacing)));
        if (span.rise != 0) place(pango_attr_rise_new(ToPango(span.rise)));
        if (span.underline == igUnderline::kSingle || span.underline == igUnderline::kDouble) {
            place(pango_attr_underline_new(span.underline == igUnderline::kSingle ? PANGO_UNDERLINE_SINGLE
                                                                                  : PANGO_UNDERLINE_DOUBLE));
        } else if (span.underline == igUnderline::kWords) {
            // Under the words only: the spaces between them stay bare.
            for (size_t word = from; word < to;) {
                // Skips blanks, then takes the run up to the next blank. For "ab  cd" the
                // underlines cover [0, 2) and [4, 6).
                while (word < to && IsSpace(text[word]))
                    ++word;
                size_t wordEnd = word;
                while (wordEnd < to && !IsSpace(text[wordEnd]))
                    ++wordEnd;
                // Blanks at the end of the span leave an empty word, which gets no underline.
                if (wordEnd > word) {
                    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
                    underline->start_index = static_cast<guint>(mByteOf[word]);
                    underline->end_index = static_cast<guint>(mByteOf[wordEnd]);
                    pango_attr_list_insert(attributes, underline);
                }
                word = wordEnd;
            }
        }
    }
    // Emoji come from the emoji face whatever the run's face, which may draw
    // some of them in outline.
    for (const auto& [from, to] : EmojiClusters(text)) {
        // Inserted after the spans' attributes: among those with the same start, the later one
        // wins, so this family replaces the one in the span's font.
        PangoAttribute* family = pango_attr_family_new("emoji");
        family->start_index = static_cast<guint>(mByteOf[from]);
        family->end_index = static_cast<guint>(mByteOf[to]);
        pango_attr_list_insert(attributes, family);
    }
    pango_layout_set_attributes(mLayout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_text(mLayout, utf8.data(), static_cast<int>(utf8.size()));

    PangoLayoutIter* iter = pango_layout_get_iter(mLayout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        LineInfo info;
        // Pango gives line starts and lengths in bytes; both ends are translated and then
        // subtracted, because a byte length alone says nothing about UTF-16 units.
        info.start = ToUtf16(line->start_index);
        info.length = ToUtf16(line->start_index + line->length) - info.start;
        info.top = FromPango(logical.y);
        // The baseline and the top are both measured from the top of the layout, so their
        // difference is the ascent of this line alone.
        info.ascent = FromPango(pango_layout_iter_get_baseline(iter) - logical.y);
        info.height = FromPango(logical.height);
        info.width = FromPango(logical.width);
        mLines.push_back(info);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // The last line reaches the paragraph's end (an empty text has one empty line).
    if (!mLines.empty()) mLines.back().length = mUtf16Length - mLines.back().start;
}

igTextParagraph::~igTextParagraph() {
    if (mLayout) g_object_unref(mLayout);
}

// Whether the character stands upright in vertical text instead of being turned on its side. False
// for a horizontal paragraph and at or past the end of the text.
bool igTextParagraph::IsUprightAt(size_t offset) const {
    if (!mVertical || offset >= mText.size()) return false;
    UChar32 c = 0;
    size_t i = offset;
    U16_NEXT(mText.data(), i, mText.size(), c);
    const int orientation = u_getIntPropertyValue(c, UCHAR_VERTICAL_ORIENTATION);
    return orientation == U_VO_UPRIGHT || orientation == U_VO_TRANSFORMED_UPRIGHT;
}

size_t igTextParagraph::ToUtf16(int byteIndex) const {
    // Finds the first unit whose byte is not before the index. With the entries 0, 1, 3, 3, 7,
    // byte 3 gives unit 2, the first half of the pair, and byte 2, inside a character, gives the
    // start of the next one.
    const auto it = std::lower_bound(mByteOf.begin(), mByteOf.end(), byteIndex);
    return std::min(static_cast<size_t>(it - mByteOf.begin()), mUtf16Length);
}

int igTextParagraph::ToUtf8(size_t offset) const {
    // Offsets past the end are taken as the end; an offset between the halves of a pair gives the
    // start of its character.
    return mByteOf[std::min(offset, mUtf16Length)];
}

int igTextParagraph::NativeLineOffset(int line) const {
    if (mIndent == 0) return 0;
    const bool first = line == 0;
    return ToPango(first ? std::max(mIndent, 0.0) : std::max(-mIndent, 0.0));
}

double igTextParagraph::LineIndent(size_t line) const {
    return FromPango(NativeLineOffset(static_cast<int>(line)));
}

double igTextParagraph::XOfOffset(size_t offset) const {
    PangoRectangle strong{};
    pango_layout_get_cursor_pos(mLayout, ToUtf8(offset), &strong, nullptr);
    // Without an indent nothing has to be taken off, so the search for the line is skipped.
    if (mIndent == 0) return FromPango(strong.x);
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(mLayout, ToUtf8(offset), FALSE, &line, &x);
    // The cursor position includes the line's indent. Taking it off makes x count from the line's
    // own start: at offset 0 with an indent of 20, 20480 - 20480 gives 0.
    return FromPango(strong.x - NativeLineOffset(line));
}

size_t igTextParagraph::OffsetAtX(size_t line, double x) const {
    PangoLayoutLine* native = pango_layout_get_line_readonly(mLayout, static_cast<int>(line));
    // A line past the last one gives the end of the text.
    if (!native) return mUtf16Length;
    int index = 0;
    int trailing = 0;
    // This call takes x from the start of the line without the indent, just as XOfOffset returns
    // it, so nothing is added here.
    pango_layout_line_x_to_index(native, ToPango(x), &index, &trailing);
    const char* text = pango_layout_get_text(mLayout);
    const int length = static_cast<int>(mByteOf.back());
    // `trailing` counts characters, not bytes, from the index to the cluster's far edge when x
    // lies in its farther half. Stepping over them puts the caret after the whole cluster; the
    // length check stops at the end of the text.
    for (; trailing > 0 && index < length; --trailing)
        index = static_cast<int>(g_utf8_next_char(text + index) - text);
    return ToUtf16(index);
}

// Moves the caret one place to the left or right on the screen, which in mixed-direction text may
// go backwards in the text. True sets only `moved`; false means the caret left the paragraph and
// sets only `leftStart`: true past the beginning, false past the end.
bool igTextParagraph::MoveVisually(size_t offset, bool right, size_t& moved, bool& leftStart) const {
    int index = ToUtf8(offset);
    int newIndex = 0;
    int trailing = 0;
    pango_layout_move_cursor_visually(mLayout, TRUE, index, 0, right ? 1 : -1, &newIndex, &trailing);
    if (newIndex < 0 || newIndex == G_MAXINT) {
        leftStart = newIndex < 0;
        return false;
    }
    const char* text = pango_layout_get_text(mLayout);
    const int length = static_cast<int>(mByteOf.back());
    // As in OffsetAtX, the characters in `trailing` are folded into one index, since a caret here
    // is a single offset.
    for (; trailing > 0 && newIndex < length; --trailing)
        newIndex = static_cast<int>(g_utf8_next_char(text + newIndex) - text);
    moved = ToUtf16(newIndex);
    return true;
}

// The horizontal stretches that the offsets [start, end) cover on one line, measured from the
// line's start. There may be several, because a range unbroken in the text can be split on screen
// where directions mix.
std::vector<std::pair<double, double>> igTextParagraph::XRanges(size_t line, size_t start, size_t end) const {
    std::vector<std::pair<double, double>> ranges;
    PangoLayoutLine* native = pango_layout_get_line_readonly(mLayout, static_cast<int>(line));
    if (!native || start >= end) return ranges;
    int* pairs = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(native, ToUtf8(start), ToUtf8(end), &pairs, &count);
    // Pango's stretches include the indent, which is taken off so that they agree with XOfOffset.
    const int shift = NativeLineOffset(static_cast<int>(line));
    // The array is flat: stretch i has its left edge at 2i and its right edge at 2i + 1.
    for (int i = 0; i < count; ++i)
        ranges.emplace_back(FromPango(pairs[2 * i] - shift), FromPango(pairs[2 * i + 1] - shift));
    g_free(pairs);
    return ranges;
}

// Boxes around the ink of the glyphs, in the layout's coordinates. Unlike XOfOffset and XRanges,
// these keep the line's indent.
std::vector<igTextParagraph::GlyphBox> igTextParagraph::GetGlyphBoxes() const {
    std::vector<GlyphBox> boxes;
    PangoLayoutIter* iter = pango_layout_get_iter(mLayout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // A null run marks the end of a line. In a do-while loop, continue goes to the condition,
        // so the iterator still moves on.
        if (!run) continue;
        PangoRectangle logical{};
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        // The pen position: it starts at the run's left edge and moves on by each glyph's advance.
        int x = logical.x;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
            PangoRectangle ink{};
            pango_font_get_glyph_extents(run->item->analysis.font, glyph.glyph, &ink, nullptr);
            GlyphBox box;
            // The cluster's byte is relative to the run, so the run's own offset is added before
            // translating. Glyphs of one cluster share an offset.
            box.offset = ToUtf16(run->item->offset + run->glyphs->log_clusters[i]);
            box.x = FromPango(x + glyph.geometry.x_offset + ink.x);
            // Ink is measured from the baseline with y growing downwards, so ink.y is negative for
            // what rises above it.
            box.y = FromPango(baseline + glyph.geometry.y_offset + ink.y);
            box.width = FromPango(ink.width);
            box.height = FromPango(ink.height);
            // Odd bidi levels run from right to left.
            box.rightToLeft = (run->item->analysis.level % 2) == 1;
            // Glyphs without ink, such as spaces, get no box, but the pen below still moves past
            // them.
            if (box.width > 0 && box.height > 0) boxes.push_back(box);
            x += glyph.geometry.width;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return boxes;
}

igFontMetrics igGetFontMetrics(const igTextSpan& style) {
    using Key = std::tuple<std::u16string, double, bool, bool>;
    static std::map<Key, igFontMetrics> cache;
    // These four fields are enough: the paragraph measured below is empty, so its spans are
    // dropped and only the base font counts. Spacing, rise and colour cannot change the result.
    const Key key{style.family, style.size, style.bold, style.italic};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    // The line a paragraph of the face gets, so that an empty line and a
    // line of text are equally high.
    const igTextParagraph empty(u"", {style}, 0, igTextParagraph::kLeft);
    // There is always a line to take, since even an empty text yields one.
    const igTextParagraph::LineInfo& line = empty.GetLines().front();
    // The descent is what remains of the line's height under the baseline, so the two add up to
    // the full line.
    const igFontMetrics metrics{line.ascent, line.height - line.ascent};
    cache.emplace(key, metrics);
    return metrics;
}

// The advance width of the text on a single unwrapped line, not the width of its ink. It does not
// depend on the user's drawing choice, since shaping never uses those options.
double igMeasureText(std::u16string_view text, const igTextSpan& style) {
    if (text.empty()) return 0;
    igTextSpan span = style;
    // The style may come from a span of some longer text; its range is replaced so that it covers
    // exactly this one.
    span.start = 0;
    span.length = text.size();
    const igTextParagraph paragraph(text, {span}, 0, igTextParagraph::kLeft);
    return paragraph.GetLines().empty() ? 0 : paragraph.GetLines().front().width;
}
