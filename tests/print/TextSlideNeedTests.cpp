// What a sliding text leaves of its frame, for each way an object slides,
// is aligned and is turned.
#include "print/PartMeasurer.h"

#include "ovengine/SlideMgr.h"

#include <gtest/gtest.h>

namespace {

using Quarn::SlideMgr;

// Kept sizes are reported differently in the two directions: a height that is kept comes back as
// the frame's full 60, a width that is kept as 0. A caller must not read a width of 0 as a text
// that needs no room.
TEST(TextSlideNeed, ATextGivesUpWhatItsSlidingAlignmentAndTurnLetIt) {
    constexpr uint32_t kUp = SlideMgr::kSlideUp, kLeft = SlideMgr::kSlideLeft;
    const struct {
        const char* what;
        uint32_t options;
        // In tenths of a degree: 900 and 2700 are quarter turns, 1800 is a half turn.
        int32_t rotation;
        bool leftAligned;
        bool alignedVertically;
        bool empty;
        double height;
        double width; // 0: the width is kept
    } cases[] = {
        // A 200 by 60 frame holding a text of 50 by 20.
        {"left-aligned, sliding left: right of the widest line", kLeft, 0, true, false, false, 60, 50},
        {"centred, sliding left: keeps its width", kLeft, 0, false, false, false, 60, 0},
        {"sliding up: the text's height", kUp, 0, true, false, false, 20, 0},
        {"sliding up, aligned vertically: the whole frame", kUp, 0, true, true, false, 60, 0},
        {"sliding up and left", kUp | kLeft, 0, true, false, false, 20, 50},
        {"empty, sliding up: all its height", kUp, 0, true, false, true, 0, 0},
        {"empty, sliding left: keeps its width", kLeft, 0, true, false, true, 60, 0},
        {"not sliding", 0, 0, true, false, false, 60, 0},
        // Turned by a quarter, sliding up is measured as sliding left: only a
        // left-aligned text gives up height, to its widest line turned.
        {"turned, sliding up, left-aligned", kUp, 900, true, false, false, 20, 0},
        {"turned, sliding up, centred", kUp, 2700, false, false, false, 60, 0},
        {"turned, sliding left, aligned vertically", kLeft, 900, true, true, false, 60, 0},
        {"turned, sliding left", kLeft, 900, false, false, false, 60, 50},
        {"turned by half, as if upright", kLeft, 1800, false, false, false, 60, 0},
    };
    // A quarter turn swaps which alignment matters. Sliding left then ignores leftAligned and is
    // stopped by alignedVertically, the reverse of the upright rows. The text size is not swapped
    // with it: sliding up still leaves 20 and sliding left still leaves 50.
    for (const auto& c : cases) {
        const TextSlideNeed need =
            MeasureTextSlideNeed(c.options, c.rotation, c.leftAligned, c.alignedVertically, {200, 60}, {50, 20}, c.empty);
        EXPECT_DOUBLE_EQ(double(need.height), c.height) << c.what;
        EXPECT_DOUBLE_EQ(double(need.width), c.width) << c.what;
    }
}

// The picture is only ever made smaller. At 400 by 60 it is halved to 200 by 30, so the height
// drops to 30 and the full width is reported as 0; at 400 by 120 it becomes 200 by 60 and fills
// the frame. At 100 by 30 it is not enlarged. Turned by a quarter, that one is 30 wide and 100
// high: the width drops to 30, and the height, being over the frame's 60, stays.
TEST(ContentSlideNeed, AContainerGivesUpWhatItsPictureLeavesAndAllWhenEmpty) {
    constexpr uint32_t kUp = SlideMgr::kSlideUp, kLeft = SlideMgr::kSlideLeft;
    const struct {
        const char* what;
        uint32_t options;
        int32_t rotation;
        // Kept apart from the picture's size, because a size of zero also stands for content shown
        // without a picture. Only the flag lets the frame collapse, and only when it slides up.
        bool empty;
        Quarn::CoordSize picture;
        double height;
        double width; // 0: the width is kept
    } cases[] = {
        // A 200 by 60 frame.
        {"empty, sliding up: all its height", kUp, 0, true, {}, 0, 0},
        {"empty, sliding left only: keeps its frame", kLeft, 0, true, {}, 60, 0},
        {"a smaller picture, sliding up: the picture's height", kUp, 0, false, {100, 30}, 30, 0},
        {"a smaller picture, sliding up and left", kUp | kLeft, 0, false, {100, 30}, 30, 100},
        {"a larger picture is made smaller to fit", kUp | kLeft, 0, false, {400, 60}, 30, 0},
        {"a picture that fills the frame gives nothing", kUp, 0, false, {400, 120}, 60, 0},
        {"turned by a quarter, the picture stands the other way", kUp | kLeft, 900, false, {100, 30}, 60, 30},
        {"an icon or a file's name keeps the frame", kUp | kLeft, 0, false, {}, 60, 0},
        {"not sliding", 0, 0, false, {100, 30}, 60, 0},
    };
    for (const auto& c : cases) {
        const TextSlideNeed need = MeasureContentSlideNeed(c.options, c.rotation, {200, 60}, c.empty, c.picture);
        EXPECT_DOUBLE_EQ(double(need.height), c.height) << c.what;
        EXPECT_DOUBLE_EQ(double(need.width), c.width) << c.what;
    }
}

} // namespace
