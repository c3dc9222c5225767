// The swatches the colour picker shows, by index.
#include "constants/ColourPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ColourPalette, SwatchesByIndexAsStyleColoursAndColorRefs) {
    struct Case {
        int32_t index;
        int red, green, blue;
        float alpha;
        uint32_t colorRef;
    };
    const Case cases[] = {
        {0, 255, 255, 255, 0, 0xFF000000}, // transparent white: no colour as a COLORREF
        {1, 255, 255, 255, 1, 0xFFFFFF},
        {11, 0, 0, 0, 1, 0x000000},
        {12, 0, 41, 57, 1, 0x392900},      // row 1 starts with the darkest hue
        {69, 255, 255, 51, 1, 0x33FFFF},   // row 5, column 9
        {119, 217, 234, 202, 1, 0xCAEAD9}, // the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Quarn::OVStyle::Color colour = SwatchColor(c.index);
        EXPECT_EQ(std::lround(colour.red * 255), c.red);
        EXPECT_EQ(std::lround(colour.green * 255), c.green);
        EXPECT_EQ(std::lround(colour.blue * 255), c.blue);
        EXPECT_EQ(colour.alpha, c.alpha);
        EXPECT_EQ(SwatchColorRef(c.index), c.colorRef);
    }
    EXPECT_TRUE(SwatchColor(-1).IsNoColor());
    EXPECT_TRUE(SwatchColor(kSwatchCount).IsNoColor());
    EXPECT_EQ(SwatchIndexOfColorRef(0x33FFFF), 69);
    EXPECT_EQ(SwatchIndexOfColorRef(0xFFFFFF), 1); // the opaque white, not the transparent one
    EXPECT_EQ(SwatchIndexOfColorRef(0x123456), -1);
}

} // namespace
