// The picture library: every format decodes to its pixels, JPEG encodes,
// a clipboard DIB becomes a bitmap file whose pixels start where its own
// header says, and a recorded page replays only when whole.

#include "basekit/PictureHeader.h"
#include "main/PeakMemory.h"
#include "basekit/unistring.h"
#include "basekit/StreamTypes.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::QuadChar;

namespace {

constexpr uint32_t kOpaqueRed = 0xFFFF0000u, kOpaqueBlue = 0xFF0000FFu, kOpaqueWhite = 0xFFFFFFFFu;

void Put(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

/// A DIB of 2 by 1 pixels, left red, right blue, 32 bits with bit fields,
/// with a header of `headerSize` bytes (40 puts the masks after it).
std::vector<uint8_t> BitfieldDIB(uint32_t headerSize) {
    std::vector<uint8_t> dib;
    Put(dib, headerSize, 4), Put(dib, 2, 4), Put(dib, 1, 4), Put(dib, 1, 2), Put(dib, 32, 2), Put(dib, 3, 4);
    Put(dib, 8, 4), Put(dib, 0, 4), Put(dib, 0, 4), Put(dib, 0, 4), Put(dib, 0, 4);
    // Masks (inside a V4/V5 header, after a 40-byte one): red, green, blue, alpha.
    Put(dib, 0x0000FF00, 4), Put(dib, 0x00FF0000, 4), Put(dib, 0xFF000000, 4);
    if (headerSize > 40) {
        Put(dib, 0x000000FF, 4);
        dib.resize(headerSize, 0);
    }
    // Pixels in the masks' order: byte 0 alpha, 1 red, 2 green, 3 blue.
    for (uint8_t b : {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}) dib.push_back(b);
    return dib;
}

IImage::Ptr TwoColours() {
    IImage::Ptr image = IImage::CreateWithSize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image->SetPixel(x, y, x < 4 ? kOpaqueRed : kOpaqueBlue);
    return image;
}

std::vector<uint8_t> Sample(const char* name) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::ifstream in(std::string(runs ? runs : "samples/runs") + "/../pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

} // namespace

TEST(PictureCodecs, EveryFormatDecodesToItsPixels) {
    const IImage::Ptr source = TwoColours();
    const std::vector<uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,        // 2 by 1, a colour table of 2
        0xFF, 0, 0, 0, 0, 0xFF,                                     // red, blue
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                            // the image
        2, 2, 0x44, 0x0A, 0, 0x3B};                                 // codes: clear, 0, 1, end
    // The same with a second frame whose colours are swapped: only the first shows.
    std::vector<uint8_t> animated(gif.begin(), gif.end() - 1);
    for (uint8_t b : {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x0C, 0x0A, 0, 0x3B}) animated.push_back(b);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        QuadChar type;
        int width, height;
        uint32_t left, right;
        int tolerance;
    };
    const Case cases[] = {
        {"png", source->EncodePNG(), QuadChar::kType_PNG, 8, 8, kOpaqueRed, kOpaqueBlue, 0},
        {"jpeg", PictureCodecs::EncodeJPEG(*source, 95), QuadChar::kType_JPEG, 8, 8, kOpaqueRed, kOpaqueBlue, 40},
        {"bmp", PictureCodecs::EncodeBMP(*source), StreamTypes::kType_BMP, 8, 8, kOpaqueRed, kOpaqueBlue, 0},
        {"gif", gif, QuadChar::kType_GIFf, 2, 1, kOpaqueRed, kOpaqueBlue, 0},
        {"gif of two frames", animated, QuadChar::kType_GIFf, 2, 1, kOpaqueRed, kOpaqueBlue, 0},
        {"gif encoded", PictureCodecs::EncodeGIF(*source), QuadChar::kType_GIFf, 8, 8, kOpaqueRed, kOpaqueBlue, 0},
        {"dib v5", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(124)), StreamTypes::kType_BMP, 2, 1, kOpaqueRed, kOpaqueBlue, 0},
        {"dib v4", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(108)), StreamTypes::kType_BMP, 2, 1, kOpaqueRed, kOpaqueBlue, 0},
        {"dib 40", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(40)), StreamTypes::kType_BMP, 2, 1, kOpaqueRed, kOpaqueBlue, 0},
        {"tiff", Sample("portrait.tif"), StreamTypes::kType_TIFF, 48, 48, 0xFFC8DCEBu, 0xFFC8DCEBu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quarn::PictureHeader::DetectType(c.bytes), c.type);
        const Quarn::PictureHeader::Dimensions size = Quarn::PictureHeader::ReadDimensions(c.bytes);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        const IImage::Ptr image = PictureCodecs::Decode(c.bytes);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), c.width);
        ASSERT_EQ(image->GetHeight(), c.height);
        EXPECT_TRUE(Near(image->GetPixel(0, 0), c.left, c.tolerance)) << std::hex << image->GetPixel(0, 0);
        EXPECT_TRUE(Near(image->GetPixel(c.width - 1, 0), c.right, c.tolerance))
            << std::hex << image->GetPixel(c.width - 1, 0);
        // Cut short, no format decodes.
        const std::vector<uint8_t> half(c.bytes.begin(), c.bytes.begin() + ptrdiff_t(c.bytes.size() / 2));
        EXPECT_FALSE(PictureCodecs::Decode(half)) << "half of it";
    }
    // A transparent picture encodes over white.
    const std::vector<uint8_t> clear = PictureCodecs::EncodeJPEG(*IImage::CreateWithSize(4, 4));
    EXPECT_TRUE(Near(PictureCodecs::Decode(clear)->GetPixel(1, 1), kOpaqueWhite, 2));
    EXPECT_TRUE(PictureCodecs::EncodeJPEG(*IImage::CreateWithSize(0, 3)).empty());
}

TEST(PictureCodecs, ADibsPixelsStartAfterItsOwnHeaderAndDamagedOnesAreRefused) {
    struct Case {
        uint32_t headerSize;
        uint32_t offset;
    };
    // V4 and V5 headers hold the masks; a 40-byte header has them after it.
    for (const Case& c : {Case{40, 14 + 40 + 12}, Case{108, 14 + 108}, Case{124, 14 + 124}}) {
        const std::vector<uint8_t> dib = BitfieldDIB(c.headerSize);
        const std::vector<uint8_t> file = PictureCodecs::MakeBitmapFileFromDIB(dib);
        ASSERT_EQ(file.size(), dib.size() + 14);
        EXPECT_EQ(file[10] | file[11] << 8, int(c.offset)) << c.headerSize;
        EXPECT_EQ(file[2] | file[3] << 8, int(dib.size() + 14));
    }
    // An 8-bit DIB with a palette of 2 colours used.
    std::vector<uint8_t> indexed;
    Put(indexed, 40, 4), Put(indexed, 2, 4), Put(indexed, 1, 4), Put(indexed, 1, 2), Put(indexed, 8, 2);
    Put(indexed, 0, 4), Put(indexed, 4, 4), Put(indexed, 0, 4), Put(indexed, 0, 4), Put(indexed, 2, 4), Put(indexed, 0, 4);
    Put(indexed, 0x00FF0000, 4), Put(indexed, 0x000000FF, 4); // red, blue (as B, G, R, 0)
    for (uint8_t b : {1, 0, 0, 0}) indexed.push_back(b);
    const IImage::Ptr image = PictureCodecs::Decode(PictureCodecs::MakeBitmapFileFromDIB(indexed));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixel(0, 0), kOpaqueBlue);
    EXPECT_EQ(image->GetPixel(1, 0), kOpaqueRed);

    // A header that claims more than the DIB holds, or too short a DIB.
    std::vector<uint8_t> claims = BitfieldDIB(40);
    claims[0] = 0xF0, claims[1] = 0xFF;
    EXPECT_TRUE(PictureCodecs::MakeBitmapFileFromDIB(claims).empty());
    EXPECT_TRUE(PictureCodecs::MakeBitmapFileFromDIB(std::vector<uint8_t>(8, 0)).empty());
    // A bitmap whose pixels would lie beyond its bytes does not decode.
    std::vector<uint8_t> file = PictureCodecs::EncodeBMP(*TwoColours());
    file[22] = 0xFF; // the height
    EXPECT_FALSE(PictureCodecs::Decode(file));
}

TEST(XWinMetafileRecorder, APageReplaysAsDrawnAndDamagedBytesDrawNothing) {
    XWinMetafileRecorder recorder(40, 30);
    const auto draw = [](IGraphics& g) {
        g.SetFillColor({1, 1, 1, 1});
        g.FillRect({0, 0, 40, 30});
        g.SaveState();
        g.SetStrokeColor({0, 0, 0, 1});
        g.SetLineDash({2, 2}, 0);
        g.StrokeRect({2, 2, 36, 26});
        g.RestoreState();
        g.SetFillColor({0, 0, 1, 1});
        g.BeginPath();
        g.AddEllipseInRect({10, 10, 10, 10});
        g.FillPath();
        igGradient gradient;
        gradient.AddColorStop({1, 0, 0, 1}, 0);
        gradient.AddColorStop({0, 1, 0, 1}, 1);
        g.SetLinearGradient(gradient, {24, 0}, {38, 0});
        g.FillLinearGradientRect({24, 4, 14, 6});
        g.DrawText(Quarn::unistring(u"Ada"), {4, 26}, 8);
        const IImage::Ptr tile = IImage::CreateWithSize(2, 2);
        tile->SetPixel(0, 0, 0xFF00FF00u);
        g.DrawImage(tile.get(), {30, 20, 4, 4});
    };
    draw(recorder);
    const std::vector<uint8_t> bytes = recorder.GetBytes();
    EXPECT_EQ(Quarn::PictureHeader::DetectType(bytes), QuadChar::kType_META);
    EXPECT_EQ(Quarn::PictureHeader::ReadDimensions(bytes).width, 40);

    // Replayed, it paints what drawing directly paints.
    const IImage::Ptr direct = IImage::CreateWithSize(40, 30);
    {
        RasterGraphics g(direct.get());
        draw(g);
    }
    const IImage::Ptr replayed = PictureCodecs::Decode(bytes);
    ASSERT_TRUE(replayed);
    ASSERT_EQ(replayed->GetWidth(), 40);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(replayed->GetPixel(x, y), direct->GetPixel(x, y)) << x << "," << y;

    // Every cut, a count beyond the records, a length beyond the bytes, and
    // another version: refused before anything is drawn.
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t n = 0; n < bytes.size(); n += 7) damaged.emplace_back(bytes.begin(), bytes.begin() + ptrdiff_t(n));
    std::vector<uint8_t> counted = bytes;
    counted[17] += 1;
    damaged.push_back(counted);
    std::vector<uint8_t> longer = bytes;
    longer[18 + 1] = 0x7F; // the first record's length
    damaged.push_back(longer);
    std::vector<uint8_t> version = bytes;
    version[5] = 9;
    damaged.push_back(version);
    std::vector<uint8_t> extra = bytes;
    extra.push_back(0);
    damaged.push_back(extra);
    for (const std::vector<uint8_t>& d : damaged) {
        RecordingGraphics g;
        EXPECT_FALSE(XWinMetafileRecorder::Replay(d, g)) << d.size();
        EXPECT_TRUE(g.GetCalls().empty());
    }
}

namespace {

void PutBE(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = n; i-- > 0;) out.push_back(uint8_t(v >> (8 * i)));
}

/// A little-endian TIFF header whose first directory lies at `ifd`, then
/// `tail` (the bytes from offset 8 on).
std::vector<uint8_t> Tiff(uint32_t ifd, std::vector<uint8_t> tail = std::vector<uint8_t>(24, 0)) {
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    Put(out, ifd, 4);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

/// One 12-byte directory entry of type LONG (4), little-endian.
void Entry(std::vector<uint8_t>& out, uint16_t tag, uint32_t value) {
    Put(out, tag, 2), Put(out, 4, 2), Put(out, 1, 4), Put(out, value, 4);
}

/// An EXIF block whose first directory holds the orientation 6 and links to
/// a second at `second`, whose thumbnail lies at `at` for `length` bytes;
/// `thumbnail` follows the directories (at offset 56).
std::vector<uint8_t> ExifTiff(uint32_t second, uint32_t at, uint32_t length, const std::vector<uint8_t>& thumbnail) {
    std::vector<uint8_t> tail;
    Put(tail, 1, 2), Put(tail, 0x0112, 2), Put(tail, 3, 2), Put(tail, 1, 4), Put(tail, 6, 4); // IFD0 at 8
    Put(tail, second, 4);
    Put(tail, 2, 2), Entry(tail, 0x0201, at), Entry(tail, 0x0202, length), Put(tail, 0, 4); // IFD1 at 26
    tail.insert(tail.end(), thumbnail.begin(), thumbnail.end());
    return Tiff(8, tail);
}

/// An 8 by 8 JPEG carrying `tiff` as its EXIF block, right after its start.
std::vector<uint8_t> JpegWithExif(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> jpeg = PictureCodecs::EncodeJPEG(*TwoColours());
    std::vector<uint8_t> segment{0xFF, 0xE1};
    PutBE(segment, uint32_t(2 + 6 + tiff.size()), 2);
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0'}) segment.push_back(uint8_t(c));
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

/// A GIF of a `screenWidth` by `screenHeight` screen, a colour table of two
/// (red, blue), and frames described by their place and size; each frame's
/// codes are `codes` (clear, 0, 1, end for a frame of 2 by 1 in 2-bit codes).
struct GifFrame {
    uint16_t left, top, width, height;
    std::vector<uint8_t> codes{2, 2, 0x44, 0x0A, 0};
};
std::vector<uint8_t> Gif(uint16_t screenWidth, uint16_t screenHeight, const std::vector<GifFrame>& frames,
                         bool trailer = true) {
    std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    Put(out, screenWidth, 2), Put(out, screenHeight, 2);
    for (uint8_t b : {0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}) out.push_back(b);
    for (const GifFrame& f : frames) {
        out.push_back(0x2C);
        Put(out, f.left, 2), Put(out, f.top, 2), Put(out, f.width, 2), Put(out, f.height, 2);
        out.push_back(0);
        out.insert(out.end(), f.codes.begin(), f.codes.end());
    }
    if (trailer) out.push_back(0x3B);
    return out;
}

/// EncodeBMP's 2 by 2 bitmap with the little-endian field at `at` replaced.
std::vector<uint8_t> Bmp(size_t at, uint32_t value, int n = 4) {
    std::vector<uint8_t> bmp = PictureCodecs::EncodeBMP(*IImage::CreateWithSize(2, 2));
    for (int i = 0; i < n; ++i) bmp[at + size_t(i)] = uint8_t(value >> (8 * i));
    return bmp;
}

void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBE(png, uint32_t(data.size()), 4);
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))), 4);
}

/// A black one-bit grey PNG of `width` by `height`: a few kilobytes that
/// claim width * height pixels. `keep` cuts its compressed rows to that many
/// bytes (the stream then ends before the picture does).
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height, size_t keep = SIZE_MAX) {
    const size_t stride = (width + 7) / 8 + 1;
    const std::vector<uint8_t> rows(stride * height, 0);
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, rows.data(), uLong(rows.size()), 9);
    packed.resize(std::min<size_t>(size, keep));
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE(header, width, 4), PutBE(header, height, 4);
    for (uint8_t b : {1, 0, 0, 0, 0}) header.push_back(b); // 1 bit, grey, deflate, no filter, no interlace
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", {});
    return png;
}

/// `source` as a JPEG whose frame header claims `width` by `height`, cut to
/// `keep` bytes.
std::vector<uint8_t> JpegClaiming(const IImage& source, uint16_t width, uint16_t height, size_t keep = SIZE_MAX) {
    std::vector<uint8_t> jpeg = PictureCodecs::EncodeJPEG(source);
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
            break;
        }
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    jpeg.resize(std::min(keep, jpeg.size()));
    return jpeg;
}

/// An uncompressed 8-bit grey TIFF of `width` by `height` in one strip of
/// `stripBytes` claimed bytes, of which `held` follow the directory.
std::vector<uint8_t> GreyTiff(uint32_t width, uint32_t height, uint32_t stripBytes, size_t held) {
    std::vector<uint8_t> tail;
    const uint32_t pixels = 8 + 2 + 8 * 12 + 4;
    auto short_ = [&](uint16_t tag, uint16_t value) {
        Put(tail, tag, 2), Put(tail, 3, 2), Put(tail, 1, 4), Put(tail, value, 4);
    };
    Put(tail, 8, 2);
    Entry(tail, 256, width), Entry(tail, 257, height);
    short_(258, 8), short_(259, 1), short_(262, 1);
    Entry(tail, 273, pixels), Entry(tail, 278, height), Entry(tail, 279, stripBytes);
    Put(tail, 0, 4);
    tail.resize(tail.size() + held, 0x80);
    return Tiff(8, tail);
}

/// A GIF whose one frame fills a `width` by `height` screen but whose data
/// ends after `rows` rows of colour 1.
std::vector<uint8_t> GifCutAfterRows(int width, int height, int rows) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* bytes, int length) {
        auto* sink = static_cast<std::vector<uint8_t>*>(g->UserData);
        sink->insert(sink->end(), bytes, bytes + length);
        return length;
    }, &error);
    GifColorType colours[2] = {{0xFF, 0, 0}, {0, 0, 0xFF}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    const std::vector<GifPixelType> line(size_t(width), 1);
    for (int row = 0; row < rows; ++row) EGifPutLine(gif, const_cast<GifPixelType*>(line.data()), width);
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

} // namespace

// Pictures whose headers lie: every offset and length they give is weighed in
// 64 bits against the bytes held (a directory near 2^32 once wrapped round to
// pass), frames are weighed against their screen and the limits before they
// are decoded, absurd bitmap fields refuse the picture, and a picture that
// claims more pixels than its bytes hold pays for what it decodes, not for
// what it claims. Each case runs in a child of its own, so that a crash is
// that case's failure, and its memory peak stays within a fixed amount, a few
// times its bytes, and the pixels it is read as (the limits cap those).
TEST(PictureCodecs, HostileHeadersAreRefusedOrReadWithinTheirBytesAndMemory) {
    using namespace Testing;
    const std::vector<uint8_t> hostileTiff = Tiff(0xFFFFFFFEu);
    const std::vector<uint8_t> cutFrame{2, 0xFF, 0x44, 0x0A}; // a block of 255 bytes that is not there
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool decodes;
        int width, height;      // of the header, and of the picture when it decodes
        size_t exifThumbnail;   // the thumbnail's length that ReadExif finds
    };
    const Case cases[] = {
        {"tiff directory at 2^32 - 2", hostileTiff, false, 0, 0, 0},
        {"tiff directory at 2^32 - 1", Tiff(0xFFFFFFFFu), false, 0, 0, 0},
        {"big-endian tiff directory near 2^32", {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFA, 0, 0, 0, 0}, false, 0, 0, 0},
        {"tiff entries beyond the bytes", Tiff(8, {0xFF, 0xFF, 0, 1, 4, 0}), false, 0, 0, 0},
        {"tiff of 16384 by 4096 in 64 bytes", GreyTiff(16384, 4096, 16384u * 4096u, 64), false, 16384, 4096, 0},
        {"tiff strip of 2^32 - 1 bytes", GreyTiff(4, 4, 0xFFFFFFFFu, 16), true, 4, 4, 0},
        {"tiff whole", GreyTiff(4, 4, 16, 16), true, 4, 4, 0},
        {"exif directory at 2^32 - 2", JpegWithExif(Tiff(0xFFFFFFFEu)), true, 8, 8, 0},
        {"exif thumbnail at 2^32 - 16", JpegWithExif(ExifTiff(26, 0xFFFFFFF0u, 0x20, {})), true, 8, 8, 0},
        {"exif second directory near 2^32", JpegWithExif(ExifTiff(0xFFFFFFF0u, 56, 4, {1, 2, 3, 4})), true, 8, 8, 0},
        {"exif thumbnail a tiff with its directory at 2^32 - 2",
         JpegWithExif(ExifTiff(26, 56, uint32_t(hostileTiff.size()), hostileTiff)), true, 8, 8, hostileTiff.size()},
        {"jpeg segment longer than the bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0}, false, 0, 0, 0},
        {"jpeg of 16384 by 4096 cut in its header", JpegClaiming(*TwoColours(), 16384, 4096, 200), false, 16384,
         4096, 0},
        {"jpeg of 16384 by 4096 holding 16 rows", JpegClaiming(*IImage::CreateWithSize(16384, 16), 16384, 4096),
         false, 16384, 4096, 0},
        {"jpeg of 65535 by 65535", JpegClaiming(*TwoColours(), 65535, 65535), false, 65535, 65535, 0},
        {"png of 2^32 - 1 by 1", [] {
             std::vector<uint8_t> png = IImage::CreateWithSize(1, 1)->EncodePNG();
             for (size_t i = 16; i < 20; ++i) png[i] = 0xFF;
             return png;
         }(), false, 0, 0, 0},
        {"png of 16384 by 4096 cut short", BlackPng(16384, 4096, 64), false, 16384, 4096, 0},
        {"png of 4096 by 2048 from a few kilobytes", BlackPng(4096, 2048), true, 4096, 2048, 0},
        {"png of 16385 by 1", BlackPng(16385, 1), false, 16385, 1, 0},
        {"gif frame larger than its screen", Gif(2, 1, {{0, 0, 16384, 16384, cutFrame}}), false, 2, 1, 0},
        {"gif frame beyond its screen", Gif(2, 1, {{65535, 65535, 2, 1}}), false, 2, 1, 0},
        {"gif screen beyond the limits", Gif(16385, 1, {{0, 0, 2, 1}}), false, 16385, 1, 0},
        {"gif screen of more than 2^26 pixels", Gif(16384, 4097, {{0, 0, 2, 1}}), false, 16384, 4097, 0},
        {"gif frame of 16384 by 4096 cut short", Gif(16384, 4096, {{0, 0, 16384, 4096, cutFrame}}), false, 16384,
         4096, 0},
        {"gif frame of 16384 by 4096 ending after 16 rows", GifCutAfterRows(16384, 4096, 16), false, 16384, 4096,
         0},
        {"gif screen of 4096 by 2048 for a frame of 2 by 1", Gif(4096, 2048, {{0, 0, 2, 1}}), true, 4096, 2048, 0},
        {"gif later frame huge and cut short", Gif(2, 1, {{0, 0, 2, 1}, {0, 0, 65535, 65535, cutFrame}}, false),
         true, 2, 1, 0},
        {"bmp height of -2^31", Bmp(22, 0x80000000u), false, 0, 0, 0},
        {"bmp of negative width", Bmp(18, uint32_t(-2)), false, 0, 0, 0},
        {"bmp of top-down rows", Bmp(22, uint32_t(-2)), true, 2, 2, 0},
        {"bmp of 16384 by 4096 in its 2 by 2 bytes", [] {
             std::vector<uint8_t> bmp = Bmp(18, 16384);
             for (size_t i = 0; i < 4; ++i) bmp[22 + i] = uint8_t(4096 >> (8 * i));
             return bmp;
         }(), false, 16384, 4096, 0},
        {"bmp of 0 bits", Bmp(28, 0, 2), false, 2, 2, 0},
        {"bmp of 64 bits", Bmp(28, 64, 2), false, 2, 2, 0},
        {"bmp header of 2^32 - 1 bytes", Bmp(14, 0xFFFFFFFFu), false, 2, 2, 0},
        {"bmp pixels at 2^32 - 1", Bmp(10, 0xFFFFFFFFu), false, 2, 2, 0},
        {"bmp of 2^32 - 1 colours", [] {
             std::vector<uint8_t> bmp = Bmp(28, 8, 2);
             for (size_t i = 46; i < 50; ++i) bmp[i] = 0xFF;
             return bmp;
         }(), false, 2, 2, 0},
        {"bmp masks of all 32 bits", [] {
             std::vector<uint8_t> dib = BitfieldDIB(40);
             for (size_t i = 40; i < 52; ++i) dib[i] = 0xFF;
             return PictureCodecs::MakeBitmapFileFromDIB(dib);
         }(), true, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child answers with what it read, and with the faults it saw
        // (a thumbnail beyond the bytes, or one that decodes).
        const MeasuredRun run = RunMeasured([&c] {
            const Quarn::PictureHeader::Dimensions size = Quarn::PictureHeader::ReadDimensions(c.bytes);
            std::string read = "header " + Size(size.width, size.height);
            const Quarn::PictureHeader::ExifInfo exif = Quarn::PictureHeader::ReadExif(c.bytes);
            read += ", thumbnail " + std::to_string(exif.thumbnailLength);
            if (exif.thumbnailLength > 0) {
                if (exif.thumbnailOffset + exif.thumbnailLength > c.bytes.size()) return read + " beyond the bytes";
                const std::span<const uint8_t> thumbnail(c.bytes.data() + exif.thumbnailOffset,
                                                         exif.thumbnailLength);
                if (!Quarn::PictureHeader::ReadDimensions(thumbnail).IsEmpty() || PictureCodecs::Decode(thumbnail))
                    read += " read";
            }
            const IImage::Ptr image = PictureCodecs::Decode(c.bytes);
            return read + ", " + (image ? "decoded " + Size(image->GetWidth(), image->GetHeight()) : "refused");
        });
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, "header " + Size(c.width, c.height) + ", thumbnail " +
                                   std::to_string(c.exifThumbnail) + ", " +
                                   (c.decodes ? "decoded " + Size(c.width, c.height) : "refused"));
        const uint64_t pixels = c.decodes ? uint64_t(c.width) * uint64_t(c.height) : 0;
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 16 * c.bytes.size() + 4 * pixels)) << "bytes " << c.bytes.size();
    }
    // The EXIF blocks' orientation is read on even when the rest of the block lies.
    EXPECT_EQ(Quarn::PictureHeader::ReadExif(JpegWithExif(ExifTiff(26, 0xFFFFFFF0u, 0x20, {}))).orientation, 6);
}

// An interlaced first frame sends its rows in four passes; each lands on its own row.
TEST(PictureCodecs, AnInterlacedGifFrameKeepsItsRowsInPlace) {
    const bool blue[8] = {false, true, true, false, true, false, false, true};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* bytes, int length) {
        auto* sink = static_cast<std::vector<uint8_t>*>(g->UserData);
        sink->insert(sink->end(), bytes, bytes + length);
        return length;
    }, &error);
    ASSERT_TRUE(gif);
    GifColorType colours[2] = {{0xFF, 0, 0}, {0, 0, 0xFF}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, 1, 8, 1, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 1, 8, true, nullptr), GIF_OK);
    for (int row : {0, 4, 2, 6, 1, 3, 5, 7}) {
        GifPixelType pixel = blue[row] ? 1 : 0;
        ASSERT_EQ(EGifPutLine(gif, &pixel, 1), GIF_OK);
    }
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    const IImage::Ptr image = PictureCodecs::Decode(out);
    ASSERT_TRUE(image);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(image->GetPixel(0, y), blue[y] ? kOpaqueBlue : kOpaqueRed) << y;
}
