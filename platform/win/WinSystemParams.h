#pragma once

#include "win/WinUser.h"

// System parameters the program reads.
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;

/// Reads a system parameter into `value` (for SPI_GETWHEELSCROLLLINES a UINT:
/// the lines one wheel notch scrolls, 3 as the desktop sets it by default).
/// FALSE for a parameter the system does not keep.
BOOL SystemParametersInfoW(UINT action, UINT param, void* value, UINT flags);
