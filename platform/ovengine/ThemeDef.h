#pragma once

#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>

namespace Quarn {

class KTPosition;
class OVLayout;

/// A theme: the style it gives each kind of styled object (OVStyle::ObjectType).
///
/// A layout's theme is kept with the layout, at KLayoutStyleDefs of its
/// member: a version byte (1), a 4-byte count of values, then per value its
/// object type, component, state and property (4 bytes each), a kind byte and
/// the value (numbers big-endian; doubles and floats as IEEE bits).
class ThemeDef {
public:
    /// The style of the kind, made empty on first use.
    OVStyle& EditStyle(int32_t objectType) { return mStyles[objectType]; }
    /// None when the theme says nothing of the kind.
    const OVStyle* GetStyle(int32_t objectType) const;
    bool IsEmpty() const { return mStyles.empty(); }

    /// kInvalidRequest, and nothing written, for a value of a kind a theme
    /// does not store (background sizes, repeats and positions).
    DBError Write(KTPosition& layoutMember) const;
    /// An empty theme when the layout has none; kFileDamaged when the record
    /// cannot be read (the theme is left empty).
    DBError Read(KTPosition& layoutMember);

    /// The stored theme of a layout of the file (which must exist).
    static DBError ReadLayoutTheme(const OVLayout& layout, ThemeDef& theme);
    static DBError WriteLayoutTheme(const OVLayout& layout, const ThemeDef& theme);

private:
    std::map<int32_t, OVStyle> mStyles;
};

} // namespace Quarn
