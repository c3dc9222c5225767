#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

/// The listed sizes of the Size menu, by slot 1 to 13 (index 0 is slot 1).
inline constexpr std::array<int16_t, 13> kListedFontSizes{8, 9, 10, 11, 12, 14, 16, 18, 24, 36, 48, 60, 72};

/// Whether the size is one of the listed sizes.
inline bool IsListedFontSize(int32_t size) {
    return std::find(kListedFontSizes.begin(), kListedFontSizes.end(), size) != kListedFontSizes.end();
}
