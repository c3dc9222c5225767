#pragma once

#include "basekit/Coord.h"

#include <cstdint>

namespace Quarn::ApplyFormat {

/// The graphic format word of a field or graphic: its two low bits are the
/// scaling mode; bit 0x08 aligns left, 0x20 right, neither centres; bit 0x10
/// aligns top, 0x80 bottom, neither centres vertically.
enum : uint16_t {
    kScaleMask = 0x3,
    kCrop = 0,           ///< the picture's own size, cut by the frame
    kReduce = 1,         ///< made smaller to fit, never larger, proportions kept
    kReduceOrEnlarge = 2, ///< made as large as fits, proportions kept
    kStretch = 3,        ///< made to fill the frame
    kAlignLeft = 0x08,
    kAlignTop = 0x10,
    kAlignRight = 0x20,
    kAlignBottom = 0x80,
};

/// Where a picture of the size of `picture` goes in `frame` under the format
/// word; an empty picture or frame gives an empty rectangle at the frame's
/// origin. Sides are whole units.
CoordRect CalcPictFrame(const CoordRect& picture, const CoordRect& frame, uint16_t format);

} // namespace Quarn::ApplyFormat
