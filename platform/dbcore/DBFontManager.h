#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// The engine's fonts of the program's own chrome (part labels, the bar
/// beside a layout in layout mode). The chrome face is the generic sans-serif
/// family, so that it comes from the project's font list like every other
/// face (see docs/features.md, "Fonts").
class DBFontManager {
public:
    static const unistring& ChromeFont();
    /// In screen pixels at 96 per inch.
    static constexpr double ChromeFontSize = 9;
    /// The face new text gets when nothing else names one: font number 0 of
    /// every file stands for the document font.
    static constexpr int16_t DocumentFont = 0;
    /// In points.
    static constexpr int16_t DocumentFontSize = 12;

    /// The faces a file's text names by number: 0 the document font (the
    /// generic sans-serif family), 1 the generic serif family, 2 the generic
    /// monospace family, each drawn from the project's font list.
    static constexpr int16_t FontCount = 3;
    static bool IsKnownFont(int16_t font) { return font >= 0 && font < FontCount; }
    /// The family of the face; a number no face has draws as the document font.
    static const unistring& FontFamily(int16_t font);
};

} // namespace Quarn
