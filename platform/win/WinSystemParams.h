#pragma once

#include "win/WinUser.h"

// System parameters the program reads.
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
/// Whether sounds are to be shown as well as heard (a BOOL); set with the
/// parameter TRUE or FALSE.
constexpr UINT SPI_GETSHOWSOUNDS = 0x0038;
constexpr UINT SPI_SETSHOWSOUNDS = 0x0039;

/// Reads a system parameter into `value` (for SPI_GETWHEELSCROLLLINES a UINT:
/// the lines one wheel notch scrolls, 3 as the desktop sets it by default).
/// FALSE for a parameter the system does not keep.
BOOL SystemParametersInfoW(UINT action, UINT param, void* value, UINT flags);
