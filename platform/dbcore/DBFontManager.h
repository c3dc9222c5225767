#pragma once

#include "basekit/unistring.h"

namespace Quarn {

/// The engine's fonts of the program's own chrome (part labels, the bar
/// beside a layout in layout mode). The chrome face is the generic sans-serif
/// family, so that it comes from the project's font list like every other
/// face (see README "Fonts").
class DBFontManager {
public:
    static const unistring& ChromeFont();
    /// In screen pixels at 96 per inch.
    static constexpr double ChromeFontSize = 9;
};

} // namespace Quarn
