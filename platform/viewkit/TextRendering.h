#pragma once

#include <cstdint>

using PangoFont = struct _PangoFont;
using cairo_font_options_t = struct _cairo_font_options;

/// How the program's text becomes pixels (the user's "Text drawing"
/// preference). Standard: the outlines as they are, with grey edges. Smoothed:
/// edges smoothed at the screen's subpixels (red, green, blue from the left),
/// fitted lightly to the pixel grid. Sharp: outlines fitted to the pixel grid,
/// with grey edges. Without smoothing every edge is a whole pixel and the
/// outlines are fitted to the grid whatever the choice. Only the pixels
/// change: text measures the same under every choice, so nothing moves.
enum class igTextQuality : uint8_t { kStandard, kSmoothed, kSharp };
void igSetTextRendering(bool smoothing, igTextQuality quality);
bool igGetTextSmoothing();
igTextQuality igGetTextQuality();
/// Sets the antialiasing and hinting of the current choice into the options
/// (for a front that draws text of its own, the desktop's dialogs).
void igApplyTextRendering(cairo_font_options_t* options);
/// Told after every change of the choice; one front listens (null: none).
void igSetTextRenderingObserver(void (*observer)());
/// The font text shaped in `shaped` is drawn in under the current choice: the
/// same face at the same size, or `shaped` itself under the standard choice.
/// The process keeps it; no reference is handed over.
PangoFont* igDrawingFont(PangoFont* shaped);
