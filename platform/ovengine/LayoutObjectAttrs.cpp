/*
 * Holds a layout object's number, date and time formats, its picture word and its per-state
 * styles, and moves them to and from a versioned binary record. Write puts the version and the
 * reference object's type first, and Read refuses a record unless both fit. The base fields come
 * next, then WriteMore or ReadMore, through which the derived class adds its text and paragraph
 * style maps. Both directions must keep the same field order.
 */
#include "ovengine/LayoutObjectAttrs.h"

#include "basekit/SwapStream.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/StyleStateSet.h"

#include <istream>

namespace Quarn {

namespace {

// Version 2 added the time's AM and PM texts; version 1 records have none.
constexpr uint8_t kAttrsRecordVersion = 2;
constexpr uint8_t kClockTextsVersion = 2;
// Far more states than a style has; a larger count is damage.
constexpr uint32_t kMaxStates = 64;

template <typename Style>
void WriteStyles(SwapOStream& out, const std::map<int32_t, Style>& styles) {
    out.Put(static_cast<uint32_t>(styles.size()));
    for (const auto& [state, style] : styles) {
        out.Put(state);
        style.Write(out);
    }
}

// Fills a local map and moves it over the caller's only at the end, so a failed read leaves the
// old styles as they were. If a state occurs twice, the later style wins.
template <typename Style> bool ReadStyles(SwapIStream& in, std::map<int32_t, Style>& styles) {
    uint32_t count = 0;
    in.GetCount(count, sizeof(int32_t) + sizeof(uint32_t), kMaxStates);
    std::map<int32_t, Style> read;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t state = 0;
        Style style;
        in.Get(state);
        if (!style.Read(in)) return false;
        read[state] = style;
    }
    // Also catches a failed count, after which the loop may not have run at all.
    if (in->fail()) return false;
    styles = std::move(read);
    return true;
}

} // namespace

bool TLayoutBaseObjectAttrs::Write(const LayoutObject& reference, SwapOStream& out) const {
    out.Put(kAttrsRecordVersion);
    out.Put(static_cast<int16_t>(reference.GetType()));
    out.Put(mNumber.formatType);
    out.Put(mNumber.decimalDigits);
    out.Put(mNumber.options);
    out.Put(mNumber.currencySymbol);
    out.Put(mNumber.trueString);
    out.Put(mNumber.falseString);
    out.Put(mDate.formatType);
    out.Put(mDate.options);
    out.Put(mTime.formatType);
    out.Put(mTime.options);
    out.Put(mPicture);
    // These come after the picture word, so the fields before them keep the same order in both
    // record versions.
    out.Put(mTime.amText);
    out.Put(mTime.pmText);
    WriteMore(out);
    return !out->fail();
}

bool TLayoutBaseObjectAttrs::Read(const LayoutObject& reference, SwapIStream& in) {
    uint8_t version = 0;
    int16_t type = 0;
    in.Get(version);
    in.Get(type);
    if (in->fail() || version < 1 || version > kAttrsRecordVersion || type != reference.GetType()) return false;
    in.Get(mNumber.formatType);
    in.Get(mNumber.decimalDigits);
    in.Get(mNumber.options);
    in.Get(mNumber.currencySymbol);
    in.Get(mNumber.trueString);
    in.Get(mNumber.falseString);
    in.Get(mDate.formatType);
    in.Get(mDate.options);
    in.Get(mTime.formatType);
    in.Get(mTime.options);
    in.Get(mPicture);
    // A version 1 record carries no such texts, so without this an object that is read into again
    // would keep its old ones.
    mTime.amText.clear();
    mTime.pmText.clear();
    if (version >= kClockTextsVersion) {
        in.Get(mTime.amText);
        in.Get(mTime.pmText);
    }
    if (in->fail()) return false;
    return ReadMore(in);
}

// Tries the shown state, then the plain checked state if the given state includes it, then the
// normal state, and gives a default style if none of them is stored.
CharacterStyle TLayoutObjectAttrs::GetTextStyle(OVStyle::State state) const {
    auto found = mTextStyles.find(StyleStateSet::Shown(state).value);
    if (found == mTextStyles.end() && StyleStateSet::Has(state, OVStyle::kChecked))
        found = mTextStyles.find(OVStyle::kChecked.value);
    if (found == mTextStyles.end()) found = mTextStyles.find(OVStyle::kNormal.value);
    return found == mTextStyles.end() ? CharacterStyle() : found->second;
}

void TLayoutObjectAttrs::SetTextStyle(const CharacterStyle& style, OVStyle::State state, bool) {
    mTextStyles[state.value] = style;
}

ParagraphStyle TLayoutObjectAttrs::GetParaStyle(OVStyle::State state) const {
    auto found = mParaStyles.find(StyleStateSet::Shown(state).value);
    if (found == mParaStyles.end() && StyleStateSet::Has(state, OVStyle::kChecked))
        found = mParaStyles.find(OVStyle::kChecked.value);
    if (found == mParaStyles.end()) found = mParaStyles.find(OVStyle::kNormal.value);
    return found == mParaStyles.end() ? ParagraphStyle() : found->second;
}

void TLayoutObjectAttrs::SetParaStyle(const ParagraphStyle& style, OVStyle::State state) {
    mParaStyles[state.value] = style;
}

// Only the normal state gets styles, because the getters fall back to it. Entries already stored
// for other states stay.
void TLayoutObjectAttrs::Init(DBFileUser&, int32_t font, int32_t size) {
    SetNumberFormat({});
    SetDateFormat({});
    SetTimeFormat({});
    SetPictureFormat(0);
    CharacterStyle text;
    text.SetFont(static_cast<int16_t>(font));
    text.SetSize(static_cast<int16_t>(size));
    text.SetColor(0);
    text.SetFace(0);
    ParagraphStyle paragraph;
    paragraph.EnableAll();
    SetTextStyle(text, OVStyle::kNormal, false);
    SetParaStyle(paragraph, OVStyle::kNormal);
}

void TLayoutObjectAttrs::WriteMore(SwapOStream& out) const {
    WriteStyles(out, mTextStyles);
    WriteStyles(out, mParaStyles);
}

// The text styles are already replaced if the paragraph styles then fail to read.
bool TLayoutObjectAttrs::ReadMore(SwapIStream& in) {
    return ReadStyles(in, mTextStyles) && ReadStyles(in, mParaStyles);
}

} // namespace Quarn
