#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/Props.h"

#include "dbcore/DBFontManager.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XText.h"

#include <cmath>

using Quarn::OVStyle;

namespace {

// The face bits of a character style, by the key of their prop.
const std::pair<const Quarn::unistring*, int32_t> kFaceBits[] = {
    {&PropKeys::TextStyleStrikethru, 0x0001},      {&PropKeys::TextStyleSmallCaps, 0x0002},
    {&PropKeys::TextStyleSuperscript, 0x0004},     {&PropKeys::TextStyleSubscript, 0x0008},
    {&PropKeys::TextStyleUpperCase, 0x0010},       {&PropKeys::TextStyleLowerCase, 0x0020},
    {&PropKeys::TextStyleTitleCase, 0x0030},       {&PropKeys::TextStyleWordUnderline, 0x0040},
    {&PropKeys::TextStyleDoubleUnderline, 0x0080}, {&PropKeys::TextStyleBold, 0x0100},
    {&PropKeys::TextStyleItalic, 0x0200},          {&PropKeys::TextStyleUnderline, 0x0400},
    {&PropKeys::TextStyleHighlight, 0x1000},       {&PropKeys::TextStyleCondensed, 0x2000},
    {&PropKeys::TextStyleExtended, 0x4000},
};

constexpr int32_t kBoldFace = 0x0100;
constexpr int32_t kItalicFace = 0x0200;
// Sizes the text engine lays out; anything else is no size to store.
constexpr int32_t kSmallestTextSize = 1;
constexpr int32_t kLargestTextSize = 500;

int32_t FaceOf(const OVStyle& style, OVStyle::Component component, OVStyle::State state) {
    const OVStyle::Value* value = style.Find(component, state, OVStyle::kFontFace);
    const auto* face = value ? std::get_if<int32_t>(value) : nullptr;
    return face ? *face : 0;
}

// Weight and slant have the last word over the face bits where the text is
// drawn, so they follow the bits a face change leaves.
void StoreFace(OVStyle& style, OVStyle::Component component, OVStyle::State state, int32_t face) {
    style.Set(component, state, OVStyle::kFontFace, face);
    style.Set(component, state, OVStyle::kFontWeight,
              int32_t((face & kBoldFace) ? OVStyle::kWeightBold : OVStyle::kWeightNormal));
    style.Set(component, state, OVStyle::kFontStyle,
              int32_t((face & kItalicFace) ? OVStyle::kFontItalic : OVStyle::kFontNormal));
}

bool SameValue(const OVStyle& style, OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
               const OVStyle::Value& value) {
    const OVStyle::Value* had = style.Find(component, state, property);
    return had && *had == value;
}

// Alignment (1 left to 4 full) and vertical alignment (0 top to 2 bottom).
bool WriteParagraphProp(const Prop& prop, OVStyle& style, OVStyle::Component component,
                        OVStyle::State state) {
    const Quarn::unistring& key = prop.Key();
    int32_t value = 0;
    OVStyle::Property property = OVStyle::kTextAlign;
    if (key == PropKeys::PgfAlignment) {
        value = prop.GetInt();
        if (value < OVStyle::kAlignLeft || value > OVStyle::kAlignJustify) return false;
    } else if (key == PropKeys::TextVertAlign) {
        constexpr uint32_t kBottom = 2;
        if (prop.GetUInt() > kBottom) return false;
        value = int32_t(prop.GetUInt());
        property = OVStyle::kVerticalAlign;
    } else {
        return false;
    }
    if (SameValue(style, component, state, property, value)) return false;
    style.Set(component, state, property, value);
    return true;
}

} // namespace

int32_t TextFaceBitForKey(const Quarn::unistring& key) {
    for (const auto& [faceKey, bit] : kFaceBits)
        if (*faceKey == key) return bit;
    return 0;
}

bool WriteCharacterProp(const Prop& prop, OVStyle& style, OVStyle::Component component, OVStyle::State state) {
    const Quarn::unistring& key = prop.Key();
    const auto set = [&](OVStyle::Property property, OVStyle::Value value) {
        if (SameValue(style, component, state, property, value)) return false;
        style.Set(component, state, property, std::move(value));
        return true;
    };
    // Up and down alignment is written with the characters but is the lines'.
    if (key == PropKeys::TextVertAlign) return WriteParagraphProp(prop, style, component, state);
    if (key == PropKeys::TextSize) {
        const int32_t size = prop.GetShort();
        if (size < kSmallestTextSize || size > kLargestTextSize) return false;
        return set(OVStyle::kFontSize, OVStyle::Length::Pixels(size));
    }
    if (key == PropKeys::TextColor) {
        const OVStyle::Color& color = prop.GetColor();
        if (color.IsNoColor()) return false;
        return set(OVStyle::kTextColor, color);
    }
    if (key == PropKeys::TextFont) {
        if (!Quarn::DBFontManager::IsKnownFont(prop.GetShort())) return false;
        return set(OVStyle::kFontId, int32_t(prop.GetShort()));
    }
    if (key == PropKeys::TextStylePlain) {
        if (!prop.GetBool()) return false;
        const bool changed = FaceOf(style, component, state) != 0 || !style.Find(component, state, OVStyle::kFontWeight);
        StoreFace(style, component, state, 0);
        return changed;
    }
    if (const int32_t bit = TextFaceBitForKey(key)) {
        const int32_t had = FaceOf(style, component, state);
        // The case keys share bits: title case is upper and lower together.
        const int32_t face = prop.GetBool() ? (had & ~(key == PropKeys::TextStyleUpperCase ||
                                                               key == PropKeys::TextStyleLowerCase ||
                                                               key == PropKeys::TextStyleTitleCase
                                                           ? 0x0030
                                                           : 0)) |
                                                  bit
                                            : had & ~bit;
        if (face == had && style.Find(component, state, OVStyle::kFontWeight)) return false;
        StoreFace(style, component, state, face);
        return true;
    }
    return false;
}

PropFormatter::Result PropParagraphFormatter::FormatObjectWithWindow(const Prop& prop,
                                                                     Quarn::LayoutObject& object,
                                                                     Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, true);
    if (!WriteParagraphProp(prop, object.EditOwnStyle(), target.component, target.state))
        return Result::NotHandled();
    return Result::Written();
}

PropFormatter::Result PropTextFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                               Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, true);
    if (!WriteCharacterProp(prop, object.EditOwnStyle(), target.component, target.state))
        return Result::NotHandled();
    return Result::Written();
}

PropFormatter::Result PropTextFormatter::FormatStyle(const Prop& prop, Quarn::LayoutObject*, Quarn::ObjectStyle& style,
                                                    const Quarn::CoordRect&, Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, nullptr, true);
    return WriteCharacterProp(prop, style.GetOwnStyle(), target.component, target.state) ? Result::Written()
                                                                                         : Result::NotHandled();
}
