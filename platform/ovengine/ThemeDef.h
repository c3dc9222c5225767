#pragma once

#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>

namespace Quarn {

/// A theme: the style it gives each kind of styled object (OVStyle::ObjectType).
class ThemeDef {
public:
    /// The style of the kind, made empty on first use.
    OVStyle& EditStyle(int32_t objectType) { return mStyles[objectType]; }
    /// None when the theme says nothing of the kind.
    const OVStyle* GetStyle(int32_t objectType) const;

private:
    std::map<int32_t, OVStyle> mStyles;
};

} // namespace Quarn
