#include "basekit/PictureHeader.h"
#include "basekit/StreamTypes.h"

#include <climits>
#include <cstring>

namespace Quarn::PictureHeader {

namespace {

// Every offset and length comes from the picture itself and may be anything a
// 32-bit field holds: they are weighed in 64 bits against the bytes held, so
// that no sum wraps round below the end.
bool Holds(std::span<const uint8_t> b, uint64_t at, uint64_t n) {
    return at <= b.size() && n <= b.size() - at;
}

// A number of up to 4 bytes; 0 when the bytes are not all held.
uint32_t BE(std::span<const uint8_t> b, uint64_t at, size_t n) {
    if (!Holds(b, at, n)) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | b[size_t(at) + i];
    return v;
}

uint32_t LE(std::span<const uint8_t> b, uint64_t at, size_t n) {
    if (!Holds(b, at, n)) return 0;
    uint32_t v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | b[size_t(at) + i];
    return v;
}

bool StartsWith(std::span<const uint8_t> b, const char* text, size_t n, size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

Dimensions JpegDimensions(std::span<const uint8_t> b) {
    uint64_t at = 2;
    while (Holds(b, at, 4)) {
        if (b[at] != 0xFF) return {};
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const uint32_t length = BE(b, at + 2, 2);
        if (length < 2) return {};
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!Holds(b, at, 9)) return {};
            return {int32_t(BE(b, at + 7, 2)), int32_t(BE(b, at + 5, 2))};
        }
        at += 2 + length;
    }
    return {};
}

Dimensions TiffDimensions(std::span<const uint8_t> b) {
    const bool little = b[0] == 'I';
    auto get = [&](uint64_t at, size_t n) { return little ? LE(b, at, n) : BE(b, at, n); };
    const uint64_t ifd = get(4, 4);
    if (ifd < 8 || !Holds(b, ifd, 2)) return {};
    const uint32_t count = get(ifd, 2);
    Dimensions d;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = ifd + 2 + uint64_t(i) * 12;
        if (!Holds(b, entry, 12)) break;
        const uint32_t tag = get(entry, 2);
        const uint32_t type = get(entry + 2, 2);
        const uint32_t value = type == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
        if (tag == 256) d.width = int32_t(value);
        if (tag == 257) d.height = int32_t(value);
    }
    return d;
}

// The APP1 segment's TIFF block: where it starts and how long it is.
std::span<const uint8_t> ExifBlock(std::span<const uint8_t> b) {
    uint64_t at = 2;
    while (Holds(b, at, 4) && b[size_t(at)] == 0xFF) {
        const uint8_t marker = b[size_t(at) + 1];
        if (marker == 0xDA || marker == 0xD9) break;
        const uint32_t length = BE(b, at + 2, 2);
        if (length < 2 || !Holds(b, at + 2, length)) break;
        if (marker == 0xE1 && length >= 8 && StartsWith(b, "Exif\0\0", 6, size_t(at) + 4))
            return b.subspan(size_t(at) + 10, length - 8);
        at += 2 + length;
    }
    return {};
}

} // namespace

bool IsExif(std::span<const uint8_t> b) {
    return b.size() >= 10 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE1 &&
           StartsWith(b, "Exif", 4, 6);
}

QuadChar DetectType(std::span<const uint8_t> b) {
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return QuadChar::kType_JPEG;
    if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6)) return QuadChar::kType_GIFf;
    if (StartsWith(b, "\x89PNG\r\n\x1a\n", 8)) return QuadChar::kType_PNG;
    if (StartsWith(b, "II*\0", 4) || StartsWith(b, "MM\0*", 4)) return StreamTypes::kType_TIFF;
    if (StartsWith(b, "BM", 2) && b.size() >= 26) return StreamTypes::kType_BMP;
    if (StartsWith(b, kRecordedDrawingMagic, 4)) return QuadChar::kType_META;
    // Placeable and plain Windows metafiles, and enhanced ones (" EMF" at 40).
    if (StartsWith(b, "\xD7\xCD\xC6\x9A", 4) || StartsWith(b, " EMF", 4, 40)) return QuadChar::kType_META;
    if (StartsWith(b, "\xC5\xD0\xD3\xC6", 4)) return QuadChar::kType_EPS;
    return QuadChar::kType_FILE;
}

namespace {

Dimensions HeaderDimensions(std::span<const uint8_t> b) {
    const QuadChar type = DetectType(b);
    if (type == QuadChar::kType_PNG && b.size() >= 24 && StartsWith(b, "IHDR", 4, 12))
        return {int32_t(BE(b, 16, 4)), int32_t(BE(b, 20, 4))};
    if (type == QuadChar::kType_GIFf && b.size() >= 10) return {int32_t(LE(b, 6, 2)), int32_t(LE(b, 8, 2))};
    if (type == StreamTypes::kType_BMP) {
        const uint32_t header = LE(b, 14, 4);
        if (header == 12) return {int32_t(LE(b, 18, 2)), int32_t(LE(b, 20, 2))};
        if (b.size() < 26) return {};
        // A negative height says the rows run top down; the most negative one
        // has no positive twin and is no size at all.
        const int64_t width = int32_t(LE(b, 18, 4)), height = int32_t(LE(b, 22, 4));
        if (width <= 0 || height == 0 || height == INT32_MIN) return {};
        return {int32_t(width), int32_t(height < 0 ? -height : height)};
    }
    if (type == QuadChar::kType_JPEG) return JpegDimensions(b);
    if (type == StreamTypes::kType_TIFF && b.size() >= 8) return TiffDimensions(b);
    // A recorded drawing: magic, 16-bit version, then width and height as 32-bit big-endian.
    if (type == QuadChar::kType_META && StartsWith(b, kRecordedDrawingMagic, 4) && b.size() >= 14)
        return {int32_t(BE(b, 6, 4)), int32_t(BE(b, 10, 4))};
    return {};
}

} // namespace

Dimensions ReadDimensions(std::span<const uint8_t> b) {
    // A side of 2^31 or more reads as negative: no size, rather than half of one.
    const Dimensions d = HeaderDimensions(b);
    if (d.IsEmpty()) return Dimensions();
    // A photo turned a quarter by its orientation mark shows its sides swapped.
    if (DetectType(b) == QuadChar::kType_JPEG) {
        const int32_t orientation = ReadExif(b).orientation;
        if (orientation >= 5 && orientation <= 8) return {d.height, d.width};
    }
    return d;
}

ExifInfo ReadExif(std::span<const uint8_t> b) {
    ExifInfo info;
    if (!IsExif(b) && DetectType(b) != QuadChar::kType_JPEG) return info;
    const std::span<const uint8_t> tiff = ExifBlock(b);
    if (tiff.size() < 8 || !(StartsWith(tiff, "II*\0", 4) || StartsWith(tiff, "MM\0*", 4))) return info;
    const bool little = tiff[0] == 'I';
    auto get = [&](uint64_t at, size_t n) { return little ? LE(tiff, at, n) : BE(tiff, at, n); };
    // IFD0 holds the orientation; the IFD it links to (IFD1) the thumbnail.
    uint64_t ifd = get(4, 4);
    uint32_t thumbnailAt = 0, thumbnailLength = 0;
    for (int index = 0; index < 2 && ifd >= 8 && Holds(tiff, ifd, 2); ++index) {
        const uint32_t count = get(ifd, 2);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = ifd + 2 + uint64_t(i) * 12;
            if (!Holds(tiff, entry, 12)) break;
            const uint32_t tag = get(entry, 2);
            const uint32_t type = get(entry + 2, 2);
            const uint32_t value = type == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
            if (index == 0 && tag == 0x0112) info.orientation = int32_t(value);
            if (index == 1 && tag == 0x0201) thumbnailAt = value;
            if (index == 1 && tag == 0x0202) thumbnailLength = value;
        }
        const uint64_t next = ifd + 2 + uint64_t(count) * 12;
        const uint64_t linked = get(next, 4);
        if (linked <= ifd) break; // a loop or a link backwards is no second IFD
        ifd = linked;
    }
    if (thumbnailLength > 0 && Holds(tiff, thumbnailAt, thumbnailLength)) {
        info.thumbnailOffset = size_t(tiff.data() - b.data()) + thumbnailAt;
        info.thumbnailLength = thumbnailLength;
    }
    return info;
}

} // namespace Quarn::PictureHeader
