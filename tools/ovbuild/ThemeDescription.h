#pragma once

#include "ovengine/OVStyle.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quarn {
class ThemeDef;
}

namespace ovbuild {

/// One line of a theme: `style <kind> <property> <values...>`, where kind is
/// field, dropdown and calendar (fields shown as a drop-down list or calendar,
/// styled over field), text, header, body, altbody (the body of every other
/// row of a list that alternates) or footer, followed by :current for the style of a list's
/// current row (body:current), and the property one of
///   background <colour>
///   gradient <angle> <colour> <colour>      (CSS angles: 180 runs downwards)
///   border <width> solid|dotted|dashed|double <colour>
///   radius <radius>
///   shadow <x> <y> <blur> <colour>           (an outer shadow)
///   icon arrow|calendar <width> <colour>     (the icon in a column at the
///                                             right, the text ending before it)
///   picture <file> <x> <y> <width> <height>  (an SVG or PNG file beside the
///                                             description, drawn once over the
///                                             kind's background at x, y)
/// or a text property (TextStyleProperties)
/// with colours written #RRGGBB or #RRGGBBAA and lengths in points.
struct ThemeStyleLine {
    std::string kind;
    std::string property;
    std::vector<std::string> values;
};

/// Adds the line's value to the theme; the problem when the line is not one.
/// A picture line takes its file's bytes from `pictures` (by the name the
/// line gives); without them only the line itself is checked.
std::optional<std::string> ApplyThemeStyle(const ThemeStyleLine& line, Quarn::ThemeDef& theme,
                                           const std::map<std::string, std::string>* pictures = nullptr);

/// The file a picture line names (a bare name ending .svg or .png); none
/// for any other line.
std::optional<std::string> ThemePictureFile(const ThemeStyleLine& line);

/// The properties of a text's look, for a theme's kinds and for one object:
///   font <points>   bold   italic   underline   strike   color <colour>
///   align left|center|right|justify
/// Sets one in the style's state; the problem, with nothing set, when the
/// property or its value is not one.
constexpr const char* kTextStyleUsage =
    "font <points>, bold, italic, underline, strike, color <colour> or align <alignment>";
std::optional<std::string> ApplyTextStyle(const std::string& property, const std::vector<std::string>& values,
                                          Quarn::OVStyle& style, Quarn::OVStyle::State state);
bool IsTextStyleProperty(const std::string& property);

/// #RRGGBB or #RRGGBBAA; none for anything else.
std::optional<Quarn::OVStyle::Color> ParseColour(std::string_view text);

} // namespace ovbuild
