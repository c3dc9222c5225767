/*
 * Checks a diagonal in-place scroll within a padded bitmap.
 */
#include "viewkit/ITopLevelViewBackEnd.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(ScrollARGBBitmap, MovesPixelsInsideTheRectangleOnly) {
    // 4 by 3 pixels numbered by position; rows padded to 5 pixels.
    uint32_t bits[15];
    std::iota(std::begin(bits), std::end(bits), 0u);
    ScrollARGBBitmap(bits, 4, 3, 20, 0, 0, 3, 3, 1, 1);
    // Value 6 reaches index 12 although 0 overwrites index 6; vacated pixels keep their values.
    const uint32_t expected[15] = {0, 1, 2, 3, 4, 5, 0, 1, 8, 9, 10, 5, 6, 13, 14};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bits[i], expected[i]) << i;
}
