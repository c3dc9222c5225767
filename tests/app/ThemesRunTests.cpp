// The status bars' themed buttons as a user meets them, mode by mode, and the
// status toolbar's names under the sample's custom menu set: read from the
// run's pictures.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <cstdlib>

namespace {

class ThemesRun : public SampleRunFixture {};

struct Rgb {
    int r, g, b;
};

Rgb At(const IImage& image, int x, int y) {
    const uint32_t p = image.GetPixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// Pixels in the rectangle passing the test.
template <typename Test> int Count(const IImage& image, int left, int top, int right, int bottom, Test test) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += test(At(image, x, y)) ? 1 : 0;
    return count;
}

bool White(Rgb c) {
    return c.r > 230 && c.g > 230 && c.b > 230;
}

// samples/runs/themes.txt
TEST_F(ThemesRun, TheBarsButtonsFollowTheModeAndACustomSetsTitlesNameThem) {
    ASSERT_EQ(Play("themes.txt"), 0);
    const IImage::Ptr browse = Picture("themes-1-browse.png"), find = Picture("themes-2-find.png"),
                      layout = Picture("themes-3-layout.png"), custom = Picture("themes-4-custom.png"),
                      standard = Picture("themes-5-standard.png"), pressed = Picture("themes-6-pressed.png"),
                      preview = Picture("themes-7-preview.png");
    ASSERT_TRUE(browse && find && layout && custom && standard && pressed && preview);
    // The layout bar's face, beside its buttons: light in browse mode,
    // blue-grey in find mode, dark in layout mode.
    constexpr int kBarX = 800, kBarY = 42;
    const Rgb light = At(*browse, kBarX, kBarY), blue = At(*find, kBarX, kBarY), dark = At(*layout, kBarX, kBarY);
    EXPECT_GT(light.r, 200);
    EXPECT_EQ(light.r, light.b);
    EXPECT_GT(blue.b, blue.r + 15);
    EXPECT_LT(dark.r + dark.g + dark.b, 300);
    // Exit Layout's caption is white on its dark face.
    EXPECT_GT(Count(*layout, 1340, 34, 1410, 50, White), 40);
    EXPECT_LT(Count(*browse, 1340, 34, 1410, 50, White), 10);
    // Preview under the pointer is lit warm; without it, grey as the other buttons.
    const Rgb hot = At(*browse, 420, 42), cold = At(*standard, 420, 42);
    EXPECT_GT(hot.r - hot.b, 20);
    EXPECT_LT(std::abs(cold.r - cold.b), 5);
    // Held down it is sunk in, darker than it stood; let go, the preview's bar is light again.
    EXPECT_LT(At(*pressed, 420, 42).r, cold.r - 15);
    EXPECT_EQ(At(*preview, kBarX, kBarY).r, light.r);
    // The view styles show their images: the form's, pressed, and the list's.
    EXPECT_GT(Count(*browse, 264, 34, 304, 50, [](Rgb c) { return c.r + c.g + c.b < 250; }), 20);

    // Under Contacts Menus, Show All is named "All Contacts", and its tip says
    // so; the standard menus give it its own name and no tip is up.
    const auto tip = [](Rgb c) { return c.r == 255 && c.g == 255 && c.b > 215 && c.b < 235; };
    EXPECT_GT(Count(*custom, 620, 34, 760, 52, tip), 200);
    EXPECT_EQ(Count(*standard, 620, 34, 760, 52, tip), 0);
    // The toolbar's button under the pointer is lit warm too, its neighbour not.
    const Rgb lit = At(*custom, 716, 20), plain = At(*custom, 600, 20);
    EXPECT_GT(lit.r - lit.b, 30);
    EXPECT_LT(std::abs(plain.r - plain.b), 5);
    // The longer name reaches past where Show All's button ends.
    const auto ink = [](Rgb c) { return c.r + c.g + c.b < 200; };
    EXPECT_GT(Count(*custom, 692, 6, 706, 24, ink), 5);
    EXPECT_EQ(Count(*standard, 692, 6, 706, 24, ink), 0);
}

} // namespace
