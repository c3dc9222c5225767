/*
 * Converts colours between three bytes, float channels and one packed integer with red in the low
 * byte; packing drops alpha, and unpacking sets it to 1.
 */
#include "ui/dialogs/DialogConversions.h"

#include "platkit/XColorPalette.h"

#include <algorithm>

using Quarn::OVStyle;

OVStyle::Color ColorFromRGBBytes(uint8_t red, uint8_t green, uint8_t blue) {
    return {red / 255.0F, green / 255.0F, blue / 255.0F, 1.0F};
}

uint32_t StyleColorToColorRef(const OVStyle::Color& color) {
    if (color.IsNoColor()) return XColorPalette::kNoColorRef;
    // The clamp comes first, so 1.2 gives 255 and 0.5 gives 127.
    const auto byte = [](float channel) { return static_cast<uint32_t>(std::clamp(channel, 0.0F, 1.0F) * 255.0F); };
    return byte(color.red) | byte(color.green) << 8 | byte(color.blue) << 16;
}

OVStyle::Color ColorRefToStyleColor(uint32_t colorRef) {
    if (colorRef == XColorPalette::kNoColorRef) return OVStyle::kNoColor;
    return ColorFromRGBBytes(uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16));
}
