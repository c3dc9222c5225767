// Edit > Preferences as a user goes through it: samples/runs/preferences.txt
// changes the user name and one General option and confirms, then opens the
// sheet again for its picture; preferences-kept.txt, the next start, shows
// them kept. The store's text and the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"
#include "win/RegistryStore.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The face of a dialog.
bool IsDialogFace(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return channel(16) >= 232 && channel(16) <= 236 && channel(8) >= 232 && channel(8) <= 236 &&
           channel(0) >= 235 && channel(0) <= 239;
}
// A check box's box is 12 pixels square with a grey border; checked, a dark
// mark stands inside it.
bool IsBoxBorder(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - 158) <= 3 && std::abs(channel(8) - 158) <= 3 && std::abs(channel(0) - 166) <= 3;
}
int CheckedBoxes(const IImage& image) {
    int checked = 0;
    for (int y = 0; y + 11 < image.GetHeight(); ++y)
        for (int x = 0; x + 11 < image.GetWidth(); ++x) {
            if (!IsBoxBorder(image.GetPixel(x, y)) || !IsBoxBorder(image.GetPixel(x + 11, y)) ||
                !IsBoxBorder(image.GetPixel(x, y + 11)) || !IsBoxBorder(image.GetPixel(x + 11, y + 11)) ||
                IsBoxBorder(image.GetPixel(x + 12, y + 11)) || IsBoxBorder(image.GetPixel(x + 11, y + 12)))
                continue;
            int dark = 0;
            for (int v = y + 1; v < y + 11; ++v)
                for (int u = x + 1; u < x + 11; ++u)
                    dark += (image.GetPixel(u, v) & 0xFF) < 100 ? 1 : 0;
            checked += dark >= 6 ? 1 : 0;
        }
    return checked;
}
int Count(const IImage& image, bool (*test)(uint32_t)) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += test(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

// The tab of a page behind the one in front.
bool IsTabBehind(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - 220) <= 2 && std::abs(channel(8) - 220) <= 2 && std::abs(channel(0) - 225) <= 2;
}
// A sheet's title strip.
bool IsTitleStrip(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - 215) <= 2 && std::abs(channel(8) - 220) <= 2 && std::abs(channel(0) - 230) <= 2;
}
// The tabs behind the front page, in the strip of tabs under the sheet's
// title: runs of their colour at least a tab's padding long along the tabs'
// top row, which no caption crosses.
int TabsBehind(const IImage& image) {
    constexpr int kLeastTab = 20, kTitleHeight = 24, kTabHeight = 26;
    // The strip is the first long run of its colour.
    constexpr int kLeastStrip = 100;
    int top = -1, left = 0, right = 0;
    for (int y = 0; y < image.GetHeight() && top < 0; ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (!IsTitleStrip(image.GetPixel(x, y))) continue;
            int end = x;
            while (end < image.GetWidth() && IsTitleStrip(image.GetPixel(end, y)))
                ++end;
            if (end - x >= kLeastStrip) {
                top = y, left = x, right = end;
                break;
            }
            x = end;
        }
    if (top < 0) return 0;
    for (int y = top + kTitleHeight; y < std::min(top + kTitleHeight + kTabHeight, image.GetHeight()); ++y) {
        int runs = 0;
        int run = 0;
        for (int x = left; x <= right; ++x) {
            if (x < right && IsTabBehind(image.GetPixel(x, y))) {
                ++run;
                continue;
            }
            runs += run >= kLeastTab ? 1 : 0;
            run = 0;
        }
        // The tabs' top row, above their captions.
        if (runs > 0) return runs;
    }
    return 0;
}

class PreferencesRun : public SampleRunFixture {};

TEST_F(PreferencesRun, TheUserNameAndAGeneralOptionAreStoredShownAndKeptByTheNextStart) {
    ASSERT_EQ(Play("preferences.txt"), 0);
    const std::string store = FileBytes(Win::RegistryStore::Get().GetFilePath());
    EXPECT_NE(store.find("value \"User Name\" sz \"Ada Lovelace\""), std::string::npos) << store;
    EXPECT_NE(store.find("value \"Window Operations\" sz \"1\""), std::string::npos) << store;
    // Only what changed is written: the drag option, left as it was, is not.
    EXPECT_EQ(store.find("\"Drag Text\""), std::string::npos) << store;

    for (const char* picture : {"preferences.png", "preferences-kept.png"}) {
        SCOPED_TRACE(picture);
        if (std::string(picture) == "preferences-kept.png") {
            ASSERT_EQ(Play("preferences-kept.txt"), 0);
        }
        const IImage::Ptr image = Picture(picture);
        ASSERT_TRUE(image);
        // The sheet lies over the window: a large area of its face, and the
        // two check boxes that stand checked (dragging text, as by default,
        // and the option the first run turned on).
        EXPECT_GT(Count(*image, IsDialogFace), 40000);
        EXPECT_EQ(CheckedBoxes(*image), 2);
        // General in front; Memory and Plug-ins, not opened yet, have their tabs.
        EXPECT_EQ(TabsBehind(*image), 2);
    }
}

// Pixels where two pictures of one window differ: where its text was drawn otherwise.
int Differing(const IImage& a, const IImage& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return -1;
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
    return differing;
}
// A pixel whose channels stand well apart where the other picture's pixel is
// grey: a subpixel edge of a letter, coloured where a grey edge was.
int ColouredWhereGrey(const IImage& coloured, const IImage& grey) {
    const auto spread = [](uint32_t pixel) {
        const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b});
    };
    int count = 0;
    for (int y = 0; y < grey.GetHeight(); ++y)
        for (int x = 0; x < grey.GetWidth(); ++x)
            count += spread(grey.GetPixel(x, y)) <= 8 && spread(coloured.GetPixel(x, y)) > 40 ? 1 : 0;
    return count;
}

// preferences-effect.txt chooses Sharp and then Smoothed text drawing on the
// General page: the window's text is drawn anew at once under each (its
// pictures differ from the standard one where the letters are; smoothed edges
// are coloured), the name and the choice are stored, and the next start
// (preferences-effect-kept.txt) draws the text smoothed as the run left it.
TEST_F(PreferencesRun, TextDrawingChosenRedrawsTheWindowsTextAndIsKeptByTheNextStart) {
    ASSERT_EQ(Play("preferences-effect.txt"), 0);
    const std::string store = FileBytes(Win::RegistryStore::Get().GetFilePath());
    EXPECT_NE(store.find("value \"User Name\" sz \"Ada Lovelace\""), std::string::npos) << store;
    EXPECT_NE(store.find("value \"Text Rendering\" dword 1"), std::string::npos) << store;
    const IImage::Ptr standard = Picture("text-standard.png");
    const IImage::Ptr sharp = Picture("text-sharp.png");
    const IImage::Ptr smoothed = Picture("text-smoothed.png");
    ASSERT_TRUE(standard && sharp && smoothed);
    EXPECT_GT(Differing(*standard, *sharp), 300);
    // Sharp letters keep grey edges: hardly a pixel turns coloured.
    EXPECT_LT(ColouredWhereGrey(*sharp, *standard), 20);
    EXPECT_GT(ColouredWhereGrey(*smoothed, *standard), 300);

    ASSERT_EQ(Play("preferences-effect-kept.txt"), 0);
    const IImage::Ptr kept = Picture("text-smoothed-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Differing(*kept, *smoothed), 0);
}

} // namespace
