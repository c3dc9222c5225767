#pragma once

#include "ovengine/OVStyle.h"

/// The components of a tab control's boxes that follow the style's own
/// list: a panel's tab, and the strip of the control that holds the tabs.
namespace TabComponents {
inline constexpr Quarn::OVStyle::Component kTab =
    Quarn::OVStyle::Component(Quarn::OVStyle::kButtonBarDividers + 1);
inline constexpr Quarn::OVStyle::Component kTabHeader =
    Quarn::OVStyle::Component(Quarn::OVStyle::kButtonBarDividers + 2);
} // namespace TabComponents
