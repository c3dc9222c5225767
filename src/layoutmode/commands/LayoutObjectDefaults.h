#pragma once

#include <cstdint>
#include <span>

// What new layout objects start from.

/// The standard size a new object's text steps down to from `size`: the one below the
/// nearest listed size under `size`, when it is 9 points or more; otherwise, with
/// `keep`, or with no listed size under `size` (the first listed size never counts),
/// `size` itself. `sizes` are ascending; by default the Size menu's.
int32_t StepDownFontSize(int32_t size, bool keep, std::span<const int16_t> sizes = {});

/// A theme's field font size as a text size: its absolute value, whole points, within
/// 1 ... 65535 (clamped before the sign is dropped, so the most negative size cannot
/// overflow).
int32_t ThemeFontSizeToTextSize(double size);
