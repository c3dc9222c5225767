// The picture library: every format decodes to its pixels, JPEG encodes,
// a clipboard DIB becomes a bitmap file whose pixels start where its own
// header says, and a recorded page replays only when whole.

#include "basekit/PictureHeader.h"
#include "basekit/unistring.h"
#include "basekit/StreamTypes.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::QuadChar;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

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
        for (int x = 0; x < 8; ++x) image->SetPixel(x, y, x < 4 ? kRed : kBlue);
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
        {"png", source->EncodePNG(), QuadChar::kType_PNG, 8, 8, kRed, kBlue, 0},
        {"jpeg", PictureCodecs::EncodeJPEG(*source, 95), QuadChar::kType_JPEG, 8, 8, kRed, kBlue, 40},
        {"bmp", PictureCodecs::EncodeBMP(*source), StreamTypes::kType_BMP, 8, 8, kRed, kBlue, 0},
        {"gif", gif, QuadChar::kType_GIFf, 2, 1, kRed, kBlue, 0},
        {"gif of two frames", animated, QuadChar::kType_GIFf, 2, 1, kRed, kBlue, 0},
        {"gif encoded", PictureCodecs::EncodeGIF(*source), QuadChar::kType_GIFf, 8, 8, kRed, kBlue, 0},
        {"dib v5", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(124)), StreamTypes::kType_BMP, 2, 1, kRed, kBlue, 0},
        {"dib v4", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(108)), StreamTypes::kType_BMP, 2, 1, kRed, kBlue, 0},
        {"dib 40", PictureCodecs::MakeBitmapFileFromDIB(BitfieldDIB(40)), StreamTypes::kType_BMP, 2, 1, kRed, kBlue, 0},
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
    EXPECT_TRUE(Near(PictureCodecs::Decode(clear)->GetPixel(1, 1), kWhite, 2));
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
    EXPECT_EQ(image->GetPixel(0, 0), kBlue);
    EXPECT_EQ(image->GetPixel(1, 0), kRed);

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
