#pragma once

#include "ovengine/OVStyle.h"

#include <cstdint>

namespace Quarn {

/// What a theme's scroll-bar style is kept under: the kind of styled object
/// (beside OVStyle::ObjectType), the components of its arrow buttons (after
/// OVStyle::Component's) and the look of a bar with nothing to scroll.
struct ScrollBarStyle {
    static constexpr int32_t kScrollbar = 24;
    static constexpr OVStyle::Component kScrollbarTopButton{20};
    static constexpr OVStyle::Component kScrollbarBottomButton{21};
    static constexpr OVStyle::State kDisabled{7};
};

} // namespace Quarn
