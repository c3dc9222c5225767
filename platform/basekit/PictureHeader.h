#pragma once

#include "basekit/QuadChar.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Quarn {

/// What the first bytes of a picture say about it, without decoding it: its
/// type by content and its size in pixels. The program's own recorded
/// drawings (META) start with kRecordedDrawingMagic and carry their page size
/// in the header.
namespace PictureHeader {

inline constexpr char kRecordedDrawingMagic[5] = "OVMF";

/// kType_JPEG (plain and EXIF), kType_GIFf, kType_BMP, kType_PNG, kType_TIFF,
/// kType_META (recorded drawings, and the Windows metafiles that nothing here
/// decodes), kType_EPS (DOS EPS with its binary header) or kType_FILE.
QuadChar DetectType(std::span<const uint8_t> bytes);
/// True for a JPEG with an EXIF block (APP1 "Exif").
bool IsExif(std::span<const uint8_t> bytes);

struct Dimensions {
    int32_t width{0};
    int32_t height{0};
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Dimensions&) const = default;
};
/// The picture's size read from its header, as it shows (a JPEG whose EXIF
/// orientation turns it a quarter has its sides swapped); empty when the
/// header is short, damaged or of a type without one.
Dimensions ReadDimensions(std::span<const uint8_t> bytes);

/// What a JPEG's EXIF block says: the orientation mark (1 upright, 2 to 8
/// mirrored or turned; 0 without one) and where the small JPEG that cameras
/// embed as the photo's thumbnail lies inside the whole bytes (length 0
/// without one, or when it would reach beyond them).
struct ExifInfo {
    int32_t orientation{0};
    size_t thumbnailOffset{0};
    size_t thumbnailLength{0};
};
ExifInfo ReadExif(std::span<const uint8_t> bytes);

} // namespace PictureHeader
} // namespace Quarn
