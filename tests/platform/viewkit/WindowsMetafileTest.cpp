// The Windows metafile the recorder hands to other programs, read back by
// libwmf: what was drawn lands where it was drawn, in its colours.
#include "main/WindowsMetafileReader.h"
#include "viewkit/WindowsMetafileWriter.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

uint32_t RGB(const IImage& picture, int x, int y) {
    // Alpha is masked off, so a pixel compares directly with a 0xRRGGBB value.
    return picture.GetPixel(x, y) & 0xFFFFFF;
}

// Compares each colour channel by itself; a difference equal to the tolerance still passes.
bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST(WindowsMetafile, ShapesTransformsGradientsAndPathsLandWhereTheyWereDrawn) {
    XWinMetafileRecorder recorder(200, 100);
    recorder.SetFillColor(igColor::kWhite);
    recorder.FillRect({0, 0, 200, 100});
    recorder.SetFillColor({1, 0, 0, 1});
    recorder.FillRect({10, 10, 60, 40});
    // Moved and doubled: 10..30 becomes 120..160.
    recorder.SaveState();
    // The order matters: x becomes 100 + 2x, so 10 lands at 120. Scaling first would put it at
    // 220, off the page.
    recorder.Translate(100, 0);
    recorder.Scale(2, 2);
    recorder.SetFillColor({0, 0, 1, 1});
    recorder.FillRect({10, 10, 20, 20});
    recorder.RestoreState();
    // A half-transparent fill lies over white.
    recorder.SetFillColor({0, 0, 0, 0.5f});
    // Half black over white leaves about 128 in each channel, the 0x808080 expected below.
    recorder.FillRect({75, 10, 10, 10});
    // Green on the left to black on the right.
    igGradient gradient;
    gradient.AddColorStop({0, 1, 0, 1}, 0);
    gradient.AddColorStop({0, 0, 0, 1}, 1);
    // The gradient spans the full width, so at x 100 green has fallen to half, about 0x80.
    recorder.SetLinearGradient(gradient, {0, 0}, {200, 0});
    recorder.FillLinearGradientRect({0, 70, 200, 30});
    // A path with a curve, filled.
    recorder.SetFillColor({1, 0.6f, 0, 1});
    recorder.BeginPath();
    recorder.MoveToPoint({170, 10});
    recorder.AddLineToPoint({190, 10});
    recorder.AddCurveToPoint({195, 30}, {195, 40}, {190, 50});
    recorder.AddLineToPoint({170, 50});
    recorder.ClosePath();
    recorder.FillPath();

    const std::vector<uint8_t> wmf = recorder.GetWindowsMetafile();
    // Stops the test here if the data is too short for the bytes read next.
    ASSERT_GT(wmf.size(), 40u);
    // A placeable metafile opens with a four-byte key, low byte first; these are its first and
    // last bytes.
    EXPECT_EQ(wmf[0], 0xD7);
    EXPECT_EQ(wmf[3], 0x9A) << "a placeable metafile";
    const IImage::Ptr picture = RenderWindowsMetafile(wmf, 200, 100);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->GetWidth(), 200);
    ASSERT_EQ(picture->GetHeight(), 100);
    const struct {
        const char* what;
        int x, y;
        uint32_t rgb;
    } spots[] = {
        {"the red rectangle", 40, 30, 0xFF0000},
        {"the moved and doubled blue one", 140, 40, 0x0000FF},
        {"white between them", 92, 40, 0xFFFFFF},
        {"the half-transparent square, grey", 80, 15, 0x808080},
        {"the gradient's left end", 3, 85, 0x00FF00},
        {"the gradient's middle", 100, 85, 0x008000},
        {"the gradient's right end", 197, 85, 0x000000},
        {"the path's inside", 180, 30, 0xFF9900},
    };
    // The tolerance covers spots just off the ends: at x 3 green has already lost about 4 of 255.
    for (const auto& s : spots)
        EXPECT_TRUE(Near(RGB(*picture, s.x, s.y), s.rgb, 12)) << s.what << ": " << std::hex << RGB(*picture, s.x, s.y);
}

TEST(WindowsMetafile, APageBeyondTheFormatsNumbersIsWrittenInCoarserUnits) {
    // Metafile coordinates are signed 16-bit numbers. At 10 steps to the unit, a width of 200
    // needs only 2000, but 30000 would need 300000, so the resolution must drop below about 1.09.
    // The last page has a width far too large and a height that is not a number, and must still
    // get a usable resolution.
    const WindowsMetafileWriter small(200, 100), large(30000, 10), huge(1e9, std::nan(""));
    EXPECT_EQ(small.GetResolution(), 10);
    EXPECT_LT(large.GetResolution() * 30000, 32768);
    EXPECT_GT(huge.GetResolution(), 0);
    EXPECT_LT(huge.GetResolution() * 32000, 32768) << "cut to the largest page";
}

} // namespace
