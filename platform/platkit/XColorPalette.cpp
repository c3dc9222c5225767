#include "platkit/XColorPalette.h"

#include <array>
#include <cmath>

namespace {

constexpr int kColumns = 12;
// The lightness of the hue rows, light to dark, at full saturation.
constexpr double kLightness[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};

uint32_t FromBytes(int red, int green, int blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

uint32_t HueColor(double hue, double lightness) {
    const double chroma = 1 - std::fabs(2 * lightness - 1);
    const double sector = hue / 60;
    const double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(sector)) {
    case 0: r = chroma, g = second; break;
    case 1: r = second, g = chroma; break;
    case 2: g = chroma, b = second; break;
    case 3: g = second, b = chroma; break;
    case 4: r = second, b = chroma; break;
    default: r = chroma, b = second; break;
    }
    const double base = lightness - chroma / 2;
    const auto byte = [&](double channel) { return int(std::lround((channel + base) * 255)); };
    return FromBytes(byte(r), byte(g), byte(b));
}

const std::array<uint32_t, XColorPalette::kColorCount>& Colors() {
    static const std::array<uint32_t, XColorPalette::kColorCount> colors = [] {
        std::array<uint32_t, XColorPalette::kColorCount> made{};
        made[0] = XColorPalette::kNoColorRef;
        for (int column = 1; column < kColumns; ++column) {
            const int grey = int(std::lround(255.0 * (kColumns - 1 - column) / (kColumns - 2)));
            made[column] = FromBytes(grey, grey, grey);
        }
        int index = kColumns;
        for (double lightness : kLightness)
            for (int column = 0; column < kColumns; ++column) made[index++] = HueColor(30.0 * column, lightness);
        return made;
    }();
    return colors;
}

} // namespace

uint32_t XColorPalette::CmdIndexToColorRef(int index) {
    return index >= 0 && index < kColorCount ? Colors()[index] : kNoColorRef;
}

int XColorPalette::ColorRefToCmdIndex(uint32_t colorRef) {
    const auto& colors = Colors();
    for (int i = 0; i < kColorCount; ++i)
        if (colors[i] == colorRef) return i;
    return -1;
}

Quarn::unistring XColorPalette::ColorTitle(uint32_t colorRef) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (colorRef == kNoColorRef) return u"None";
    Quarn::unistring title(u"#");
    for (int shift : {0, 8, 16}) {
        const uint32_t byte = (colorRef >> shift) & 0xFF;
        title += kDigits[byte >> 4];
        title += kDigits[byte & 0xF];
    }
    return title;
}
