/*
 * Works out starting text sizes for new layout objects, from a listed size or from a theme's
 * number.
 */
#include "layoutmode/commands/LayoutObjectDefaults.h"

#include "constants/FontSizes.h"

#include <algorithm>
#include <cmath>

int32_t StepDownFontSize(int32_t size, bool keep, std::span<const int16_t> sizes) {
    if (keep) return size;
    if (sizes.empty()) sizes = kListedFontSizes;
    // Stopping at k = 1 keeps sizes[k - 1] in range, so a lone size changes nothing.
    for (size_t k = sizes.size(); k-- > 1;) {
        if (sizes[k] >= size) continue;
        return sizes[k - 1] >= 9 ? sizes[k - 1] : size;
    }
    return size;
}

int32_t ThemeFontSizeToTextSize(double size) {
    if (std::isnan(size)) return 1;
    const double whole = std::trunc(std::clamp(size, -65535.0, 65535.0));
    return std::max(1, static_cast<int32_t>(std::abs(whole)));
}
