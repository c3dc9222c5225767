/*
 * Stores one text prop from the inspector in a layout object or a bare object style and reports
 * whether that changed anything. Character props and the two alignments go into the style, under
 * the component and state that GetInspectorStyleTarget picks. Indents, spacing, tabs and direction
 * go into a copy of the object's paragraph style, which is set back only when it differs. The
 * formatters answer NotHandled both for a prop they can't store and for one that would change
 * nothing. A new title size on a popover also moves its contents and resizes its title.
 */
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/Props.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFontManager.h"
#include "ovengine/OVFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAnalysis.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"
#include "ui/dialogs/LayoutUnits.h"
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

// A missing face, or one held as another type, reads as 0, just like a stored plain face. Because
// the result can't tell these apart, WriteCharacterProp also asks whether a weight is stored.
int32_t FaceOf(const OVStyle& style, OVStyle::Component component, OVStyle::State state) {
    const OVStyle::Value* value = style.Find(component, state, OVStyle::kFontFace);
    const auto* face = value ? std::get_if<int32_t>(value) : nullptr;
    return face ? *face : 0;
}

// Weight and slant have the last word over the face bits where the text is
// drawn, so they follow the bits a face change leaves.
void StoreFace(OVStyle& style, OVStyle::Component component, OVStyle::State state, int32_t face) {
    // All three entries are written together so that weight and slant agree with the bits. Face
    // 0x0300 gives bold and italic, while 0x0400 alone gives normal for both.
    style.Set(component, state, OVStyle::kFontFace, face);
    style.Set(component, state, OVStyle::kFontWeight,
              int32_t((face & kBoldFace) ? OVStyle::kWeightBold : OVStyle::kWeightNormal));
    style.Set(component, state, OVStyle::kFontStyle,
              int32_t((face & kItalicFace) ? OVStyle::kFontItalic : OVStyle::kFontNormal));
}

// A property the style doesn't hold counts as different from any value, so a first write is stored
// even if it would look the same.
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
        // The value is unsigned, so one upper bound leaves just 0 to 2, and the cast below can't
        // change it.
        if (prop.GetUInt() > kBottom) return false;
        value = int32_t(prop.GetUInt());
        property = OVStyle::kVerticalAlign;
    } else {
        return false;
    }
    // An equal value is reported as not written, which the paragraph formatter passes on as
    // NotHandled.
    if (SameValue(style, component, state, property, value)) return false;
    style.Set(component, state, property, value);
    return true;
}

/// A length the style holds, in points; 0 when it holds none.
double PointsOf(const OVStyle& style, OVStyle::Component component, OVStyle::State state, OVStyle::Property property) {
    const OVStyle::Value* value = style.Find(component, state, property);
    // An auto length has no number to work with, so it reads as 0 as a missing one does.
    if (const auto* length = value ? std::get_if<OVStyle::Length>(value) : nullptr; length && !length->IsAuto())
        return length->value;
    if (const auto* number = value ? std::get_if<double>(value) : nullptr) return *number;
    return 0;
}

/// A popover's title bar grows with its text: the contents start below a
/// bar twice the title's top margin and its size high.
void FitPopoverTitle(OVStyle& style, OVStyle::State state, int32_t size) {
    // Every edge written below becomes a set length in points, even one that was auto or missing
    // before; those become 0.
    const auto length = [](double points) { return OVStyle::Length{points, OVStyle::kUnitPoints, OVStyle::kLengthSet}; };
    // The edges not written keep what they show, as values of their own.
    for (OVStyle::Property edge : {OVStyle::kLeft, OVStyle::kRight, OVStyle::kTop, OVStyle::kBottom})
        style.Set(OVStyle::kContents, state, edge, length(PointsOf(style, OVStyle::kContents, state, edge)));
    // The bottom edge is left out because the text gets a height below. Its top goes back with the
    // number it had, ready for the sums.
    for (OVStyle::Property edge : {OVStyle::kLeft, OVStyle::kRight, OVStyle::kTop})
        style.Set(OVStyle::kText, state, edge, length(PointsOf(style, OVStyle::kText, state, edge)));
    const double textTop = PointsOf(style, OVStyle::kText, state, OVStyle::kTop);
    // This replaces the contents top stored by the first loop, so it must come after it. With a
    // text top of 6 and a size of 18, the contents start at 2 * 6 + 18 = 30 and the text is 18 + 6
    // = 24 high. The text top stays as it was, so a second run with the same size gives the same
    // numbers.
    style.Set(OVStyle::kContents, state, OVStyle::kTop, length(2 * textTop + size));
    style.Set(OVStyle::kText, state, OVStyle::kHeight, length(size + textTop));
}

} // namespace

// The result is a mask and not always a single bit: title case gives 0x0030. No entry in the table
// is 0, so 0 clearly means that the key names no face.
int32_t TextFaceBitForKey(const Quarn::unistring& key) {
    for (const auto& [faceKey, bit] : kFaceBits)
        if (*faceKey == key) return bit;
    return 0;
}

// Returns true only when the style changed; an unknown key, a refused value and a value already
// held all give false. Plain is tested before the faces because it has no bit in the table and
// clears all of them at once.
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
        // The range is checked before the size becomes a length, so 0, negative sizes and anything
        // above 500 leave the old size in place.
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
        // Switching plain off doesn't say which faces should come back, so it changes nothing.
        if (!prop.GetBool()) return false;
        // This must be worked out before StoreFace, which writes both entries it looks at. A style
        // with no weight counts as changed even at face 0, because it gains a weight and slant of
        // its own.
        const bool changed = FaceOf(style, component, state) != 0 || !style.Find(component, state, OVStyle::kFontWeight);
        StoreFace(style, component, state, 0);
        return changed;
    }
    if (const int32_t bit = TextFaceBitForKey(key)) {
        // Switching on a case key first clears both case bits, so the old case can't mix with the
        // new one. Bold lower case, 0x0120, given upper case drops to 0x0100 and ends as 0x0110.
        // The other faces are simply added to or taken from those already there.
        const int32_t had = FaceOf(style, component, state);
        // The case keys share bits: title case is upper and lower together.
        const int32_t face = prop.GetBool() ? (had & ~(key == PropKeys::TextStyleUpperCase ||
                                                               key == PropKeys::TextStyleLowerCase ||
                                                               key == PropKeys::TextStyleTitleCase
                                                           ? 0x0030
                                                           : 0)) |
                                                  bit
                                            : had & ~bit;
        // The same face is still stored when there is no weight yet, since weight and slant decide
        // what is drawn.
        if (face == had && style.Find(component, state, OVStyle::kFontWeight)) return false;
        StoreFace(style, component, state, face);
        return true;
    }
    return false;
}

namespace {

// Spacing units of a paragraph: lines, points, centimetres, inches; a line counts as 16 points.
constexpr int32_t kSpacingLines = 0;
constexpr int32_t kSpacingPoints = 1;
constexpr int32_t kSpacingCentimetres = 2;
constexpr double kPointsPerLine = 16;
// The ruler units the spacing units stand for (0 inches, 1 centimetres, 2 points).
int32_t RulerUnitsOfSpacing(int32_t units) {
    // Lines have no ruler unit and would come out as inches here, so ConvertSpacing deals with
    // them before calling this.
    return units == kSpacingPoints ? 2 : units == kSpacingCentimetres ? 1 : 0;
}

// Points are the common step between any two units, so a new unit needs only its way to and from
// points. From lines, 1.5 becomes 1.5 * 16 = 24 points before the second step. Equal units return
// early and so avoid rounding.
double ConvertSpacing(double value, int32_t from, int32_t to) {
    if (from == to) return value;
    const double points = from == kSpacingLines ? value * kPointsPerLine
                                                : ConvertRulerUnitsToPoints(value, RulerUnitsOfSpacing(from));
    return to == kSpacingLines ? points / kPointsPerLine : ConvertPointsToRulerUnits(points, RulerUnitsOfSpacing(to));
}

bool IsContainerFieldObject(const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) {
    constexpr int32_t kContainerData = 6;
    // The window supplies the file user needed to find the field's catalog, so without a window no
    // object counts as a container.
    if (object.GetType() != Quarn::LayoutObject::kFieldObject || !window) return false;
    const Quarn::DBFieldSpec& spec = object.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(window->GetFileUser());
    // The field is looked up only once the catalog is known to have its key.
    return fields && fields->MemberExists(spec.GetFieldKey()) &&
           Quarn::DBField(*fields, spec.GetFieldKey()).GetDataType() == kContainerData;
}

// Guards the paragraph style only. The two alignments live in the object's style and are handled
// before this is asked.
bool HoldsParagraphs(const Quarn::LayoutObject& object) {
    const int32_t type = object.GetType();
    return type == Quarn::LayoutObject::kTextObject || type == Quarn::LayoutObject::kButtonObject ||
           type == Quarn::LayoutObject::kPopoverButtonObject || type == Quarn::LayoutObject::kFieldObject;
}

/// The indents, spacing, tabs and direction of the object's paragraphs.
bool WriteParagraphStyle(const Prop& prop, Quarn::ParagraphStyle& style, Quarn::OVWindowModel* window,
                         bool container) {
    using P = Quarn::ParagraphStyle;
    const Quarn::unistring& key = prop.Key();
    // Without a window there is no ruler to ask, and indents are taken as points.
    const int32_t rulerUnits = window ? window->GetRulerUnits() : 2;
    const auto selectionProp = [window](const Quarn::unistring& k) -> const Prop* {
        // The cast gives null for a null window as well as for one of another kind, so callers of
        // this lambda must be ready for no prop.
        auto* document = dynamic_cast<OVDocWindow*>(window);
        return document ? document->GetSelectionPropMgr().GetProp(k) : nullptr;
    };
    if (key == PropKeys::PgfIndentFirst) {
        // Indents arrive in ruler units and are stored in points. The spacings further down
        // differ: they keep the number as given, and the leading units say what it means.
        style.SetMeasure(P::kMeasureIndentFirst, ConvertRulerUnitsToPoints(prop.GetFloat(), rulerUnits));
    } else if (key == PropKeys::PgfIndentLeft) {
        style.SetMeasure(P::kMeasureIndentLeft, ConvertRulerUnitsToPoints(prop.GetFloat(), rulerUnits));
    } else if (key == PropKeys::PgfIndentRight) {
        style.SetMeasure(P::kMeasureIndentRight, ConvertRulerUnitsToPoints(prop.GetFloat(), rulerUnits));
    } else if (key == PropKeys::PgfLeadingSpace) {
        // The number was entered against the units the inspector shows, so those are stored with
        // it. The style's own units serve only when there is no selection prop to ask.
        const Prop* units = selectionProp(PropKeys::PgfLeadingUnits);
        style.SetMeasure(P::kMeasureLeading, prop.GetFloat());
        style.SetLeadingUnits(units ? units->GetInt() : style.GetLeadingUnits());
    } else if (key == PropKeys::PgfLeadingUnits) {
        // The spacings keep their length in the new units.
        const int32_t from = prop.GetPreviousInt();
        const int32_t to = prop.GetInt();
        // Both ends are checked before any measure is touched, so a refused change leaves the
        // style whole.
        if (to < kSpacingLines || to > 3 || from < kSpacingLines || from > 3) return false;
        const auto current = [&](const Quarn::unistring& k, P::Measure measure) {
            // The shown value is preferred because it belongs to the units being left; the style's
            // own measure is the fallback.
            const Prop* shown = selectionProp(k);
            return shown ? double(shown->GetFloat()) : style.GetMeasure(measure);
        };
        const double leading = current(PropKeys::PgfLeadingSpace, P::kMeasureLeading);
        const double before = current(PropKeys::PgfBeforeSpace, P::kMeasureSpaceBefore);
        const double after = current(PropKeys::PgfAfterSpace, P::kMeasureSpaceAfter);
        // One unit setting covers all three spacings, so they are converted together with it.
        // Converting only the leading would change the length of the other two.
        style.SetMeasure(P::kMeasureLeading, ConvertSpacing(leading, from, to));
        style.SetMeasure(P::kMeasureSpaceBefore, ConvertSpacing(before, from, to));
        style.SetMeasure(P::kMeasureSpaceAfter, ConvertSpacing(after, from, to));
        style.SetLeadingUnits(to);
    } else if (key == PropKeys::PgfBeforeSpace) {
        style.SetMeasure(P::kMeasureSpaceBefore, prop.GetFloat());
    } else if (key == PropKeys::PgfAfterSpace) {
        style.SetMeasure(P::kMeasureSpaceAfter, prop.GetFloat());
    } else if (key == PropKeys::PgfTabStops && !container) {
        // The new list replaces all the old tabs, so an empty one removes them. For a container
        // field, tabs and direction fall through to the final false.
        std::vector<P::TabInfo> tabs;
        for (const auto& tab : prop.GetTabInfo()) tabs.push_back(tab);
        style.SetTabs(std::move(tabs));
    } else if (key == PropKeys::PgfDirection && !container) {
        style.SetDirection(prop.GetInt());
    } else {
        return false;
    }
    // True means only that the key was taken. Whether the style really changed is left to the
    // caller's comparison.
    return true;
}

} // namespace

PropFormatter::Result PropParagraphFormatter::FormatObjectWithWindow(const Prop& prop,
                                                                     Quarn::LayoutObject& object,
                                                                     Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, true);
    if (prop.Key() == PropKeys::PgfAlignment || prop.Key() == PropKeys::TextVertAlign) {
        if (!WriteParagraphProp(prop, object.EditOwnStyle(), target.component, target.state))
            return Result::NotHandled();
        return Result::Written();
    }
    if (!HoldsParagraphs(object)) return Result::NotHandled();
    // The edits go to a copy, so the object is untouched until the comparison below finds a
    // difference.
    Quarn::ParagraphStyle style = object.GetParagraphStyle();
    const bool container = IsContainerFieldObject(object, window);
    if (!WriteParagraphStyle(prop, style, window, container) || style == object.GetParagraphStyle())
        return Result::NotHandled();
    object.SetParagraphStyle(style);
    return Result::Written();
}

PropFormatter::Result PropTextFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                               Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, true);
    OVStyle& own = object.EditOwnStyle();
    if (!WriteCharacterProp(prop, own, target.component, target.state)) return Result::NotHandled();
    // This runs only after the size was written, so it is within 1 to 500 and new to the style.
    // The refit uses the same state as the text.
    if (object.GetType() == Quarn::LayoutObject::kPopoverObject && prop.Key() == PropKeys::TextSize)
        FitPopoverTitle(own, target.state, prop.GetShort());
    return Result::Written();
}

PropFormatter::Result PropTextFormatter::FormatStyle(const Prop& prop, Quarn::LayoutObject*, Quarn::ObjectStyle& style,
                                                    const Quarn::CoordRect&, Quarn::OVWindowModel* window) {
    // There is no object here, so the target comes from the window alone and no popover title is
    // fitted.
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, nullptr, true);
    return WriteCharacterProp(prop, style.GetOwnStyle(), target.component, target.state) ? Result::Written()
                                                                                         : Result::NotHandled();
}
