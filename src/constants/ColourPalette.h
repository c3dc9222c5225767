#pragma once

// The colours the program is built with: the 120 swatches the colour picker
// shows (and the layout-mode colour commands number), and the fixed colours
// layout mode draws its grid, guides, knobs, page breaks and width markers in.

#include "ovengine/OVStyle.h"
#include "viewkit/IGraphics.h"

#include <array>
#include <cstdint>

/// Swatches in rows of twelve: row 0 a grey ramp (index 0 transparent white,
/// then white to black), rows 1 to 9 the same twelve hues from dark to light.
inline constexpr int32_t kSwatchColumns = 12;
inline constexpr int32_t kSwatchRows = 10;
inline constexpr int32_t kSwatchCount = kSwatchColumns * kSwatchRows;
extern const std::array<igColor, kSwatchCount> kSwatchPalette;

/// The swatch at an index 0 to 119 (row × 12 + column) as a style colour; no
/// colour outside the palette.
Quarn::OVStyle::Color SwatchColor(int32_t index);
/// The swatch as a COLORREF (0x00BBGGRR); index 0, the transparent one, and
/// an index outside the palette give no colour (0xFF000000).
uint32_t SwatchColorRef(int32_t index);
/// The first swatch of that COLORREF, -1 for none; no colour is swatch 0.
int32_t SwatchIndexOfColorRef(uint32_t colorRef);

// Layout mode.
inline constexpr igColor kGridMajorLineColor{0.58f, 0.58f, 0.58f, 1};
inline constexpr igColor kGridMinorLineColor{0.914f, 0.914f, 0.914f, 1};
inline constexpr igColor kDeviceGuideColor{1.0f, 0.6f, 0.0039f, 1};
inline constexpr igColor kDynamicGuideColor{0.1176f, 0.2196f, 0.9647f, 1};
inline constexpr igColor kLayoutWidthFillColor{0.8f, 0.8f, 0.8f, 0.5f};
inline constexpr igColor kLayoutWidthEdgeColor{0.39f, 0.39f, 0.39f, 1};
inline constexpr igColor kPageBreakColor{0.4f, 0.4f, 0.4f, 1};
inline constexpr igColor kGradientKnobFillColor{0.2f, 0.6f, 1.0f, 1};
inline constexpr igColor kGradientKnobStrokeColor{0.2f, 0.4f, 0.8f, 1};
inline constexpr igColor kKnobStrokeColor{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr igColor kKnobAltStrokeColor{0.0f, 1.0f, 1.0f, 1};
inline constexpr igColor kKnobFillColor{1.0f, 1.0f, 1.0f, 0.5f};
inline constexpr igColor kKnobOuterStrokeColor{0.0f, 0.0f, 0.0f, 0.5f};
/// The guides' two colours, kept together so that the alternate-state flag indexes them.
inline constexpr igColor kGuideColors[2] = {{0.1176f, 0.2196f, 0.9647f, 1}, {1.0f, 0.5529f, 0.8431f, 1}};
inline constexpr const igColor& kGuideColor = kGuideColors[0];
inline constexpr const igColor& kGuideAltColor = kGuideColors[1];
inline constexpr igColor kMarkedGuideColor{0.404f, 0.404f, 0.404f, 1};

/// White with nothing of it shown: the colour a selection without fill reports.
inline constexpr Quarn::OVStyle::Color kNoFillStyleColor{1, 1, 1, 0};
