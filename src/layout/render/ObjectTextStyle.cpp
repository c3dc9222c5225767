/*
 * Turns the style of a layout object, and the styles stored with a field value, into settings of
 * an XText. Resolve gathers the character style and both alignments from the object's own style
 * and its theme, ApplyTo writes them, and ApplyObjectParagraphs adds indents, spacing and tab
 * stops. ApplyValueStyles then lays the value's own look over that: it builds its runs on the
 * text's default character style and replaces paragraph settings, so it has to come after the
 * other two. ReadValueRuns goes the other way, for character runs alone.
 */
#include "layout/render/ObjectTextStyle.h"

#include "dbcore/DBFontManager.h"
#include "ovengine/LayoutObject.h"

#include <algorithm>
#include <cmath>

using Quarn::OVStyle;

namespace {

// Sizes beyond these are a damaged or mistyped style, not a text to lay out.
constexpr double kSmallestSize = 1;
constexpr double kLargestSize = 500;

/// The object's own value of the kind when it is one that holds, else the
/// theme's; none when neither is.
template <typename T>
const T* LookupAs(const Quarn::LayoutObject& object, const Quarn::IStyle* theme, OVStyle::State state,
                  OVStyle::Property property, bool (*holds)(const T&) = nullptr) {
    // Both places are asked for the same state; nothing here falls back to another state.
    const OVStyle::Value* values[] = {object.GetOwnStyle().Find(OVStyle::kSelf, state, property),
                                      theme ? theme->FindValue(OVStyle::kSelf, state, property) : nullptr};
    for (const OVStyle::Value* value : values) {
        const T* typed = value ? std::get_if<T>(value) : nullptr;
        // A value of another type, or one the check refuses, does not end the search: an own font
        // size of 0 gives way to a theme's 12.
        if (typed && (!holds || holds(*typed))) return typed;
    }
    return nullptr;
}

// Both ends are included, so 1 and 500 pass and 0.5 does not. Only the number is looked at, not
// its unit.
bool IsReasonableSize(const OVStyle::Length& size) {
    return size.value >= kSmallestSize && size.value <= kLargestSize;
}

// A value's alignment (1 left to 4 full) is the text engine's plus one.
constexpr int32_t kValueAlignmentOffset = 1;

// Red sits in the highest byte and alpha in the lowest, so opaque red is 0xFF0000FF. Channels are
// clamped before scaling, which keeps each within its byte; 0.5 becomes 127.5 and rounds to 128.
uint32_t PackColor(const igColor& color) {
    const auto byte = [](double channel) { return uint32_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255)); };
    return byte(color.red) << 24 | byte(color.green) << 16 | byte(color.blue) << 8 | byte(color.alpha);
}

// Reverses PackColor. Byte 128 comes back as about 0.502, which packs to 128 again, so repeated
// reading and writing does not shift a colour.
igColor UnpackColor(uint32_t packed) {
    const auto channel = [packed](int shift) { return float((packed >> shift) & 0xFF) / 255.0F; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

// A value that is none of the three named ones counts as left.
int32_t AlignmentOf(int32_t value) {
    switch (value) {
    case OVStyle::kAlignCenter:
        return XText::kAlignCenter;
    case OVStyle::kAlignRight:
        return XText::kAlignRight;
    case OVStyle::kAlignJustify:
        return XText::kAlignJustified;
    default:
        return XText::kAlignLeft;
    }
}

} // namespace

// Each property is looked up separately, so an object can give the size while its theme gives the
// colour. A property found in neither place leaves the member at its default.
ObjectTextStyle ObjectTextStyle::Resolve(const Quarn::LayoutObject& object, const Quarn::IStyle* theme,
                                         OVStyle::State state) {
    ObjectTextStyle style;
    if (const auto* size =
            LookupAs<OVStyle::Length>(object, theme, state, OVStyle::kFontSize, &IsReasonableSize))
        style.characters.size = size->value;
    // The clamp comes before the cast so that a large id cannot wrap into another font's: 65537
    // would turn into 1, but is held at 32767. Ids below -1 become -1.
    if (const auto* font = LookupAs<int32_t>(object, theme, state, OVStyle::kFontId))
        style.characters.fontName = Quarn::DBFontManager::FontFamily(int16_t(std::clamp(*font, -1, 0x7FFF)));
    // The face's bits first: a weight or slant of their own then have the last word.
    if (const auto* face = LookupAs<int32_t>(object, theme, state, OVStyle::kFontFace))
        style.characters.SetFace(uint16_t(*face));
    // This sets bold both ways: a weight below kWeightBold also takes away the bold that the face
    // bits gave. The slant below does the same for italic.
    if (const auto* weight = LookupAs<int32_t>(object, theme, state, OVStyle::kFontWeight))
        style.characters.bold = *weight >= OVStyle::kWeightBold;
    if (const auto* slant = LookupAs<int32_t>(object, theme, state, OVStyle::kFontStyle))
        style.characters.italic = *slant == OVStyle::kFontItalic;
    // An own value of "no colour" still ends the lookup, so the theme's colour is not tried and
    // the default colour stays.
    if (const auto* color = LookupAs<OVStyle::Color>(object, theme, state, OVStyle::kTextColor))
        if (!color->IsNoColor())
            style.characters.color = {color->red, color->green, color->blue, color->alpha};
    if (const auto* align = LookupAs<int32_t>(object, theme, state, OVStyle::kTextAlign))
        style.alignment = AlignmentOf(*align);
    if (const auto* vertical = LookupAs<int32_t>(object, theme, state, OVStyle::kVerticalAlign))
        style.verticalJustification =
            std::clamp<int32_t>(*vertical, XText::kVJustifyTop, XText::kVJustifyBottom);
    return style;
}

// Each setter runs only where the text differs, so applying the same style twice writes nothing
// the second time.
void ObjectTextStyle::ApplyTo(XText& text) const {
    if (!(text.GetDefaultCharStyle() == characters)) text.ReplaceDefaultCharStyle(characters);
    if (text.GetAlignment() != alignment) text.SetAlignment(alignment);
    if (text.GetVerticalJustification() != verticalJustification)
        text.SetVerticalJustification(verticalJustification);
}

void ApplyObjectParagraphs(const Quarn::ParagraphStyle& style, XText& text) {
    using P = Quarn::ParagraphStyle;
    // A disabled measure counts as 0 rather than being skipped, so indents left from an earlier
    // style are taken back.
    const auto measure = [&](uint32_t bit, P::Measure which) {
        return style.IsEnabled(bit) ? style.GetMeasure(which) : 0.0;
    };
    // Left and right cannot be negative, but the first line may hang back as far as the left
    // indent: with left 20 and first -30, first becomes -20 and the line starts at 0.
    const double left = std::max(0.0, measure(P::kIndentLeft, P::kMeasureIndentLeft));
    const double right = std::max(0.0, measure(P::kIndentRight, P::kMeasureIndentRight));
    // The first line never starts left of the text.
    const double first = std::max(-left, measure(P::kIndentFirst, P::kMeasureIndentFirst));
    if (text.GetLeftIndent() != left || text.GetRightIndent() != right || text.GetFirstIndent() != first)
        text.SetIndents(left, right, first);
    double lines = 1;
    // A leading of 24 points gives 24 / 16 = 1.5 lines, while 24 without the points unit is held
    // at 10. A leading of 0 becomes 0.5.
    if (style.IsEnabled(P::kLeading)) {
        lines = style.GetMeasure(P::kMeasureLeading);
        // Points count 16 to a line, as the text engine spaces them.
        if (style.IsEnabled(P::kLeadingUnits) && style.GetLeadingUnits() != 0) lines /= 16;
        lines = std::clamp(lines, 0.5, 10.0);
    }
    if (text.GetLineSpacing() != lines) text.SetLineSpacing(lines);
    // The list stays empty when tabs are disabled, which clears stops set before. A tab without a
    // decimal character gets a full stop.
    std::vector<XTabStop> tabs;
    if (style.IsEnabled(P::kTabs))
        for (const P::TabInfo& tab : style.GetTabs())
            tabs.push_back({tab.position, std::clamp(tab.alignment, 1, 4), tab.decimal ? tab.decimal : u'.'});
    if (!(text.GetTabStops() == tabs)) text.SetTabStops(std::move(tabs));
}

void ApplyValueStyles(const Quarn::DBTextStyles& styles, XText& text) {
    const size_t size = text.GetCharacters().size();
    for (const Quarn::DBTextStyleRun& run : styles.runs) {
        // Ending the loop here, instead of skipping the run, relies on the runs being sorted by
        // their start.
        if (run.start >= size) break;
        // Each run starts from the default style, not from the run before it, so an empty font
        // name means the text's default font.
        XCharStyle style = text.GetDefaultCharStyle();
        if (!run.font.empty()) style.fontName = run.font;
        style.size = std::clamp<double>(run.size, kSmallestSize, kLargestSize);
        style.color = UnpackColor(run.color);
        style.SetFace(run.face);
        // The length is cut at the text's end: a run from 8 of length 10 in a text of 12
        // characters covers 4.
        text.SetCharStyle(run.start, std::min<size_t>(run.length, size - run.start), style);
    }
    // Alignment 0 means the value has none, and the text keeps the alignment it had; 1 becomes the
    // engine's 0.
    if (styles.alignment >= kValueAlignmentOffset)
        text.SetAlignment(int32_t(styles.alignment) - kValueAlignmentOffset);
    // Spacing is kept in hundredths of a line, so 150 is one and a half. Zero leaves the text's
    // spacing alone.
    if (styles.lineSpacing > 0) text.SetLineSpacing(double(styles.lineSpacing) / 100.0);
    // Indents and tabs are the value's alone: a field has none of its own.
    text.SetIndents(styles.leftIndent / 100.0, styles.rightIndent / 100.0, styles.firstIndent / 100.0);
    std::vector<XTabStop> tabs;
    for (const Quarn::DBTabStop& tab : styles.tabs)
        tabs.push_back({tab.position / 100.0, tab.type, tab.alignment});
    text.SetTabStops(std::move(tabs));
}

std::vector<Quarn::DBTextStyleRun> ReadValueRuns(const XText& text) {
    std::vector<Quarn::DBTextStyleRun> runs;
    const XCharStyle& plain = text.GetDefaultCharStyle();
    for (const XText::Run& run : text.GetRuns()) {
        // Runs equal to the default are left out, so a later change of the default style still
        // reaches those characters.
        if (run.style == plain || run.length == 0) continue;
        // Stored sizes are whole numbers: 11.6 is kept as 12. The clamp to 1 to 500 also makes the
        // cast to 16 bits lossless.
        const double size = std::clamp<double>(std::round(run.style.size), kSmallestSize, kLargestSize);
        runs.push_back({uint32_t(run.start), uint32_t(run.length), run.style.GetFace(), uint16_t(size),
                        PackColor(run.style.color), run.style.fontName});
    }
    return runs;
}
