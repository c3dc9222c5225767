#pragma once

#include <string_view>

/// The width in pixels of one line of a tip as the window pictures draw it:
/// the program gives it to the tip window, so that a tip fits its text.
int MeasureToolTipLine(std::u16string_view line);
