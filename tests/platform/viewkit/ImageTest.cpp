/*
 * Checks pictures by their pixels: encoding and decoding, blurring, and drawing through
 * RasterGraphics. Pixels are 32-bit values with alpha in the top byte, then red, green and blue
 * already multiplied by it. Damaged files are made by editing a good PNG, and the blur is compared
 * with a plain one written out here. Two of the drawing tests paint the same thing over memory an
 * earlier picture left dirty and over cleared memory, and want equal pixels.
 */
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit from the low end: the register starts as
// all ones and is inverted at the end. Speed does not matter here, as it runs over 17 bytes.
uint32_t Crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // Subtracting the low bit from zero gives a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial through, 0 stays 0 and leaves a bare shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The PNG with its header's size replaced and the header's checksum made good
// again, so that only the size is wrong.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // A PNG opens with 8 signature bytes and the header chunk's 4-byte length, so the chunk type
    // starts at 12, the width at 16 and the height at 20. Five more bytes of format end the data
    // at 29, where the 4-byte checksum follows. The bytes passed in must therefore number at least
    // 33.
    constexpr size_t kHeaderType = 12, kWidth = 16, kHeaderEnd = 29;
    // PNG numbers are stored high byte first: a width of 8 is written as 0, 0, 0, 8.
    for (int i = 0; i < 4; ++i) {
        png[kWidth + i] = uint8_t(width >> (24 - 8 * i));
        png[kWidth + 4 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk's type and data but not its length, which is bytes 12 to 28.
    // It has to be taken after the new size is in place.
    const uint32_t crc = Crc32(&png[kHeaderType], kHeaderEnd - kHeaderType);
    for (int i = 0; i < 4; ++i)
        png[kHeaderEnd + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

using Quarn::CoordRect;

// In these constants the alpha byte is 0xFF, so multiplying the colour by alpha leaves it as it
// is.
constexpr uint32_t kOpaqueRedPixel = 0xFFFF0000;
constexpr uint32_t kOpaqueBluePixel = 0xFF0000FF;
constexpr uint32_t kClear = 0;

TEST(IImage, PNGRoundTripKeepsEveryPixel) {
    IImage::Ptr image = IImage::CreateWithSize(3, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixel(2, 1), kClear); // a new image is transparent
    // Opaque, clear and half-covered pixels (premultiplied: colour at most alpha).
    const uint32_t pixels[2][3] = {{kOpaqueRedPixel, kClear, 0x80402010}, {kOpaqueBluePixel, 0x01010000, 0xFF123456}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image->SetPixel(x, y, pixels[y][x]);

    // PNG keeps colour that is not multiplied by alpha, so a round trip divides and multiplies
    // back. Red 0x40 at alpha 0x80 becomes 127.5, stored as 127 or 128, and either one rounds back
    // to 0x40. The pixel 0x01010000 is the extreme case: at alpha 1 its red of 1 stands for full
    // red.
    const std::vector<uint8_t> png = image->EncodePNG();
    ASSERT_FALSE(png.empty());
    IImage::Ptr decoded = IImage::CreateFromEncodedRawBits(png.data(), png.size());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->GetWidth(), 3);
    ASSERT_EQ(decoded->GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(decoded->GetPixel(x, y), pixels[y][x]) << x << "," << y;
}

// Loading must give a null image for bytes it cannot trust, whether they are missing, foreign, cut
// short, corrupted or asking for too large a picture.
TEST(IImage, DamagedOrForeignBytesGiveNoImage) {
    IImage::Ptr image = IImage::CreateWithSize(8, 8);
    image->SetPixel(3, 3, kOpaqueRedPixel);
    const std::vector<uint8_t> png = image->EncodePNG();
    ASSERT_GT(png.size(), 40u);

    // Byte 30 is the second of the four checksum bytes at 29 to 32, so the size and format stay
    // right and the checksum alone is wrong.
    std::vector<uint8_t> badChecksum = png;
    badChecksum[30] ^= 0xFF; // inside the header chunk
    const std::string text = "GIF89a, not a picture we read";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cut at 20 falls between the width and the height. The cut 20 bytes from the end takes
    // the 12-byte end chunk and 8 bytes before it. The last three have a good checksum but a
    // forbidden size; in the very last each side is within its limit, so the number of pixels has
    // to be limited as well.
    const Case cases[] = {
        {"empty", {}},
        {"text", {text.begin(), text.end()}},
        {"signature only", {png.begin(), png.begin() + 8}},
        {"cut in the header", {png.begin(), png.begin() + 20}},
        {"cut before the end", {png.begin(), png.end() - 20}},
        {"bad checksum", badChecksum},
        {"a side beyond the limit", WithHeaderSize(png, IImage::kMaxSide + 1, 8)},
        {"gigapixels", WithHeaderSize(png, 0x7FFFFFFF, 0x7FFFFFFF)},
        {"too many pixels within the sides", WithHeaderSize(png, IImage::kMaxSide, IImage::kMaxSide)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(IImage::CreateFromEncodedRawBits(c.bytes.data(), c.bytes.size())) << c.what;
    // A null pointer is refused even when the length claims there are bytes.
    EXPECT_FALSE(IImage::CreateFromEncodedRawBits(nullptr, 10));
    EXPECT_FALSE(IImage::CreateWithSize(-1, 4));
    EXPECT_FALSE(IImage::CreateWithSize(IImage::kMaxSide + 1, 1));
    // Writing the true size back must give a loadable file. Without this check the oversized cases
    // above could be failing merely because of a badly rebuilt checksum.
    ASSERT_TRUE(IImage::CreateFromEncodedRawBits(WithHeaderSize(png, 8, 8).data(), png.size()))
        << "the checksum repair itself is sound";
    // An image of no pixels is still a valid object, unlike the refused sizes above, but there is
    // nothing to encode.
    EXPECT_TRUE(IImage::CreateWithSize(0, 0)->EncodePNG().empty());
}

// The standard deviation is half the radius, so the padding is one and a half times the radius,
// rounded up: 3.4 gives 5.1 and so 6. Negative and not-a-number radii give 0, and huge ones stop
// at kMaxSide.
TEST(IImage, BlurPaddingIsThreeStandardDeviations) {
    struct Case {
        double radius;
        int padding;
    };
    // No image is wider than kMaxSide, so no margin is either, whatever a damaged style asks for.
    constexpr Case kCases[] = {{-4, 0},
                               {0, 0},
                               {0.5, 1},
                               {1, 2},
                               {2, 3},
                               {4, 6},
                               {10, 15},
                               {3.4, 6},
                               {1e12, IImage::kMaxSide},
                               {std::numeric_limits<double>::infinity(), IImage::kMaxSide},
                               {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(c.radius), c.padding) << c.radius;
}

TEST(IImage, AHugeBlurCostsNoMoreThanTheImageAndKeepsItsWeight) {
    // A radius far beyond the image spreads a dot so thin that nothing shows, as
    // a kernel of its whole width would.
    IImage::Ptr image = IImage::CreateWithSize(9, 9);
    image->SetPixel(4, 4, 0xFF000000);
    // The weights must be those of the whole kernel, not scaled up to the part that fits. If the
    // 19 taps that can matter in a 9-pixel image shared the full weight evenly, the dot would
    // leave 255 / 361, about 0.7, which rounds to a visible 1.
    BlurImageWithCSSGaussianBlur(*image, 1e12);
    EXPECT_EQ(image->GetPixel(4, 4), kClear);
}

TEST(IImage, BlurSpreadsWithinThePaddingAndKeepsTheMiddle) {
    constexpr double kRadius = 4; // padding 6
    IImage::Ptr image = IImage::CreateWithSize(40, 40);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            image->SetPixel(x, y, 0xFF000000);
    BlurImageWithCSSGaussianBlur(*image, kRadius);
    // The taps from 14 to 26 fall inside the square in both directions, so the middle keeps its
    // full alpha.
    EXPECT_EQ(image->GetPixel(20, 20), 0xFF000000u);
    // The pixel at 10 sees the centre tap and the six on its right but none of the six on its
    // left. That is about 0.6 of the weight, or an alpha near 153: more than half, because the
    // centre tap counts whole.
    const uint32_t edgeAlpha = image->GetPixel(10, 20) >> 24;
    EXPECT_GT(edgeAlpha, 100u);
    EXPECT_LT(edgeAlpha, 155u);
    // Three pixels outside the square, the taps at offsets 3 to 6 still reach it and give an alpha
    // of about 26. From x = 3 the furthest tap ends at 9, one short of the square.
    EXPECT_GT(image->GetPixel(7, 20) >> 24, 0u);
    EXPECT_EQ(image->GetPixel(3, 20), kClear); // beyond the padding
}

// The blur is a Gaussian of standard deviation radius / 2, cut at the
// padding (or the image's own size) and weighted as the whole kernel, run
// along rows and then along columns, each output summing its taps from the
// start of the row or column on: however it is computed, it gives these
// pixels to the last bit, so that pictures of shadows never change.
std::vector<uint32_t> PlainBlur(const IImage& image, double radius) {
    // The radius must be above zero here: at zero the deviation is zero too and the weights become
    // zero divided by zero.
    const int width = image.GetWidth(), height = image.GetHeight();
    const int padding = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(radius);
    // A tap further away than the image's longer side can never land inside it, so leaving it out
    // changes no pixel.
    const int reach = std::min(padding, std::max(width, height));
    const double sigma = radius / 2;
    // The divisor is summed over the full padding, not over the shorter reach. A kernel cut to a
    // small image therefore adds up to less than one, as the missing taps would have fallen on
    // clear pixels.
    double sum = 0;
    for (int i = -padding; i <= padding; ++i)
        sum += std::exp(-double(i) * i / (2 * sigma * sigma));
    std::vector<double> kernel;
    for (int i = -reach; i <= reach; ++i)
        kernel.push_back(std::exp(-double(i) * i / (2 * sigma * sigma)) / sum);
    using Channels = std::array<double, 4>;
    // Channel 0 is alpha and 1 to 3 are red, green and blue, following the shift of 24 - 8 * c.
    // The row results stay in doubles, so rounding happens once, after the columns.
    std::vector<Channels> planes(size_t(width) * height), rows(planes.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                planes[size_t(y) * width + x][size_t(c)] = (image.GetPixel(x, y) >> (24 - 8 * c)) & 0xFF;
    // Taps outside the image are skipped without sharing out their weight, which makes the
    // surroundings count as clear. Adding doubles in another order can change the last bits, so
    // running from -reach upwards is part of the expected result.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (x + i >= 0 && x + i < width)
                    for (size_t c = 0; c < 4; ++c)
                        rows[size_t(y) * width + x][c] +=
                            planes[size_t(y) * width + x + i][c] * kernel[size_t(i + reach)];
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Channels total{};
            for (int i = -reach; i <= reach; ++i)
                if (y + i >= 0 && y + i < height)
                    for (size_t c = 0; c < 4; ++c)
                        total[c] += rows[size_t(y + i) * width + x][c] * kernel[size_t(i + reach)];
            // Alpha is rounded first because it is the upper bound for the colours below. Rounding
            // each channel by itself could otherwise leave a colour above its alpha, which a
            // premultiplied pixel must not have.
            const auto alpha = uint32_t(std::clamp(std::lround(total[0]), 0L, 255L));
            uint32_t pixel = alpha << 24;
            for (size_t c = 1; c < 4; ++c)
                pixel |= uint32_t(std::clamp(std::lround(total[c]), 0L, long(alpha))) << (24 - 8 * c);
            pixels.push_back(pixel);
        }
    return pixels;
}

// Compares the blur with PlainBlur pixel for pixel, with no tolerance. A faster method must keep
// the order of the sums and the rounding, not just come close.
TEST(IImage, BlurGivesThePlainGaussiansPixelsToTheLastBit) {
    const auto shadow = [](int x, int y) { return x >= 6 && x < 30 && y >= 5 && y < 17 ? 0x80402010u : 0u; };
    const auto speckled = [](int x, int y) {
        // A multiplicative hash of the position gives scattered pixels that are the same on each
        // run. Its top byte is the alpha, and the other bytes are scaled by alpha / 255 so that no
        // colour exceeds it.
        const uint32_t mixed = uint32_t(x * 7919 + y * 104729) * 2654435761u;
        const uint32_t alpha = mixed >> 24;
        return alpha << 24 | ((mixed >> 16) & 0xFF) * alpha / 255 << 16 | ((mixed >> 8) & 0xFF) * alpha / 255 << 8 |
               (mixed & 0xFF) * alpha / 255;
    };
    const auto moved = [&](int x, int y) { return shadow(x - 1, y); };
    const auto dot = [](int x, int y) { return x == 2 && y == 1 ? 0xFF000000u : 0u; };
    // The first rectangle returns after a blur with another radius, and then comes moved by one
    // pixel. A result carried over from an earlier call for the wrong input would show up here.
    // For the dot the padding is 15 but the reach is 5, the image's longer side, so the weights
    // are cut but not rescaled.
    const struct {
        const char* name;
        int width, height;
        std::function<uint32_t(int, int)> pixel;
        double radius;
    } cases[] = {
        {"a shadow's rectangle", 36, 22, shadow, 4},  {"a shadow's rectangle", 36, 22, shadow, 2.5},
        {"the same again", 36, 22, shadow, 4},        {"the rectangle a pixel further", 36, 22, moved, 4},
        {"speckles", 17, 13, speckled, 3},            {"speckles", 17, 13, speckled, 1},
        {"a dot nearer the edge than the padding", 5, 3, dot, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", radius " + std::to_string(c.radius));
        IImage::Ptr image = IImage::CreateWithSize(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                image->SetPixel(x, y, c.pixel(x, y));
        // This must come before the next line, which blurs the image in place.
        const std::vector<uint32_t> expected = PlainBlur(*image, c.radius);
        BlurImageWithCSSGaussianBlur(*image, c.radius);
        // The pixels lie row after row with no gap between rows, so width times height values from
        // GetBits are the whole picture.
        EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + expected.size()), expected);
    }
}

// Pixels of a RasterGraphics, read back through its image.
uint32_t At(const RasterGraphics& g, int x, int y) {
    return g.GetImage()->GetPixel(x, y);
}

// The picture covers x from 4 to 11 and y from 6 to 9, with red in the left four columns and blue
// in the right four. The four clear probes lie one pixel outside each side.
TEST(RasterGraphicsDrawing, ImageLandsScaledInItsRectangle) {
    IImage::Ptr picture = IImage::CreateWithSize(2, 1);
    picture->SetPixel(0, 0, kOpaqueRedPixel);
    picture->SetPixel(1, 0, kOpaqueBluePixel);

    RasterGraphics g(20, 20);
    // Each picture pixel becomes 4x4; the probes keep clear of the smoothed seam.
    g.DrawImage(picture.get(), {4, 6, 8, 4});
    struct Probe {
        int x, y;
        uint32_t pixel;
    };
    constexpr Probe kProbes[] = {
        {4, 6, kOpaqueRedPixel},   {5, 9, kOpaqueRedPixel},   {10, 6, kOpaqueBluePixel},  {11, 9, kOpaqueBluePixel},
        {3, 6, kClear}, {4, 5, kClear}, {12, 6, kClear}, {8, 10, kClear},
    };
    for (const Probe& p : kProbes)
        EXPECT_EQ(At(g, p.x, p.y), p.pixel) << p.x << "," << p.y;

    // Half alpha halves what is painted.
    RasterGraphics faint(4, 4);
    faint.SetAlpha(0.5);
    faint.DrawImage(picture.get(), {0, 0, 4, 4});
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(double(At(faint, 0, 0) >> 24), 128, 1);
}

// A picture left out because the clip does not reach it must be one the clip
// really shuts out: one that shares a single pixel with the clip still paints
// it, under a moved and scaled user space too.
TEST(RasterGraphicsDrawing, PictureMeetingTheClipOnlyAtItsEdgePaintsThatEdge) {
    struct Case {
        Quarn::CoordRect clip; // user space, picture at {5, 5, 5, 5}
        int pixelX, pixelY;    // a device pixel the picture paints, or -1
    };
    // User space maps to the device as 2x + 2 and 2y + 3, so the picture covers x from 12 to 22
    // and y from 13 to 23. A clip ending at 5 ends on device column 12 and shares no area with it,
    // while one ending at 5.5 reaches 13 and lets column 12 through. The last clip starts at (21,
    // 22) and leaves exactly one pixel.
    const Case kCases[] = {
        {{0, 0, 5, 20}, -1, -1},  // left of it, touching
        {{5, 10, 5, 5}, -1, -1},  // below it, touching
        {{0, 0, 5.5, 20}, 12, 13}, // half a unit over its left edge
        {{9.5, 9.5, 5, 5}, 21, 22},
    };
    for (const Case& c : kCases) {
        IImage::Ptr picture = IImage::CreateWithSize(5, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                picture->SetPixel(x, y, kOpaqueRedPixel);
        RasterGraphics g(24, 24);
        g.Translate(2, 3);
        g.Scale(2, 2);
        g.ClipToRect(c.clip);
        g.DrawImage(picture.get(), {5, 5, 5, 5});
        // Counting over the whole target also catches a picture painted in the wrong place, which
        // a probe at one pixel would miss.
        int painted = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                painted += At(g, x, y) != kClear;
        if (c.pixelX < 0) {
            EXPECT_EQ(painted, 0) << c.clip.x << "," << c.clip.y;
        } else {
            EXPECT_EQ(At(g, c.pixelX, c.pixelY), kOpaqueRedPixel) << c.clip.x << "," << c.clip.y;
        }
    }
}

// An opaque picture is copied rather than blended, so a pixel that is not
// opaque, wherever it lies in the drawn part, must still be blended over what
// is below, and the copy must stay inside the clip.
TEST(RasterGraphicsDrawing, PictureWithOneTranslucentPixelBlendsIt) {
    constexpr uint32_t kHalfRed = 0x80800000; // premultiplied
    struct Case {
        int translucentX, translucentY;
        Quarn::CoordRect clip;
        bool translucentDrawn;
    };
    // The cases put the one translucent pixel at the start of a row, near its end, and on either
    // side of a clip's edge. A check for opacity that skips part of the drawn area would copy the
    // pixel as it is.
    const Case kCases[] = {
        {3, 0, {0, 0, 80, 4}, true},   // in the first row's first block
        {68, 1, {0, 0, 80, 4}, true},  // past the whole blocks of a row
        {40, 2, {20, 0, 40, 4}, true}, // inside a narrower clip
        {5, 1, {20, 0, 40, 4}, false}, // outside it: the rest is copied
    };
    for (const Case& c : kCases) {
        IImage::Ptr picture = IImage::CreateWithSize(70, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 70; ++x)
                picture->SetPixel(x, y, kOpaqueRedPixel);
        picture->SetPixel(c.translucentX, c.translucentY, kHalfRed);

        // The target is opaque blue throughout, so a copied pixel of half red would leave an alpha
        // of 0x80 instead of a blend.
        RasterGraphics g(80, 4);
        g.SetFillColor({0, 0, 1, 1});
        g.FillRect({0, 0, 80, 4});
        g.ClipToRect(c.clip);
        g.DrawImage(picture.get(), {0, 0, 70, 3});
        const uint32_t under = At(g, c.translucentX, c.translucentY);
        if (c.translucentDrawn) {
            // Half the red over half the blue, still opaque.
            EXPECT_EQ(under >> 24, 0xFFu) << c.translucentX;
            // Red comes whole from the premultiplied 0x80, and the blue below keeps 1 - 128 / 255
            // of 255, which is 127 or 0x7F. The two alphas add up to 255.
            EXPECT_NEAR(double(under >> 16 & 0xFF), 0x80, 1) << c.translucentX;
            EXPECT_NEAR(double(under & 0xFF), 0x7F, 1) << c.translucentX;
        } else {
            EXPECT_EQ(under, kOpaqueBluePixel) << c.translucentX;
        }
        const Quarn::CoordRect& clip = c.clip;
        // The rest of that row must be exact: red where both the clip and the 70-pixel picture
        // reach, and blue elsewhere. With the clip from 20 to 60 that means red from 20 to 59.
        for (int x = 0; x < 80; ++x) {
            if (x == c.translucentX) continue;
            const bool inside = x >= clip.x && x < clip.x + clip.width && x < 70;
            EXPECT_EQ(At(g, x, c.translucentY), inside ? kOpaqueRedPixel : kOpaqueBluePixel) << c.translucentX << " at " << x;
        }
    }
}

TEST(RasterGraphicsDrawing, RoundedRectFillLeavesItsCornersOut) {
    RasterGraphics g(40, 30);
    g.SetFillColor({1, 0, 0, 1});
    g.BeginPath();
    // A large top-left radius, a small top-right one, square bottom corners.
    g.EmitRoundedRectPath({0, 0, 40, 30}, {10, 10}, {4, 4}, {0, 0}, {-3, 5});
    g.FillPath();
    struct Probe {
        int x, y;
        uint32_t pixel;
    };
    // The last radius is -3 by 5, and a corner with a negative radius counts as square, so both
    // bottom corner pixels are full red. At the top left, pixel (1, 1) lies wholly outside the
    // circle of radius 10 around (10, 10), and (5, 5) wholly inside it. The other probes also
    // avoid half-covered pixels, so exact colours can be expected.
    constexpr Probe kProbes[] = {
        {0, 0, kClear}, {1, 1, kClear}, {39, 0, kClear}, {5, 5, kOpaqueRedPixel},  {20, 15, kOpaqueRedPixel},
        {0, 29, kOpaqueRedPixel},  {39, 29, kOpaqueRedPixel}, {37, 2, kOpaqueRedPixel},   {15, 0, kOpaqueRedPixel}, {0, 15, kOpaqueRedPixel},
    };
    for (const Probe& p : kProbes)
        EXPECT_EQ(At(g, p.x, p.y), p.pixel) << p.x << "," << p.y;
}

TEST(RasterGraphicsDrawing, DashedLinePaintsDashesAndSkipsGaps) {
    RasterGraphics g(30, 5);
    g.SetStrokeColor({0, 0, 1, 1});
    // A width of 2 around y = 2 covers rows 1 and 2 completely, so the probes in row 2 see full
    // colour or none.
    g.SetStrokeWidth(2);
    g.SetLineDash({4, 2}, 1); // starting one unit into the first dash
    g.StrokeLine({0, 2}, {30, 2});
    // Dashes cover x in [0,3), [5,9), [11,15), ...; gaps [3,5), [9,11), ...
    constexpr int kDash[] = {0, 2, 5, 8, 11};
    constexpr int kGap[] = {3, 4, 9, 10, 15};
    for (int x : kDash)
        EXPECT_EQ(At(g, x, 2), kOpaqueBluePixel) << x;
    for (int x : kGap)
        EXPECT_EQ(At(g, x, 2), kClear) << x;
    // An empty pattern is solid again.
    g.SetLineDash(igDashArray{});
    g.StrokeLine({0, 2}, {30, 2});
    // Pixel 3 was in a gap before, so it shows that the second line is solid.
    EXPECT_EQ(At(g, 3, 2), kOpaqueBluePixel);
}

TEST(RasterGraphicsDrawing, PathClipAndGradientFill) {
    RasterGraphics g(20, 20);
    // A ring: the outer square less the inner one, by the even-odd rule.
    g.BeginPath();
    // With empty radii these are plain rectangles. A point in the inner one is inside both, an
    // even count, and so falls outside the clip.
    g.EmitRoundedRectPath({0, 0, 20, 20}, {}, {}, {}, {});
    g.EmitRoundedRectPath({5, 5, 10, 10}, {}, {}, {}, {});
    g.IntersectClipWithCurrentPath();
    igGradient gradient;
    gradient.AddColorStop({1, 0, 0, 1}, 0);
    gradient.AddColorStop({0, 0, 1, 1}, 1);
    g.SetLinearGradient(gradient, {0, 0}, {20, 0});
    g.FillLinearGradientRect({0, 0, 20, 20});

    EXPECT_EQ(At(g, 10, 10), kClear); // the hole
    // The first column's centre is at 0.5 of 20, which is 2.5 percent of the way to blue: about
    // 249 of red and 6 of blue. The last column mirrors it.
    const uint32_t left = At(g, 0, 10), right = At(g, 19, 10);
    EXPECT_GT((left >> 16) & 0xFF, 0xE0u);
    EXPECT_LT(left & 0xFF, 0x20u);
    EXPECT_LT((right >> 16) & 0xFF, 0x20u);
    EXPECT_GT(right & 0xFF, 0xE0u);
}

// A new picture's memory is cleared only when a drawing needs it cleared. Each
// drawing is made into a picture whose memory an earlier, opaque one left
// behind and into one cleared beforehand; the two must come out the same.
TEST(RasterGraphicsDrawing, PicturesOverUnclearedMemoryDrawAsOverClearedOnes) {
    // The whole-size cases depend on these numbers, and several shapes below are chosen to fall on
    // or just off the picture's edges.
    constexpr int kWidth = 24, kHeight = 16;
    using Drawing = std::function<void(RasterGraphics&)>;
    const auto rectangle = [](double x, double y, double w, double h) {
        // The numbers are captured by value because the returned drawing runs after this call has
        // ended.
        return [=](RasterGraphics& g) {
            g.BeginPath();
            g.MoveToPoint({x, y});
            g.AddLineToPoint({x + w, y});
            g.AddLineToPoint({x + w, y + h});
            g.AddLineToPoint({x, y + h});
            g.ClosePath();
        };
    };
    const auto picture = [](uint32_t pixel) {
        IImage::Ptr made = IImage::CreateWithSize(kWidth, kHeight);
        std::fill_n(made->GetBits(), kWidth * kHeight, pixel);
        return made;
    };
    // From green to a second stop of that alpha, across the picture.
    const auto gradient = [](RasterGraphics& g, float alpha, bool radial, Quarn::CoordRect rect) {
        igGradient colours;
        colours.AddColorStop({0, 1, 0, 1}, 0);
        colours.AddColorStop({0, 0, 1, alpha}, 1);
        if (radial) {
            g.SetRadialGradient(colours, {8, 8}, {16, 8});
            g.FillRadialGradientRect(rect);
        } else {
            g.SetLinearGradient(colours, {2, 0}, {kWidth - 2, 0});
            g.FillLinearGradientRect(rect);
        }
    };
    // The cases come in near pairs: a drawing that covers the picture completely and may do
    // without clearing, and one like it that leaves some pixel uncovered or blended and may not.
    const struct Case {
        const char* name;
        Drawing draw;
    } kCases[] = {
        {"nothing", [](RasterGraphics&) {}},
        {"opaque fill over all", [](RasterGraphics& g) { g.FillRect({0, 0, kWidth, kHeight}); }},
        {"opaque fill beyond all", [](RasterGraphics& g) { g.FillRect({-3, -3, kWidth + 6, kHeight + 6}); }},
        {"fill short of the right edge", [](RasterGraphics& g) { g.FillRect({0, 0, kWidth - 0.5, kHeight}); }},
        {"translucent fill over all",
         [](RasterGraphics& g) {
             // A translucent fill reaches each pixel but mixes with what is there, so covering the
             // picture is not enough.
             g.SetFillColor({1, 0, 0, 0.5});
             g.FillRect({0, 0, kWidth, kHeight});
         }},
        {"faded fill over all",
         [](RasterGraphics& g) {
             // The fill colour is opaque here; it is the graphics' own alpha that makes it blend.
             g.SetAlpha(0.5);
             g.FillRect({0, 0, kWidth, kHeight});
         }},
        {"fill over all through a smaller clip",
         [](RasterGraphics& g) {
             // The rectangle covers the picture, but the clip lets through only x and y from 2 to
             // 11, so the rest must come out clear.
             g.ClipToRect({2, 2, 10, 10});
             g.FillRect({0, 0, kWidth, kHeight});
         }},
        {"fill over all through a clip of all",
         [](RasterGraphics& g) {
             g.ClipToRect({0, 0, kWidth, kHeight});
             g.FillRect({0, 0, kWidth, kHeight});
         }},
        {"fill over all after a clip was restored",
         [](RasterGraphics& g) {
             // The small clip is gone again after the restore, so the fill does cover the picture.
             g.SaveState();
             g.ClipToRect({2, 2, 10, 10});
             g.RestoreState();
             g.FillRect({0, 0, kWidth, kHeight});
         }},
        {"fill turned a quarter",
         [](RasterGraphics& g) {
             // Turned about the centre at (12, 8), the 24x16 rectangle stands 16 wide and 24 high.
             // It covers x from 4 to 20, leaving four columns clear on either side although its
             // size equals the picture's.
             g.Translate(kWidth / 2.0, kHeight / 2.0);
             g.ConcatenateAffineTransform(Quarn::Coord3x3Matrix{0, 1, -1, 0, 0, 0});
             g.FillRect({-kWidth / 2.0, -kHeight / 2.0, kWidth, kHeight});
         }},
        {"rectangular path over all",
         [&](RasterGraphics& g) {
             rectangle(0, 0, kWidth, kHeight)(g);
             g.FillPathEvenOdd();
         }},
        {"rounded path over all",
         [](RasterGraphics& g) {
             // Every row between the corners is covered from edge to edge, and the four corners
             // are what needs clear memory under it.
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth, kHeight}, {4, 4}, {4, 4}, {4, 4}, {4, 4});
             g.FillPath();
         }},
        {"rounded path over all, even-odd, at twice the scale",
         [](RasterGraphics& g) {
             // In pixels this is the same 24x16 box with corners of 4, so a test made in user
             // units instead of pixels would go wrong.
             g.Scale(2, 2);
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth / 2.0, kHeight / 2.0}, {2, 2}, {2, 2}, {2, 2}, {2, 2});
             g.FillPathEvenOdd();
         }},
        {"rounded path from a fraction beyond the edges",
         [](RasterGraphics& g) {
             // The sides lie outside the picture, from -0.5 to 24.5 and from -0.25 to 16.25, but
             // the corners still cut into it: pixel corner (0, 0) is about 4.4 from the centre of
             // a 3.5 radius.
             g.BeginPath();
             g.EmitRoundedRectPath({-0.5, -0.25, kWidth + 1, kHeight + 0.5}, {3.5, 3.5}, {3.5, 3.5}, {3.5, 3.5},
                                   {3.5, 3.5});
             g.FillPathEvenOdd();
         }},
        {"rounded path short of the right edge",
         [](RasterGraphics& g) {
             // The right side falls at 23.5, so the last column is half covered from top to bottom
             // and mixes with what is below.
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth - 0.5, kHeight}, {4, 4}, {4, 4}, {4, 4}, {4, 4});
             g.FillPathEvenOdd();
         }},
        {"rounded path inside a margin, at a fraction",
         [](RasterGraphics& g) {
             // The box runs from 1.5 to 22.5 across and from 1.5 to 15.5 down, so it has a clear
             // margin with half-covered pixels next to it on each side.
             g.BeginPath();
             g.EmitRoundedRectPath({1.5, 1.5, kWidth - 3, kHeight - 2}, {3, 3}, {3, 3}, {3, 3}, {3, 3});
             g.FillPathEvenOdd();
         }},
        {"rounded path of corners half its height",
         [](RasterGraphics& g) {
             // Two corners of 8 use up the height of 16, so the curves meet halfway down and no
             // straight side is left.
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth, kHeight}, {8, 8}, {8, 8}, {8, 8}, {8, 8});
             g.FillPathEvenOdd();
         }},
        {"rounded path with square corners below",
         [](RasterGraphics& g) {
             // The corners are 5 wide but 3 high, and the bottom ones are square, so only the
             // first three rows have uncovered pixels.
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth, kHeight}, {5, 3}, {5, 3}, {0, 0}, {0, 0});
             g.FillPathEvenOdd();
         }},
        {"translucent rounded path over all",
         [](RasterGraphics& g) {
             // Here the inside blends too, so clearing just the corners would leave old colour in
             // the middle.
             g.SetFillColor({1, 0, 0, 0.5});
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth, kHeight}, {4, 4}, {4, 4}, {4, 4}, {4, 4});
             g.FillPathEvenOdd();
         }},
        {"rounded ring over all",
         [](RasterGraphics& g) {
             // Even-odd filling takes the inner box out of the outer one and leaves a band 1.5
             // wide. The middle rows touch both edges of the picture and are still empty between
             // them. The inner radius is 4 - 1.5.
             g.BeginPath();
             g.EmitRoundedRectPath({0, 0, kWidth, kHeight}, {4, 4}, {4, 4}, {4, 4}, {4, 4});
             g.EmitRoundedRectPath({1.5, 1.5, kWidth - 3, kHeight - 3}, {2.5, 2.5}, {2.5, 2.5}, {2.5, 2.5},
                                   {2.5, 2.5});
             g.FillPathEvenOdd();
         }},
        {"a side leaning across the middle rows",
         [](RasterGraphics& g) {
             // The right side runs from x = 24 at the top to 21 at the bottom, so the rows lose up
             // to three pixels at their right end.
             g.BeginPath();
             g.MoveToPoint({0, 0});
             g.AddLineToPoint({kWidth, 0});
             g.AddLineToPoint({kWidth - 3, kHeight});
             g.AddLineToPoint({0, kHeight});
             g.ClosePath();
             g.FillPathEvenOdd();
         }},
        {"paths left open whose drawn sides alone would span the rows",
         [](RasterGraphics& g) {
             // Filling closes each open part with a straight line back to its start. What gets
             // painted is a thin triangle at the left, while the single line at the right encloses
             // nothing, even though the drawn sides lie on both edges.
             g.BeginPath();
             g.MoveToPoint({0, 0});
             g.AddLineToPoint({0, kHeight});
             g.AddLineToPoint({2, kHeight});
             g.MoveToPoint({kWidth, 0});
             g.AddLineToPoint({kWidth, kHeight});
             g.FillPathEvenOdd();
         }},
        {"a notch reaching into the middle rows",
         [](RasterGraphics& g) {
             // The notch takes out columns 10 and 11 down to row 12, so the rows above it have a
             // hole although the outline touches both edges. Rows 12 to 15 are full.
             g.BeginPath();
             g.MoveToPoint({0, 0});
             g.AddLineToPoint({10, 0});
             g.AddLineToPoint({10, 12});
             g.AddLineToPoint({12, 12});
             g.AddLineToPoint({12, 0});
             g.AddLineToPoint({kWidth, 0});
             g.AddLineToPoint({kWidth, kHeight});
             g.AddLineToPoint({0, kHeight});
             g.ClosePath();
             g.FillPathEvenOdd();
         }},
        {"two rectangles over all",
         [&](RasterGraphics& g) {
             rectangle(0, 0, kWidth, kHeight)(g);
             rectangle(4, 4, 8, 8)(g);
             g.FillPathEvenOdd();
         }},
        {"a line to a corner and back",
         [](RasterGraphics& g) {
             // The path goes back along its own sides and encloses no area. Its corners span the
             // whole picture, yet the fill paints nothing.
             g.BeginPath();
             g.MoveToPoint({0, 0});
             g.AddLineToPoint({kWidth, 0});
             g.AddLineToPoint({kWidth, kHeight});
             g.AddLineToPoint({kWidth, 0});
             g.ClosePath();
             g.FillPath();
         }},
        {"a line", [](RasterGraphics& g) { g.StrokeLine({0, 3}, {kWidth, 3}); }},
        {"opaque picture over all",
         [&](RasterGraphics& g) { g.DrawImage(picture(0xFF00FF00).get(), {0, 0, kWidth, kHeight}); }},
        {"opaque picture over part",
         [&](RasterGraphics& g) { g.DrawImage(picture(0xFF00FF00).get(), {4, 0, kWidth, kHeight}); }},
        {"opaque picture at a fractional place",
         [&](RasterGraphics& g) { g.DrawImage(picture(0xFF00FF00).get(), {0.5, 0, kWidth, kHeight}); }},
        {"opaque picture over all through a smaller clip",
         [&](RasterGraphics& g) {
             // As with the fill above, an opaque picture of full size does not cover what the clip
             // keeps out.
             g.ClipToRect({2, 2, 10, 10});
             g.DrawImage(picture(0xFF00FF00).get(), {0, 0, kWidth, kHeight});
         }},
        {"translucent picture over all",
         [&](RasterGraphics& g) { g.DrawImage(picture(0x80008000).get(), {0, 0, kWidth, kHeight}); }},
        {"opaque gradient over all", [&](RasterGraphics& g) { gradient(g, 1, false, {0, 0, kWidth, kHeight}); }},
        {"opaque gradient over part", [&](RasterGraphics& g) { gradient(g, 1, false, {0, 0, kWidth, 10}); }},
        {"gradient with a translucent stop over all",
         [&](RasterGraphics& g) { gradient(g, 0.5, false, {0, 0, kWidth, kHeight}); }},
        {"opaque radial gradient over all", [&](RasterGraphics& g) { gradient(g, 1, true, {0, 0, kWidth, kHeight}); }},
        {"opaque gradient over all, faded",
         [&](RasterGraphics& g) {
             // Both stops are opaque, but the graphics' alpha makes the gradient blend.
             g.SetAlpha(0.5);
             gradient(g, 1, false, {0, 0, kWidth, kHeight});
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Makes one picture from start to end and returns its pixels. The flag is the sole
        // difference between the two runs compared below.
        const auto draw = [&](bool clearFirst) {
            {
                // Leaves its opaque pixels in memory the allocator hands out again.
                IImage::Ptr earlier = IImage::CreateWithSize(kWidth, kHeight);
                // The inner block frees this picture before the next one of the same size is
                // created, so that the allocator can hand out the same memory. Its blue differs
                // from the red fill, which makes leftovers visible.
                std::fill_n(earlier->GetBits(), kWidth * kHeight, kOpaqueBluePixel);
            }
            IImage::Ptr image = IImage::CreateWithSize(kWidth, kHeight);
            // Writing a clear pixel before the graphics exists is what sets the reference run
            // apart; its value is the one a new image has there anyway.
            if (clearFirst) image->SetPixel(0, 0, kClear);
            {
                // The graphics is destroyed at the end of this block, before the pixels are read
                // below.
                RasterGraphics g(image.get());
                g.SetFillColor({1, 0, 0, 1});
                g.SetStrokeColor({0, 0, 1, 1});
                c.draw(g);
            }
            return std::vector<uint32_t>(image->GetBits(), image->GetBits() + kWidth * kHeight);
        };
        EXPECT_EQ(draw(false), draw(true));
    }
}

} // namespace

// A field's picture takes the window's pixels under it only where they are
// exactly what drawing them again would give: whole pixels of its own size,
// all opaque; anything else leaves the picture untouched.
TEST(RasterGraphicsDrawing, PixelsUnderARectangleAreCopiedOnlyWhenWholeAndOpaque) {
    struct Case {
        const char* name;
        Quarn::CoordPoint shift;
        Quarn::CoordRect rect;
        int width, height;
        bool translucentUnder;
        bool copied;
    };
    // Only the first case meets each condition, and the others break one at a time. The fourth
    // runs from x = 18 to 22 in a target 20 wide, and in the fifth the translucent pixel (4, 2)
    // lies inside the rectangle.
    const Case kCases[] = {
        {"whole pixels, opaque", {2, 1}, {3, 1, 4, 2}, 4, 2, false, true},
        {"a fraction of a pixel off", {0.5, 0}, {3, 1, 4, 2}, 4, 2, false, false},
        {"another size", {0, 0}, {3, 1, 4, 2}, 5, 2, false, false},
        {"beyond the target", {0, 0}, {18, 1, 4, 2}, 4, 2, false, false},
        {"one pixel translucent", {0, 0}, {3, 1, 4, 2}, 4, 2, true, false},
    };
    for (const Case& c : kCases) {
        RasterGraphics g(20, 6);
        g.SetFillColor({0, 0, 1, 1});
        g.FillRect({0, 0, 20, 6});
        g.SetFillColor({1, 0, 0, 1});
        // Two red pixels at (5, 2) and (6, 2) break up the blue, so in the copied case a copy from
        // a shifted place would differ.
        g.FillRect({5, 2, 2, 1});
        if (c.translucentUnder) g.GetImage()->SetPixel(4, 2, 0x80000080);
        // The shift comes after the fills, so it moves the rectangle asked for but not the pixels.
        // In the first case {3, 1} lands at (5, 2), which is where the comparison below starts.
        g.Translate(c.shift.x, c.shift.y);
        IImage::Ptr into = IImage::CreateWithSize(c.width, c.height);
        EXPECT_EQ(g.CopyOpaquePixelsUnder(c.rect, *into), c.copied) << c.name;
        if (!c.copied) {
            // A refusal must happen before anything is stored, so the picture may not even count
            // as written.
            EXPECT_FALSE(into->IsWritten()) << c.name;
            continue;
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(into->GetPixel(x, y), At(g, x + 5, y + 2)) << c.name << " at " << x << "," << y;
    }
}

namespace {

// The pixels of a rounded box drawn into a new picture through the graphics,
// over memory an earlier opaque picture left behind.
std::vector<uint32_t> RoundedBoxOverOldPixels(int width, int height, double scale, Quarn::CoordRect box,
                                              double radius) {
    {
        // Freed at the end of the block, like the earlier picture above, so that the next image
        // may get its opaque black pixels as memory.
        IImage::Ptr earlier = IImage::CreateWithSize(width, height);
        std::fill_n(earlier->GetBits(), width * height, 0xFF000000u);
    }
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    {
        // The scale goes to the graphics, while width and height are already in pixels; the box
        // and its radius stay in user units.
        RasterGraphics g(image.get(), scale);
        g.SetFillColor({1, 1, 1, 1});
        g.BeginPath();
        g.EmitRoundedRectPath(box, {radius, radius}, {radius, radius}, {radius, radius}, {radius, radius});
        g.FillPath();
    }
    return std::vector<uint32_t>(image->GetBits(), image->GetBits() + size_t(width) * height);
}

// The same box drawn by cairo alone over memory cleared beforehand.
std::vector<uint32_t> RoundedBoxOverClearedMemory(int width, int height, double scale, Quarn::CoordRect box,
                                                  double radius) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0u);
    // Cairo draws straight into the vector, so the vector must not be resized while the surface
    // lives. Rows are width * 4 bytes apart with no padding, matching the layout of the image it
    // is compared with.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, scale, scale);
    cairo_set_source_rgba(cairo, 1, 1, 1, 1);
    const double l = box.x, t = box.y, r = box.Right(), b = box.Bottom();
    // The control-point distance at which a cubic curve comes closest to a quarter circle.
    const double k = 0.5522847498;
    const double rr = radius;
    // The outline starts after the top-left corner and runs along the top, right, bottom and left
    // sides, with one curve for each corner. The control points lie radius * (1 - k) from the
    // corner: about 1.79 for a radius of 4.
    cairo_move_to(cairo, l + rr, t);
    cairo_line_to(cairo, r - rr, t);
    cairo_curve_to(cairo, r - rr * (1 - k), t, r, t + rr * (1 - k), r, t + rr);
    cairo_line_to(cairo, r, b - rr);
    cairo_curve_to(cairo, r, b - rr * (1 - k), r - rr * (1 - k), b, r - rr, b);
    cairo_line_to(cairo, l + rr, b);
    cairo_curve_to(cairo, l + rr * (1 - k), b, l, b - rr * (1 - k), l, b - rr);
    cairo_line_to(cairo, l, t + rr);
    cairo_curve_to(cairo, l, t + rr * (1 - k), l + rr * (1 - k), t, l + rr, t);
    cairo_close_path(cairo);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    // Finishing completes the drawing and ends the surface's use of the borrowed memory before the
    // vector is returned.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return pixels;
}

} // namespace

// Runs 7 scales, 5 radii and 4 boxes, 140 drawings in all, and wants the same bits as cairo gives
// over zeroed memory. An edge pixel that is off by one level fails.
TEST(RasterGraphicsDrawing, RoundedBoxesAtEveryZoomDrawAsOverClearedMemory) {
    const double kScales[] = {1, 1.25, 1.5, 2, 3, 4, 1.0 / 3};
    // A new radius should stay within half of the lowest box, 18 / 2 = 9, because the reference
    // outline does not shrink corners that are too large.
    const double kRadii[] = {1, 2.5, 3, 4, 7};
    // The boxes lie flush with the picture, one unit inside it, and at two fractional offsets, so
    // their sides fall both on and between pixel edges.
    const Quarn::CoordRect kBoxes[] = {{0, 0, 30, 20}, {1, 1, 28, 18}, {0.5, 0.25, 29, 19.5}, {1.3, 0.7, 27.1, 18.6}};
    for (const double scale : kScales)
        for (const double radius : kRadii)
            for (const Quarn::CoordRect& box : kBoxes) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << " radius " << radius << " box " << box.x
                                                << "," << box.y << " " << box.width << "x" << box.height);
                // Rounding up keeps the whole 30x20 area inside the picture: at 1.25 it is 38x25
                // and at a third 10x7, where the last column or row is covered in part at most.
                const int width = int(std::ceil(30 * scale)), height = int(std::ceil(20 * scale));
                EXPECT_EQ(RoundedBoxOverOldPixels(width, height, scale, box, radius),
                          RoundedBoxOverClearedMemory(width, height, scale, box, radius));
            }
}
