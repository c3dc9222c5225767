/*
 * Turns parsed style statements into entries of a theme's styles, one statement per call.
 * ApplyThemeStyle looks the kind and its state up in the word tables, opens that kind's style in
 * the theme, picks the components to write and runs the branch for the property; the text
 * properties pass on to ApplyTextStyle, which works on any style it is given. Both return nothing
 * on success and a message for the user otherwise. Calls build on what the style already holds:
 * gradient, picture, underline and strike read the stored value, add to it and store it again,
 * while the other properties simply set theirs.
 */
#include "ThemeDescription.h"

#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

using Quarn::OVStyle;

namespace ovbuild {

namespace {

// One row of a lookup table: the word a description writes and the number stored for it. The names
// view string literals, so they stay valid for the whole run.
struct NamedValue {
    std::string_view name;
    int32_t value;
};

// Several words share a number: slides and dot are both the slide control, and the three scroll
// words are all the scroll bar, so later code compares the word itself to tell them apart. The
// count must equal the rows: a larger one would add rows with an empty name, which an empty kind
// would then match. The message for an unknown kind lists these words by hand and has to change
// with them.
constexpr std::array<NamedValue, 24> kKinds{{
    {"field", OVStyle::kField},
    {"dropdown", OVStyle::kFieldDropDownList},
    {"calendar", OVStyle::kFieldDropDownCalendar},
    {"popup", OVStyle::kFieldPopUpMenu},
    {"options", OVStyle::kFieldOptions},
    {"text", OVStyle::kTextBox},
    {"line", OVStyle::kLine},
    {"rectangle", OVStyle::kRectangle},
    {"roundrect", OVStyle::kRoundedRectangle},
    {"oval", OVStyle::kOval},
    {"header", OVStyle::kHeaderPart},
    {"body", OVStyle::kBodyPart},
    {"altbody", OVStyle::kAlternateBodyPart},
    {"footer", OVStyle::kFooterPart},
    {"tabs", OVStyle::kTabControl},
    {"panel", OVStyle::kTabPanel},
    {"button", OVStyle::kButton},
    {"popoverbutton", OVStyle::kPopoverButton},
    {"popover", OVStyle::kPopover},
    {"slides", OVStyle::kSlideControl},
    {"dot", OVStyle::kSlideControl},
    {"scrollbar", Quarn::OVStyle::kScrollbar},
    {"scrollthumb", Quarn::OVStyle::kScrollbar},
    {"scrollbutton", Quarn::OVStyle::kScrollbar},
}};

/// States a kind's style may be given for, after a colon: body:current,
/// field:placeholder (an empty field showing its placeholder text).
constexpr std::array<NamedValue, 2> kStates{{
    {"current", OVStyle::kChecked.value},
    {"placeholder", OVStyle::kPlaceholder.value},
}};

/// The states of a scroll bar's parts, which follow the pointer.
constexpr std::array<NamedValue, 3> kScrollBarStates{{
    {"hover", OVStyle::kHover.value},
    {"pressed", OVStyle::kPressed.value},
    {"disabled", Quarn::OVStyle::kDisabled.value},
}};

/// The states of a slide control's dots: the front slide's, and those the
/// pointer and the keyboard give a dot.
constexpr std::array<NamedValue, 4> kDotStates{{
    {"current", OVStyle::kChecked.value},
    {"hover", OVStyle::kHover.value},
    {"pressed", OVStyle::kPressed.value},
    {"focus", OVStyle::kFocus.value},
}};

/// The components of the kind's style a line sets: a scroll bar's thumb and
/// its two arrow buttons are styled within the scroll bar's style, a slide
/// control's dots within the slide control's.
std::vector<OVStyle::Component> ComponentsOf(std::string_view kindName) {
    // The word decides, because the kind's number is the same for the part and for the whole.
    if (kindName == "scrollthumb") return {OVStyle::kScrollbarThumb};
    if (kindName == "dot") return {OVStyle::kDot};
    if (kindName == "scrollbutton")
        return {Quarn::OVStyle::kScrollbarTopButton, Quarn::OVStyle::kScrollbarBottomButton};
    // Every other word, slides and scrollbar included, styles the kind's own box. The list
    // therefore has at least one entry on each path, which ApplyThemeStyle needs when it reads the
    // first one.
    return {OVStyle::kSelf};
}

// The icons drawn at a drop-down field's right, and the marks in the boxes
// of check-box and radio-button sets (IconBlockView's kinds): a cross (a dot
// in a radio button) or a check mark.
constexpr std::array<NamedValue, 4> kIcons{{
    {"arrow", 2},
    {"calendar", 3},
    {"cross", 4},
    {"check", 6},
}};

// Stored as the position of a field's icon, together with right, top and bottom offsets of 0.
constexpr int32_t kAbsolutePosition = 3;

// The kind's background layers in the state, front first.
std::vector<OVStyle::Image> ImageLayers(const OVStyle& style, OVStyle::State state) {
    // A missing value and one of another type both count as no layers. The result is a copy: a
    // caller changes it and must set it again for the change to reach the style.
    const OVStyle::Value* found = style.Find(OVStyle::kSelf, state, OVStyle::kBackgroundImage);
    if (!found || !std::holds_alternative<std::vector<OVStyle::Image>>(*found)) return {};
    return std::get<std::vector<OVStyle::Image>>(*found);
}

constexpr std::array<NamedValue, 4> kBorderStyles{{
    {"solid", OVStyle::kBorderSolid},
    {"dotted", OVStyle::kBorderDotted},
    {"dashed", OVStyle::kBorderDashed},
    {"double", OVStyle::kBorderDouble},
}};

// The three properties of one side, grouped so that a border line can write all sides in one loop:
// 4 sides of 3 properties make 12 values for each component.
struct SideProperties {
    OVStyle::Property color;
    OVStyle::Property style;
    OVStyle::Property width;
};
constexpr std::array<SideProperties, 4> kSides{{
    {OVStyle::kBorderTopColor, OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
    {OVStyle::kBorderRightColor, OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth},
    {OVStyle::kBorderBottomColor, OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth},
    {OVStyle::kBorderLeftColor, OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth},
}};

constexpr std::array<OVStyle::Property, 4> kCorners{
    OVStyle::kBorderTopLeftRadius, OVStyle::kBorderTopRightRadius, OVStyle::kBorderBottomRightRadius,
    OVStyle::kBorderBottomLeftRadius};

// Compares whole words, case included, and the first matching row wins. No match is an empty
// optional rather than 0, so a row may hold the value 0.
template <size_t N>
std::optional<int32_t> Find(const std::array<NamedValue, N>& table, std::string_view name) {
    for (const NamedValue& entry : table)
        if (entry.name == name) return entry.value;
    return std::nullopt;
}


// Lengths up to 1000 points, as a box would want.
std::optional<double> ParseLength(std::string_view text, bool allowNegative) {
    double value = 0;
    // The number has to fill the whole text. from_chars stops at the first character it can't use,
    // so "12pt" ends at the p and is refused; a leading blank or plus sign and an empty text fail
    // as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Both bounds belong to the range: 1000 passes and 1000.5 does not. Without allowNegative the
    // lower bound is 0, so -1 is refused. The angle of a gradient passes through here too, with
    // negative values allowed.
    if (value > 1000 || value < (allowNegative ? -1000 : 0)) return std::nullopt;
    return value;
}

constexpr std::array<NamedValue, 4> kAlignments{{
    {"left", OVStyle::kAlignLeft},
    {"center", OVStyle::kAlignCenter},
    {"right", OVStyle::kAlignRight},
    {"justify", OVStyle::kAlignJustify},
}};

// ApplyThemeStyle hands a line to ApplyTextStyle only when its property is in this list. A branch
// added there without its word here would still be reported as an unknown property of a theme
// line.
constexpr std::array<std::string_view, 7> kTextProperties{"font",   "bold",  "italic", "underline",
                                                          "strike", "color", "align"};

// The text engine's face bits (XCharStyle::FaceBits) that a description names.
constexpr int32_t kStrikethroughFace = 0x1;
constexpr int32_t kUnderlineFace = 0x400;

} // namespace

// Reads the digits in pairs, each pair becoming one channel from 0 to 1. Seven characters give
// three pairs and leave alpha at its preset 1; nine give a fourth pair, which replaces it. For
// example #FF8000 becomes 1, 128/255 (about 0.5), 0 and alpha 1. Upper and lower case digits both
// work.
std::optional<OVStyle::Color> ParseColour(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        const char* first = text.data() + 1 + i;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // Both characters must be hex digits: for "1G" the parse succeeds but stops after one
        // character, which only the second test catches.
        if (error != std::errc() || end != first + 2) return std::nullopt;
        channels[i / 2] = float(value) / 255;
    }
    return OVStyle::Color{channels[0], channels[1], channels[2], channels[3]};
}

// Tells ApplyThemeStyle whether a property it has no branch for belongs to ApplyTextStyle.
bool IsTextStyleProperty(const std::string& property) {
    return std::ranges::find(kTextProperties, property) != kTextProperties.end();
}

// Each branch checks the number of values, then parses them, and writes only when both succeeded,
// so a refused property leaves the style as it was. Values go to the style's own box in the given
// state.
std::optional<std::string> ApplyTextStyle(const std::string& property, const std::vector<std::string>& values,
                                          OVStyle& style, OVStyle::State state) {
    const auto set = [&](OVStyle::Property which, OVStyle::Value value) {
        style.Set(OVStyle::kSelf, state, which, std::move(value));
    };
    // Empty when the count fits, otherwise the message to return, so a caller tests it directly in
    // an if. The blank before the usage is added only when there is one: "write bold", but "write
    // font <points>".
    const auto wants = [&](size_t count, const char* usage) -> std::optional<std::string> {
        if (values.size() == count) return std::nullopt;
        return "write " + property + (*usage ? " " : "") + usage;
    };
    // Weight and slant are separate properties, so a text can have both. These words take no value
    // and only switch the look on.
    if (property == "bold" || property == "italic") {
        if (auto problem = wants(0, "")) return problem;
        if (property == "bold")
            set(OVStyle::kFontWeight, int32_t(OVStyle::kWeightBold));
        else
            set(OVStyle::kFontStyle, int32_t(OVStyle::kFontItalic));
        return std::nullopt;
    }
    if (property == "underline" || property == "strike") {
        if (auto problem = wants(0, "")) return problem;
        // Face bits add up: a text may be underlined and struck through.
        const OVStyle::Value* had = style.Find(OVStyle::kSelf, state, OVStyle::kFontFace);
        // Starts from the bits already stored for this state; no value, or one of another type,
        // counts as no bits.
        int32_t face = had && std::holds_alternative<int32_t>(*had) ? std::get<int32_t>(*had) : 0;
        // Strike after underline gives 0x400 | 0x1 = 0x401. Repeating a word changes nothing.
        face |= property == "underline" ? kUnderlineFace : kStrikethroughFace;
        set(OVStyle::kFontFace, face);
        return std::nullopt;
    }
    if (property == "font") {
        if (auto problem = wants(1, "<points>")) return problem;
        const auto size = ParseLength(values[0], false);
        // Narrower than ParseLength's own range: 0.5 is a valid length but no font size. The test
        // for an empty result has to come first, since the others read the number.
        if (!size || *size < 1 || *size > 200)
            return "\"" + values[0] + "\" is no font size (1 to 200 points)";
        set(OVStyle::kFontSize, OVStyle::Length::Pixels(*size));
        return std::nullopt;
    }
    if (property == "color") {
        if (auto problem = wants(1, "<colour>")) return problem;
        const auto colour = ParseColour(values[0]);
        if (!colour) return "\"" + values[0] + "\" is no colour (write #RRGGBB or #RRGGBBAA)";
        set(OVStyle::kTextColor, *colour);
        return std::nullopt;
    }
    if (property == "align") {
        if (auto problem = wants(1, "left|center|right|justify")) return problem;
        const auto alignment = Find(kAlignments, values[0]);
        if (!alignment) return "\"" + values[0] + "\" is no alignment (use left, center, right or justify)";
        set(OVStyle::kTextAlign, *alignment);
        return std::nullopt;
    }
    // Reached only by callers that pass a property without asking IsTextStyleProperty first, since
    // each word in that list has a branch above.
    return "unknown text property \"" + property + "\" (use " + kTextStyleUsage + ")";
}

// Looks at the first value alone and leaves the number of values to ApplyThemeStyle. The name
// returned here is also the key under which ApplyThemeStyle looks for the file's bytes in its
// pictures.
std::optional<std::string> ThemePictureFile(const ThemeStyleLine& line) {
    if (line.property != "picture" || line.values.empty()) return std::nullopt;
    const std::string& name = line.values[0];
    // A bare name: a description never reaches outside its own folder.
    const bool bare = !name.starts_with('.') && name.find_first_of("/\\") == std::string::npos;
    // The endings are matched in lower case only, so "logo.SVG" is refused.
    if (!bare || name.size() <= 4 || !(name.ends_with(".svg") || name.ends_with(".png"))) return std::nullopt;
    return name;
}

// The order is fixed: kind, state, the theme's style, then the property. Within a property's
// branch all values are checked before the first one is written to the style, so a refused line
// doesn't leave half a border or half an icon behind.
std::optional<std::string> ApplyThemeStyle(const ThemeStyleLine& line, Quarn::ThemeDef& theme,
                                           const std::map<std::string, std::string>* pictures) {
    const size_t colon = line.kind.find(':');
    // Without a colon the position is npos, and substr then returns the whole word. "body:current"
    // splits at 4 into body and current.
    const std::string kindName = line.kind.substr(0, colon);
    const auto kind = Find(kKinds, kindName);
    if (!kind)
        return "unknown kind \"" + kindName +
               "\" (use field, dropdown, calendar, popup, options, text, line, rectangle, roundrect, oval, header, body, "
               "altbody, footer, tabs, panel, button, popoverbutton, popover, slides, dot, scrollbar, scrollthumb or "
               "scrollbutton)";
    OVStyle::State state = OVStyle::kNormal;
    if (colon != std::string::npos) {
        // A view into line.kind itself, which outlives this block; a view of a substr result would
        // dangle at the end of the statement. A second colon stays in the state's name, which then
        // matches no row.
        const std::string_view stateName = std::string_view(line.kind).substr(colon + 1);
        // Tested by number, so the states hover, pressed and disabled hold for the scroll bar, its
        // thumb and its buttons alike. The dot is tested by word, because slides has the same
        // number but takes the general states: dot:hover is accepted, slides:hover is not.
        const bool scrollBar = *kind == Quarn::OVStyle::kScrollbar;
        const bool dot = kindName == "dot";
        const auto named = scrollBar ? Find(kScrollBarStates, stateName)
                           : dot     ? Find(kDotStates, stateName)
                                     : Find(kStates, stateName);
        if (!named)
            return "unknown state \"" + line.kind.substr(colon + 1) + "\" (use " +
                   (scrollBar ? "hover, pressed or disabled"
                    : dot     ? "current, hover, pressed or focus"
                              : "current or placeholder") +
                   ")";
        state = OVStyle::State{*named};
    }
    const std::vector<std::string>& v = line.values;
    const auto wants = [&](size_t count, const char* usage) -> std::optional<std::string> {
        if (v.size() == count) return std::nullopt;
        return "write " + line.property + " " + usage;
    };
    // Fetched only once the kind and state are known to be good. The branches below write to the
    // theme through this reference, either directly or by way of StateStyle.
    OVStyle& themeStyle = theme.EditStyle(*kind);
    // Writes one value to each component the line styles, in the line's state. Set takes the value
    // by const reference because it may be stored more than once: scrollbutton writes it to both
    // the top and the bottom button.
    struct StateStyle {
        OVStyle& style;
        OVStyle::State state;
        std::vector<OVStyle::Component> components;
        void Set(OVStyle::Property property, const OVStyle::Value& value) {
            for (OVStyle::Component component : components)
                style.Set(component, state, property, value);
        }
    } style{themeStyle, state, ComponentsOf(kindName)};
    // Layers, shadows, icons and text belong to a kind's own box.
    if (style.components.front() != OVStyle::kSelf && line.property != "background" &&
        line.property != "border" && line.property != "radius")
        return kindName + " takes background, border or radius";
    // The colour is a property apart from the image layers, so this line and the gradient or
    // picture lines can come in either order.
    if (line.property == "background") {
        if (auto problem = wants(1, "<colour>")) return problem;
        const auto colour = ParseColour(v[0]);
        if (!colour) return "\"" + v[0] + "\" is no colour (write #RRGGBB or #RRGGBBAA)";
        style.Set(OVStyle::kBackgroundColor, *colour);
        return std::nullopt;
    }
    if (line.property == "table") {
        // The colour behind a table view's rows belongs to the body's kind alone.
        if (*kind != OVStyle::kBodyPart || state != OVStyle::kNormal)
            return std::string("table is a property of body alone");
        if (auto problem = wants(1, "<colour>")) return problem;
        const auto colour = ParseColour(v[0]);
        if (!colour) return "\"" + v[0] + "\" is no colour (write #RRGGBB or #RRGGBBAA)";
        style.Set(OVStyle::kTableBackgroundColor, *colour);
        return std::nullopt;
    }
    if (line.property == "gradient") {
        if (auto problem = wants(3, "<angle> <colour> <colour>")) return problem;
        const auto angle = ParseLength(v[0], true);
        const auto from = ParseColour(v[1]), to = ParseColour(v[2]);
        if (!angle || !from || !to) return std::string("write gradient <angle> #RRGGBB #RRGGBB");
        OVStyle::Image image;
        image.type = OVStyle::kGradientImage;
        image.gradient = OVStyle::Gradient::Linear(*angle, {{*from, 0}, {*to, 1}});
        // Pictures stay in front of the gradient, whichever line came first.
        std::vector<OVStyle::Image> layers = ImageLayers(themeStyle, state);
        // A state keeps one gradient: a second gradient line replaces the first. Layers run front
        // to back, so adding the new one at the end puts it behind the pictures.
        std::erase_if(layers, [](const OVStyle::Image& i) { return i.type == OVStyle::kGradientImage; });
        layers.push_back(image);
        style.Set(OVStyle::kBackgroundImage, std::move(layers));
        return std::nullopt;
    }
    if (line.property == "picture") {
        if (auto problem = wants(5, "<file> <x> <y> <width> <height>")) return problem;
        const auto file = ThemePictureFile(line);
        if (!file) return "\"" + v[0] + "\" is no picture file (a name beside the description ending .svg or .png)";
        const auto x = ParseLength(v[1], false), y = ParseLength(v[2], false);
        const auto width = ParseLength(v[3], false), height = ParseLength(v[4], false);
        // A picture may sit at 0, 0 but must have some extent. Negative offsets were already
        // refused by ParseLength.
        if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
            return std::string("write picture <file> <x> <y> <width> <height> (width and height above 0)");
        // Stays 0 when the caller gives no pictures. The layer is still added below, so the theme
        // passed for such a check changes as well.
        uint64_t key = 0;
        if (pictures) {
            const auto found = pictures->find(*file);
            if (found == pictures->end()) return "the picture " + *file + " was not read";
            Quarn::ThemeDef::Picture picture;
            picture.type = file->ends_with(".svg") ? Quarn::QuadChar::kType_SVG : Quarn::QuadChar::kType_PNG;
            picture.bytes.assign(found->second.begin(), found->second.end());
            // The theme receives its own copy of the bytes. This runs before the style is touched,
            // so a picture the theme refuses leaves no layer behind.
            key = theme.AddPicture(std::move(picture));
            if (key == 0) return "the picture " + *file + " is empty, too large or one too many";
        }
        // The picture is the front layer; the lists of its geometry run in
        // step with the layers, the gradient's entries left as they come.
        std::vector<OVStyle::Image> layers = ImageLayers(themeStyle, state);
        // Counted before the new layer goes in, because the lists below must first match the
        // pictures already there. With one picture over a gradient the count is 1: each list is
        // brought to one entry, the new one goes in front, and two entries then stand beside three
        // layers.
        const size_t pictureCount = std::ranges::count_if(
            layers, [](const OVStyle::Image& i) { return i.type == OVStyle::kLibraryPicture; });
        OVStyle::Image image;
        image.type = OVStyle::kLibraryPicture;
        image.pictureKey = key;
        layers.insert(layers.begin(), image);
        style.Set(OVStyle::kBackgroundImage, std::move(layers));
        // The type of the entry selects the type of the list, so each call must pass exactly the
        // element type its property stores. A list that is missing or too short is filled up with
        // default entries, which keeps the older pictures at their own index.
        const auto prepend = [&](OVStyle::Property property, auto entry) {
            using List = std::vector<decltype(entry)>;
            const OVStyle::Value* found = themeStyle.Find(OVStyle::kSelf, state, property);
            List list = found && std::holds_alternative<List>(*found) ? std::get<List>(*found) : List{};
            list.resize(pictureCount);
            list.insert(list.begin(), entry);
            style.Set(property, std::move(list));
        };
        prepend(OVStyle::kBackgroundRepeat, OVStyle::BackgroundRepeat{OVStyle::kNoRepeat, OVStyle::kNoRepeat});
        prepend(OVStyle::kBackgroundSize, OVStyle::BackgroundSize{OVStyle::Length::Pixels(*width),
                                                                  OVStyle::Length::Pixels(*height),
                                                                  OVStyle::kSizeLengths});
        prepend(OVStyle::kBackgroundPosition,
                OVStyle::BackgroundPosition{OVStyle::Length::Pixels(*x), OVStyle::Length::Pixels(*y), 0});
        return std::nullopt;
    }
    if (line.property == "border") {
        if (auto problem = wants(3, "<width> solid|dotted|dashed|double <colour>")) return problem;
        const auto width = ParseLength(v[0], false);
        const auto borderStyle = Find(kBorderStyles, v[1]);
        const auto colour = ParseColour(v[2]);
        if (!width || !borderStyle || !colour)
            return std::string("write border <width> solid|dotted|dashed|double #RRGGBB");
        // A line describes one border for all sides; a later border line overwrites all three
        // properties of each.
        for (const SideProperties& side : kSides) {
            style.Set(side.color, *colour);
            style.Set(side.style, *borderStyle);
            style.Set(side.width, OVStyle::Length::Pixels(*width));
        }
        return std::nullopt;
    }
    if (line.property == "radius") {
        if (auto problem = wants(1, "<radius>")) return problem;
        const auto radius = ParseLength(v[0], false);
        if (!radius) return "\"" + v[0] + "\" is no radius";
        for (OVStyle::Property corner : kCorners)
            style.Set(corner,
                      OVStyle::Radius{OVStyle::Length::Pixels(*radius), OVStyle::Length::Pixels(*radius)});
        return std::nullopt;
    }
    // Sets the two top corners only, in properties separate from those of radius, so the two lines
    // don't disturb each other.
    if (line.property == "tabradius") {
        if (auto problem = wants(1, "<radius>")) return problem;
        const auto radius = ParseLength(v[0], false);
        if (!radius) return "\"" + v[0] + "\" is no radius";
        for (OVStyle::Property corner : {OVStyle::kTabTopLeftRadius, OVStyle::kTabTopRightRadius})
            style.Set(corner,
                      OVStyle::Radius{OVStyle::Length::Pixels(*radius), OVStyle::Length::Pixels(*radius)});
        return std::nullopt;
    }
    if (line.property == "appearance") {
        // The word default is the one value accepted, and it is stored as 1; no word turns it off
        // again.
        if (v.size() != 1 || v[0] != "default") return std::string("write appearance default");
        style.Set(OVStyle::kUseDefaultAppearance, int32_t(1));
        return std::nullopt;
    }
    if (line.property == "shadow") {
        if (auto problem = wants(4, "<x> <y> <blur> <colour>")) return problem;
        // The offsets may be negative, to throw the shadow up or to the left, while the blur may
        // not.
        const auto x = ParseLength(v[0], true), y = ParseLength(v[1], true), blur = ParseLength(v[2], false);
        const auto colour = ParseColour(v[3]);
        if (!x || !y || !blur || !colour) return std::string("write shadow <x> <y> <blur> #RRGGBBAA");
        // Stores a list of exactly one shadow, so a second shadow line replaces the first instead
        // of adding to it.
        style.Set(OVStyle::kBoxShadow,
                  std::vector{OVStyle::Shadow{OVStyle::kShadowOn, false, *colour, OVStyle::Length::Pixels(*x),
                                              OVStyle::Length::Pixels(*y), OVStyle::Length::Pixels(*blur),
                                              OVStyle::Length::Pixels(0)}});
        return std::nullopt;
    }
    if (line.property == "icon") {
        if (auto problem = wants(3, "arrow|calendar|cross|check <width> <colour>")) return problem;
        const auto icon = Find(kIcons, v[0]);
        const auto width = ParseLength(v[1], false);
        const auto colour = ParseColour(v[2]);
        if (!icon || !width || !colour)
            return std::string("write icon arrow|calendar|cross|check <width> #RRGGBB");
        // The numbers of cross and check in kIcons; a new mark there has to be added here too.
        const bool mark = *icon == 4 || *icon == 6;
        // Refuses both wrong pairings: an arrow for options and a cross for any other kind.
        if (mark != (*kind == OVStyle::kFieldOptions))
            return std::string("options take the icons cross and check, other kinds arrow and calendar");
        if (mark) {
            // Each item's box, its side the width, left of the item's text.
            themeStyle.Set(OVStyle::kIcon, state, OVStyle::kIconType, *icon);
            // These values go straight to the theme's style, since they belong to the icon and not
            // to the components a line's other properties set.
            themeStyle.Set(OVStyle::kIcon, state, OVStyle::kIconColor, *colour);
            themeStyle.Set(OVStyle::kIcon, state, OVStyle::kWidth, OVStyle::Length::Pixels(*width));
            themeStyle.Set(OVStyle::kIcon, state, OVStyle::kHeight, OVStyle::Length::Pixels(*width));
            return std::nullopt;
        }
        // The icon fills a column at the field's right, and the text ends
        // where the column begins.
        const auto setIcon = [&](OVStyle::Property property, OVStyle::Value value) {
            themeStyle.Set(OVStyle::kIcon, state, property, std::move(value));
        };
        setIcon(OVStyle::kIconType, *icon);
        setIcon(OVStyle::kIconColor, *colour);
        setIcon(OVStyle::kPosition, kAbsolutePosition);
        // With right, top and bottom at 0, the width alone decides the column: 16 gives a strip 16
        // points wide along the right edge, over the full height.
        setIcon(OVStyle::kWidth, OVStyle::Length::Pixels(*width));
        setIcon(OVStyle::kRight, OVStyle::Length::Pixels(0));
        setIcon(OVStyle::kTop, OVStyle::Length::Pixels(0));
        setIcon(OVStyle::kBottom, OVStyle::Length::Pixels(0));
        // Must be the same width as the icon's column, or the text would run under the icon or
        // stop short of it.
        themeStyle.Set(OVStyle::kText, state, OVStyle::kMarginRight, OVStyle::Length::Pixels(*width));
        return std::nullopt;
    }
    // Text properties are written to the kind's own box. That fits here because dot, scrollthumb
    // and scrollbutton, which style other components, have already returned.
    if (IsTextStyleProperty(line.property)) return ApplyTextStyle(line.property, v, themeStyle, state);
    return "unknown property \"" + line.property +
           "\" (use background, table, gradient, border, radius, tabradius, appearance, shadow, icon, picture, " +
           kTextStyleUsage + ")";
}

} // namespace ovbuild
