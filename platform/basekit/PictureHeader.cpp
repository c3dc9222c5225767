#include "basekit/PictureHeader.h"
#include "basekit/StreamTypes.h"

#include <cstring>

namespace Quarn::PictureHeader {

namespace {

uint32_t BE(std::span<const uint8_t> b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
}

uint32_t LE(std::span<const uint8_t> b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | b[at + i];
    return v;
}

bool StartsWith(std::span<const uint8_t> b, const char* text, size_t n, size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

Dimensions JpegDimensions(std::span<const uint8_t> b) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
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
            if (at + 9 > b.size()) return {};
            return {int32_t(BE(b, at + 7, 2)), int32_t(BE(b, at + 5, 2))};
        }
        at += 2 + length;
    }
    return {};
}

Dimensions TiffDimensions(std::span<const uint8_t> b) {
    const bool little = b[0] == 'I';
    auto get = [&](size_t at, size_t n) { return little ? LE(b, at, n) : BE(b, at, n); };
    const uint32_t ifd = get(4, 4);
    if (ifd + 2 > b.size() || ifd < 8) return {};
    const uint32_t count = get(ifd, 2);
    Dimensions d;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        if (entry + 12 > b.size()) break;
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
    size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const uint8_t marker = b[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;
        const uint32_t length = BE(b, at + 2, 2);
        if (length < 2 || at + 2 + length > b.size()) break;
        if (marker == 0xE1 && length >= 8 && StartsWith(b, "Exif\0\0", 6, at + 4))
            return b.subspan(at + 10, length - 8);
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

Dimensions ReadDimensions(std::span<const uint8_t> b) {
    const QuadChar type = DetectType(b);
    if (type == QuadChar::kType_PNG && b.size() >= 24 && StartsWith(b, "IHDR", 4, 12))
        return {int32_t(BE(b, 16, 4)), int32_t(BE(b, 20, 4))};
    if (type == QuadChar::kType_GIFf && b.size() >= 10) return {int32_t(LE(b, 6, 2)), int32_t(LE(b, 8, 2))};
    if (type == StreamTypes::kType_BMP) {
        const uint32_t header = LE(b, 14, 4);
        if (header == 12) return {int32_t(LE(b, 18, 2)), int32_t(LE(b, 20, 2))};
        if (b.size() < 26) return {};
        const int32_t height = int32_t(LE(b, 22, 4));
        return {int32_t(LE(b, 18, 4)), height < 0 ? -height : height};
    }
    if (type == QuadChar::kType_JPEG) return JpegDimensions(b);
    if (type == StreamTypes::kType_TIFF && b.size() >= 8) return TiffDimensions(b);
    // A recorded drawing: magic, 16-bit version, then width and height as 32-bit big-endian.
    if (type == QuadChar::kType_META && StartsWith(b, kRecordedDrawingMagic, 4) && b.size() >= 14)
        return {int32_t(BE(b, 6, 4)), int32_t(BE(b, 10, 4))};
    return {};
}

ExifInfo ReadExif(std::span<const uint8_t> b) {
    ExifInfo info;
    if (!IsExif(b) && DetectType(b) != QuadChar::kType_JPEG) return info;
    const std::span<const uint8_t> tiff = ExifBlock(b);
    if (tiff.size() < 8 || !(StartsWith(tiff, "II*\0", 4) || StartsWith(tiff, "MM\0*", 4))) return info;
    const bool little = tiff[0] == 'I';
    auto get = [&](size_t at, size_t n) -> uint32_t {
        if (at + n > tiff.size()) return 0;
        return little ? LE(tiff, at, n) : BE(tiff, at, n);
    };
    // IFD0 holds the orientation; the IFD it links to (IFD1) the thumbnail.
    size_t ifd = get(4, 4);
    uint32_t thumbnailAt = 0, thumbnailLength = 0;
    for (int index = 0; index < 2 && ifd >= 8 && ifd + 2 <= tiff.size(); ++index) {
        const uint32_t count = get(ifd, 2);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + size_t(i) * 12;
            if (entry + 12 > tiff.size()) break;
            const uint32_t tag = get(entry, 2);
            const uint32_t type = get(entry + 2, 2);
            const uint32_t value = type == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
            if (index == 0 && tag == 0x0112) info.orientation = int32_t(value);
            if (index == 1 && tag == 0x0201) thumbnailAt = value;
            if (index == 1 && tag == 0x0202) thumbnailLength = value;
        }
        const size_t next = ifd + 2 + size_t(count) * 12;
        const size_t linked = get(next, 4);
        if (linked <= ifd) break; // a loop or a link backwards is no second IFD
        ifd = linked;
    }
    if (thumbnailLength > 0 && size_t(thumbnailAt) + thumbnailLength <= tiff.size()) {
        info.thumbnailOffset = size_t(tiff.data() - b.data()) + thumbnailAt;
        info.thumbnailLength = thumbnailLength;
    }
    return info;
}

} // namespace Quarn::PictureHeader
