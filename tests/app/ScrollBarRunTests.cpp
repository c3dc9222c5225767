// The window's scroll bars and its zoomed form as a user sees them, played
// from samples/runs/scroll-zoom.txt: the thumb of the vertical scroll bar
// moves down as the Contact List scrolls by wheel and by drag, and up again
// as the thumb is pulled back; no band of the window is left undrawn, the
// toggle area beside the horizontal bar included; and the
// form zoomed to 200 and 300 % keeps its fields' corners free of dark pixels.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The classic bars' thickness, and the list's window (600 by 400).
constexpr int kBar = 17, kListWidth = 600, kListHeight = 400;

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

bool IsDark(uint32_t pixel) {
    return Channel(pixel, 16) < 0x70 && Channel(pixel, 8) < 0x70 && Channel(pixel, 0) < 0x70;
}

// The fields' border, #8AA4C8.
bool IsFieldBorder(uint32_t pixel) {
    const auto near = [](uint32_t value, uint32_t wanted) { return value + 12 > wanted && value < wanted + 12; };
    return near(Channel(pixel, 16), 0x8A) && near(Channel(pixel, 8), 0xA4) && near(Channel(pixel, 0), 0xC8);
}

class ScrollBarRuns : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::string path = std::string(scripts ? scripts : "samples/runs") + "/scroll-zoom.txt";
        ASSERT_FALSE(FileBytes(path).empty()) << "no run script " << path;
        ASSERT_EQ(RunWithScript(path), 0);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        IImage::Ptr image = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
        EXPECT_TRUE(image) << name;
        return image;
    }

    std::filesystem::path mWorking;
};

/// The first row of the vertical bar's thumb: the white face below the top
/// arrow, between the grey page areas and its black edges; -1 without one.
int ThumbTop(const IImage& picture) {
    const int x = picture.GetWidth() - kBar / 2;
    const int trackEnd = picture.GetHeight() - 2 * kBar;
    for (int y = kBar + 1; y + 2 < trackEnd; ++y)
        if (picture.GetPixel(x, y) == kWhite && picture.GetPixel(x, y + 1) == kWhite &&
            picture.GetPixel(x, y + 2) == kWhite)
            return y;
    return -1;
}

TEST_F(ScrollBarRuns, TheThumbFollowsTheListAndNoBandOfTheWindowIsLeftWhite) {
    const IImage::Ptr list = Picture("scroll-zoom-list.png"), wheel = Picture("scroll-zoom-wheel.png"),
                      drag = Picture("scroll-zoom-drag.png"), pulled = Picture("scroll-zoom-pulled.png");
    ASSERT_TRUE(list && wheel && drag && pulled);
    ASSERT_EQ(list->GetWidth(), kListWidth);
    ASSERT_EQ(list->GetHeight(), kListHeight);

    // At the list's start the thumb sits right under the top arrow; each
    // scroll down takes it further down, pulling it up brings it back up.
    const int atStart = ThumbTop(*list), wheeled = ThumbTop(*wheel), dragged = ThumbTop(*drag),
              pulledBack = ThumbTop(*pulled);
    EXPECT_GE(atStart, kBar);
    EXPECT_LE(atStart, kBar + 3);
    EXPECT_GT(wheeled, atStart + 20);
    EXPECT_GT(dragged, wheeled + 50);
    EXPECT_LT(pulledBack, dragged - 80);
    EXPECT_GT(pulledBack, wheeled);
    // Above a thumb that left the start lies the grey page area.
    const uint32_t above = wheel->GetPixel(kListWidth - kBar / 2, kBar + 4);
    EXPECT_NE(above, kWhite);
    EXPECT_FALSE(IsDark(above));

    for (const IImage* picture : {list.get(), wheel.get(), drag.get(), pulled.get()}) {
        const int width = picture->GetWidth(), height = picture->GetHeight();
        // Every column and every row of the window has something drawn in it:
        // the right and bottom strips hold the bars, and nothing lies between
        // the list and the horizontal bar.
        for (int x = 0; x < width; ++x) {
            bool drawn = false;
            for (int y = 0; y < height && !drawn; ++y)
                drawn = picture->GetPixel(x, y) != kWhite;
            EXPECT_TRUE(drawn) << "column " << x;
        }
        for (int y = 0; y < height; ++y) {
            bool drawn = false;
            for (int x = 0; x < width && !drawn; ++x)
                drawn = picture->GetPixel(x, y) != kWhite;
            EXPECT_TRUE(drawn) << "row " << y;
        }
        // The rows just above the horizontal bar are the list's footer, not a gap.
        for (int y = height - 2 * kBar; y < height - kBar; ++y)
            EXPECT_NE(picture->GetPixel(width / 2, y), kWhite) << "row " << y;
        // The toggle area left of the horizontal bar is painted: a grey line
        // along its top and its buttons' images and labels below it.
        constexpr int kToggleWidth = 170;
        for (int x = 0; x < kToggleWidth; ++x) {
            const uint32_t edge = picture->GetPixel(x, height - kBar);
            EXPECT_TRUE(Channel(edge, 16) == 0xB9 && Channel(edge, 8) == 0xB9 && Channel(edge, 0) == 0xB9) << "x " << x;
        }
        int toggleDrawn = 0;
        for (int y = height - kBar + 1; y < height; ++y)
            for (int x = 0; x < kToggleWidth; ++x)
                toggleDrawn += picture->GetPixel(x, y) != kWhite ? 1 : 0;
        EXPECT_GT(toggleDrawn, 200);
        // The square where the two bars meet is painted too.
        int painted = 0;
        for (int y = height - kBar + 1; y < height; ++y)
            for (int x = width - kBar + 1; x < width; ++x)
                painted += picture->GetPixel(x, y) != kWhite ? 1 : 0;
        EXPECT_EQ(painted, (kBar - 1) * (kBar - 1));
    }
}

// The form's first five fields (First Name to Phone), 20 units high, 30 apart
// from y = 80, starting at x = 140; their corners are rounded by 4 units.
TEST_F(ScrollBarRuns, ZoomedFieldsKeepTheirCornersFreeOfDarkPixels) {
    for (const auto& [name, zoom] : {std::pair{"scroll-zoom-200.png", 2}, {"scroll-zoom-300.png", 3}}) {
        SCOPED_TRACE(name);
        const IImage::Ptr picture = Picture(name);
        ASSERT_TRUE(picture);
        const int corner = 4 * zoom + 2;
        for (int field = 0; field < 5; ++field) {
            SCOPED_TRACE(field);
            const int left = 140 * zoom, top = (80 + 30 * field) * zoom, bottom = top + 20 * zoom;
            // The field stretches with the window: its right border is the
            // first border pixel right of its text, along its middle row.
            int right = -1;
            for (int x = left + 2 * zoom; x < picture->GetWidth() - kBar && right < 0; ++x)
                if (IsFieldBorder(picture->GetPixel(x, (top + bottom) / 2))) right = x + zoom;
            ASSERT_GT(right, left + 100 * zoom);
            int dark = 0, border = 0;
            for (int y = top - 2; y < bottom + 2; ++y) {
                if (y > top + corner && y < bottom - corner) continue;
                for (int x = right - corner; x < right + 2; ++x) {
                    dark += IsDark(picture->GetPixel(x, y)) ? 1 : 0;
                    border += IsFieldBorder(picture->GetPixel(x, y)) ? 1 : 0;
                }
            }
            EXPECT_EQ(dark, 0);
            EXPECT_GT(border, 2 * corner) << "the corners hold the field's border";
            // The very corner lies outside the rounded border, in the form's colour.
            EXPECT_FALSE(IsFieldBorder(picture->GetPixel(right - 1, top)));
            EXPECT_FALSE(IsFieldBorder(picture->GetPixel(right - 1, bottom - 1)));
        }
    }
}

} // namespace
