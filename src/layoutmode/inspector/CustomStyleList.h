#pragma once

#include "layoutmode/inspector/Props.h"

#include "basekit/unistring.h"

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quarn {
class OVStyle;
} // namespace Quarn

/// A custom style as a style sheet keeps it: its name and the numbers that
/// go with the name (they order styles of one name and tell deleted ones).
struct CustomStyleKey {
    Quarn::unistring name;
    std::vector<int32_t> numbers;
    auto operator<=>(const CustomStyleKey&) const = default;
    bool operator==(const CustomStyleKey&) const = default;
};
using CustomStyleMap = std::map<CustomStyleKey, const Quarn::OVStyle*>;

/// The custom styles of a layout's own style sheet or of its theme, by style
/// type; a layout's sheet lists besides the theme's styles it deleted.
struct CustomStyleSheet {
    std::map<int32_t, CustomStyleMap> byType;
    std::set<CustomStyleKey> deleted;
};

/// What the style list is built for.
struct CustomStyleListRequest {
    /// The selection's style type (OVStyle::ObjectType); kUnknown when mixed.
    int32_t type{0};
    Quarn::unistring currentName;
    bool mixedType{false};
    bool hasNamedStyle{false};
    bool hasLocalStyles{false};
    int32_t itemCount{0};
    /// None when the layout has no sheet of its own, or its theme no styles.
    const CustomStyleSheet* local{nullptr};
    const CustomStyleSheet* theme{nullptr};
    /// The ICU locale the names are ordered in.
    std::string locale;
};

/// The list, the style each command number applies and the entry of the
/// selection's current style.
struct CustomStyleList {
    PropCustomStyleList commands;
    std::map<int32_t, Quarn::unistring> commandNames;
    int32_t index{-1};
    bool found{false};
};

/// Command numbers: a type's default style, and the custom styles of the
/// selection's type by their place in the sheet order; every style from the
/// 256th on shares the last number, so a choice is applied by the entry's
/// style name, never by the number alone.
constexpr int32_t kDefaultStyleCommand = 51420;
constexpr int32_t kFirstCustomStyleCommand = 0x9C00;
constexpr int32_t kLastCustomStyleCommand = 0x9CFF;

/// The selection type's default style and its custom styles, the local
/// sheet's first, less the ones it deleted, ordered by name.
CustomStyleList BuildCustomStyleList(const CustomStyleListRequest& request);
/// The custom styles of every style type, each type under its header.
CustomStyleList BuildAllCustomStyleList(const CustomStyleListRequest& request);
/// The display name of a style type.
Quarn::unistring StyleTypeDisplayName(int32_t type);
