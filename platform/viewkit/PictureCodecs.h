#pragma once

#include "basekit/QuadChar.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <span>
#include <vector>

/// The program's picture library: decodes JPEG (libjpeg), GIF (giflib, the
/// first frame), PNG (libpng), TIFF (libtiff, the first page), BMP (its own
/// small reader: 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
/// fields) and the program's recorded drawings (META, replayed at their page
/// size), and encodes JPEG and GIF. Every decoder refuses sizes beyond IImage's
/// limits before it allocates.
namespace PictureCodecs {

/// What the library has decoded in this process: whole pictures and their
/// pixels, counted as they are made, so that a caller can see what a piece
/// of work cost (a screen of photos drawn from thumbnails, say).
struct DecodeStatistics {
    uint64_t pictures{0};
    uint64_t pixels{0};
};
DecodeStatistics GetDecodeStatistics();

/// Null when the bytes are not a whole picture of a type decoded here (a
/// damaged or truncated one is not whole). A type of kType_None detects it
/// from the content. A JPEG comes out as it is meant to be seen: its EXIF
/// orientation mark applied, CMYK and YCCK inks turned into RGB.
IImage::Ptr Decode(std::span<const uint8_t> bytes, Quarn::QuadChar type = Quarn::QuadChar::kType_None);
/// The image turned or mirrored as an EXIF orientation mark (2 to 8) asks,
/// so that it shows upright; a copy for any other mark. Null when no picture
/// of the size can be made.
IImage::Ptr Orient(const IImage& image, int orientation);

/// The resolution a JPEG's JFIF segment states, in dots per inch on each
/// axis (per centimetre converted). False, both left alone, when the header
/// does not read or states only an aspect ratio.
bool ReadJPEGResolution(std::span<const uint8_t> bytes, double& horizontalDPI, double& verticalDPI);

/// The image as a baseline JPEG (alpha composed over white); empty when the
/// image is empty or encoding fails.
std::vector<uint8_t> EncodeJPEG(const IImage& image, int quality = 80);

/// The image as a GIF (alpha composed over white): its own colours when it
/// has at most 256, else a fixed palette of 6 x 7 x 6 levels; empty when the
/// image is empty or encoding fails.
std::vector<uint8_t> EncodeGIF(const IImage& image);

/// The image as a 32-bit bitmap file (straight alpha, bottom row first).
std::vector<uint8_t> EncodeBMP(const IImage& image);

/// A bitmap file made from a device-independent bitmap (its header, palette
/// and pixels): the 14-byte file header, then the DIB. The pixels start after
/// the DIB's own header (12, 40, 108 or 124 bytes, its first field), the
/// colour masks of bit-field compression when they lie outside it, and the
/// palette. Empty for a DIB whose header is short or whose sizes reach
/// beyond its bytes.
std::vector<uint8_t> MakeBitmapFileFromDIB(std::span<const uint8_t> dib);

} // namespace PictureCodecs
