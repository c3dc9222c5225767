#pragma once

#include "win/WinGdi.h"

#include <cstdint>
#include <vector>

/// A 32-bit DIB section showing the PNG (a picture item's picture, a
/// window's icon), made smaller to fit a square of `maxSide` pixels when one
/// is given, its proportions kept; null when the bytes do not decode. The
/// caller deletes it.
HBITMAP CreatePictureBitmap(const std::vector<uint8_t>& png, int maxSide = 0);
