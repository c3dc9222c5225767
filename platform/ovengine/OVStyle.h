#pragma once

namespace Quarn {

/// RGBA in 0..1; an alpha below 0 means no colour.
struct OVStyleColor {
    float red{0};
    float green{0};
    float blue{0};
    float alpha{-1};

    bool operator==(const OVStyleColor&) const = default;
    bool IsNoColor() const { return alpha < 0; }
};

/// Styles of layouts and their objects. What the program reads of them so far
/// is the colour value.
class OVStyle {
public:
    using Color = OVStyleColor;
    static constexpr Color kNoColor{};
};

} // namespace Quarn
