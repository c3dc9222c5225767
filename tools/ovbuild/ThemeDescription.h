#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quarn {
class ThemeDef;
}

namespace ovbuild {

/// One line of a theme: `style <kind> <property> <values...>`, where kind is
/// field, text, header, body, altbody (the body of every other row of a list
/// that alternates) or footer, followed by :current for the style of a list's
/// current row (body:current), and the property one of
///   background <colour>
///   gradient <angle> <colour> <colour>      (CSS angles: 180 runs downwards)
///   border <width> solid|dotted|dashed|double <colour>
///   radius <radius>
///   shadow <x> <y> <blur> <colour>           (an outer shadow)
/// with colours written #RRGGBB or #RRGGBBAA and lengths in points.
struct ThemeStyleLine {
    std::string kind;
    std::string property;
    std::vector<std::string> values;
};

/// Adds the line's value to the theme; the problem when the line is not one.
std::optional<std::string> ApplyThemeStyle(const ThemeStyleLine& line, Quarn::ThemeDef& theme);

} // namespace ovbuild
